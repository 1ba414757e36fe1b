// The published version text of the version check, against the app's own and against itself.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/DlgUpdate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool newer = DlgUpdate::IsNewer(text, "0.1.0");
    const bool older = DlgUpdate::IsNewer("0.1.0", text);
    if (newer && older) __builtin_trap();
    if (DlgUpdate::IsNewer(text, text)) __builtin_trap();
    // Either half against the other: the order of two versions is one way at most.
    const std::string_view a = text.substr(0, size / 2), b = text.substr(size / 2);
    if (DlgUpdate::IsNewer(a, b) && DlgUpdate::IsNewer(b, a)) __builtin_trap();
    return 0;
}
