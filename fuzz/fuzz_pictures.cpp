// Pictures, packaged or from the server: every format the decoder reads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    const auto image = engine::DecodeImage({data, size}, &why);
    if (image && (image->rgba.size() != static_cast<size_t>(image->width) * image->height * 4 ||
                  image->width > engine::ImageSideLimit() || image->height > engine::ImageSideLimit()))
        __builtin_trap();
    return 0;
}
