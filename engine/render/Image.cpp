#include "engine/render/Image.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_NO_STDIO_OVERRIDE
#include <stb_image.h>
#include <stb_image_write.h>

namespace engine {
namespace {

void FlipRows(std::uint8_t* data, int width, int height) {
    const size_t stride = static_cast<size_t>(width) * 4;
    std::vector<std::uint8_t> row(stride);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = data + stride * y;
        std::uint8_t* b = data + stride * (height - 1 - y);
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* bytes = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return std::nullopt;
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) return std::nullopt;
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    FlipRows(image.rgba.data(), w, h);
    return image;
}

std::optional<Image> LoadImageFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeImage(bytes);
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
