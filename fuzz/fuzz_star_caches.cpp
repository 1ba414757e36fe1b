// The download caches "user_star_data.bin" and "vip_star_data.bin", and the server answers they
// are made from. A file the readers accept is written back and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/CacheFile.h"
#include "net/StarDataStorage.h"
#include "net/VipStarData.h"

namespace {
template <class Decode, class Encode>
void RoundTrip(std::string_view bytes, Decode decode, Encode encode) {
    try {
        // Compared as bytes: a NaN read from the file is not equal to itself.
        const auto written = encode(decode(bytes));
        if (encode(decode(written)) != written) std::abort();
    } catch (const CacheFile::Damaged&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RoundTrip(bytes, StarDataStorage::Decode, StarDataStorage::Encode);
    RoundTrip(bytes, VipStarDataStorage::Decode, VipStarDataStorage::Encode);
    (void)StarDataStorage::ParseRoot(bytes);
    (void)VipStarDataStorage::ParseRoot(bytes);
    (void)DecodeBase64(bytes);
    return 0;
}
