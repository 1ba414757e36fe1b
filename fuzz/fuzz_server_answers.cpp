// Every answer of the app's server goes through one of these readers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/base/LoginURL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)LoginURL::ParseSendsms(text);
    (void)LoginURL::ParseLogin(text);
    (void)LoginURL::ParseStarSystem(text);
    if (auto list = LoginURL::ParseCollectList(text)) (void)LoginURL::DistinctIds(list->data);
    (void)LoginURL::CollectSucceeded(text);
    return 0;
}
