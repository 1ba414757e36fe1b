#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// 8-bit RGBA pixels, rows stored bottom row first (row 0 is the bottom of the picture, as in
// OpenGL and the engine's texture coordinates). Files store the top row first; the codec flips.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* Pixel(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const std::uint8_t* Pixel(int x, int y) const {
        return rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
};

// Decoded 8-bit RGBA pixels in the decoder's own buffer, bottom row first like Image: handed to
// the GPU as they are and freed, without a copy into an Image. Safe to make on any thread.
struct PixelBuffer {
    struct Free {
        void operator()(std::uint8_t* p) const;
    };
    int width = 0;
    int height = 0;
    std::unique_ptr<std::uint8_t[], Free> data;

    size_t bytes() const { return static_cast<size_t>(width) * height * 4; }
};

// The whole file in one sized read; nullopt when it cannot be read. Safe on any thread.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path);

// The largest width or height a picture may have: the smaller of 8192 and the GL maximum
// texture size, which the graphics device sets once it has a context.
constexpr int kImageSideCap = 8192;
int ImageSideLimit();
void SetImageSideLimit(int glMaxTextureSize);

// PNG and JPEG from memory, flipped to bottom row first in place by the decoder. Safe on any
// thread. nullopt for damaged data, for a picture wider or higher than ImageSideLimit(), for
// one whose header declares far more pixels than its bytes can hold, and when memory runs out;
// `why` (when given) says which. The header is read before anything is allocated. A `sideLimit`
// above 0 lowers the size limit for this picture (downloads bound what they accept).
std::optional<PixelBuffer> DecodePixels(std::span<const std::uint8_t> bytes, std::string* why = nullptr,
                                        int sideLimit = 0);
// The checks DecodePixels makes before it decodes (format, size, limits), and the size.
struct PictureSize {
    int width = 0;
    int height = 0;
};
std::optional<PictureSize> ReadPictureSize(std::span<const std::uint8_t> bytes, std::string* why = nullptr,
                                           int sideLimit = 0);
// A picture file's bytes in one sized read, refused when too large for a picture.
std::optional<std::vector<std::uint8_t>> ReadPictureFile(const std::string& path, std::string* why = nullptr);
std::optional<PixelBuffer> LoadPixelsFile(const std::string& path, std::string* why = nullptr);
// The same into an Image (one copy, for pixels read and written on the CPU).
std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes, std::string* why = nullptr,
                                 int sideLimit = 0);
std::optional<Image> LoadImageFile(const std::string& path, std::string* why = nullptr);
// PNG bytes of the image; empty for an empty image.
std::vector<std::uint8_t> EncodePng(const Image& image);
// Writes the PNG whole or not at all (temporary file, then rename). False with a log line.
bool WritePngFile(const Image& image, const std::string& path);

}  // namespace engine
