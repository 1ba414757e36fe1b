#include "engine/render/Image.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <cstdio>
#include <filesystem>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_NO_STDIO_OVERRIDE
#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {
namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* bytes = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

void PixelBuffer::Free::operator()(std::uint8_t* p) const {
    stbi_image_free(p);
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return std::nullopt;
    const long size = std::ftell(f.get());
    if (size < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return std::nullopt;
    return bytes;
}

std::optional<PixelBuffer> DecodePixels(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
    int w = 0, h = 0, channels = 0;
    // Files store the top row first; the decoder turns the rows over in its own buffer.
    stbi_set_flip_vertically_on_load_thread(1);
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) return std::nullopt;
    PixelBuffer out;
    out.width = w;
    out.height = h;
    out.data.reset(pixels);
    return out;
}

std::optional<PixelBuffer> LoadPixelsFile(const std::string& path) {
    auto bytes = ReadFileBytes(path);
    if (!bytes) return std::nullopt;
    return DecodePixels(*bytes);
}

std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes) {
    auto pixels = DecodePixels(bytes);
    if (!pixels) return std::nullopt;
    Image image;
    image.width = pixels->width;
    image.height = pixels->height;
    image.rgba.assign(pixels->data.get(), pixels->data.get() + pixels->bytes());
    return image;
}

std::optional<Image> LoadImageFile(const std::string& path) {
    auto bytes = ReadFileBytes(path);
    if (!bytes) return std::nullopt;
    return DecodeImage(*bytes);
}

std::vector<std::uint8_t> EncodePng(const Image& image) {
    std::vector<std::uint8_t> out;
    if (image.empty()) return out;
    // stb writes top row first when given a negative stride from the last row.
    const int stride = image.width * 4;
    const std::uint8_t* lastRow = image.rgba.data() + static_cast<size_t>(stride) * (image.height - 1);
    stbi_write_png_to_func(AppendBytes, &out, image.width, image.height, 4, lastRow, -stride);
    return out;
}

bool WritePngFile(const Image& image, const std::string& path) {
    auto png = EncodePng(image);
    if (png.empty()) {
        Log::Error("PNG encoding failed for {}", path);
        return false;
    }
    std::error_code ec;
    const std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    auto result =
        Paths::WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    if (!result) Log::Error("could not write {}: {}", path, result.error);
    return result.ok;
}

}  // namespace engine
