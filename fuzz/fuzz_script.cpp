// The step file of --script: parsed as the player parses it. Every line is a step or an error
// naming its line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/testing/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = engine::testing::ParseScript(text, "fuzz.txt");
    for (const auto& e : parsed.errors)
        if (e.message.empty()) __builtin_trap();
    for (const auto& s : parsed.script.steps)
        if (s.line < 1 || s.frames < 0) __builtin_trap();
    return 0;
}
