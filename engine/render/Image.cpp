#include "engine/render/Image.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <new>

#include <fmt/core.h>

#define STB_IMAGE_IMPLEMENTATION
// The formats the app's pictures come in, and no other: fuzzing found this stb_image's 16-bit
// PNM path writing past its buffer, and every other decoder is surface without use.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
// The decoder's own guard as well, above the cap so that the header check below names the size.
#define STBI_MAX_DIMENSIONS 65536
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_NO_STDIO_OVERRIDE
#include <stb_image.h>
// The writer zero-initialises its context with "{ 0 }", which clang reports field by field.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* bytes = static_cast<std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::atomic<int> g_sideLimit{kImageSideCap};

// Deflate packs at most about 1032 bytes into one, and JPEG is no denser; a header declaring
// more pixel bytes than that from the bytes at hand is a lie (or a bomb), refused before decoding.
constexpr std::uint64_t kMaxExpansion = 1100;
constexpr std::uint64_t kExpansionSlack = 64 * 1024;

// Largest file read as a picture: a cap-sized picture needs far less.
constexpr std::uintmax_t kMaxFileBytes = 256u << 20;

// This stb_image trusts a JPEG's Huffman tables: a table of more than 256 codes is written past
// its end, a scan that uses a table never defined reads far outside it, and a sequential
// picture that scans a component twice crashes it (all found by fuzzing). Every table segment,
// also those between progressive scans, and every scan are checked before decoding.
bool JpegTablesFit(std::span<const std::uint8_t> b) {
    // The decoder takes fill bytes (0xFF) before the start marker too.
    size_t i = 0;
    while (i < b.size() && b[i] == 0xFF) ++i;
    if (i == 0 || i >= b.size() || b[i] != 0xD8) return true;  // not a JPEG
    ++i;
    bool defined[2][4] = {};  // [DC, AC][table]
    bool sequential = false;  // baseline or extended: every component in one scan only
    bool scanned[256] = {};
    while (i + 1 < b.size()) {
        if (b[i] != 0xFF) {
            ++i;  // entropy-coded data
            continue;
        }
        const std::uint8_t m = b[i + 1];
        if (m == 0xFF || m == 0x00 || m == 0x01 || m == 0xD8 || (m >= 0xD0 && m <= 0xD7)) {
            i += m == 0xFF ? 1 : 2;
            continue;
        }
        if (m == 0xD9 || i + 3 >= b.size()) return true;
        const size_t length = size_t(b[i + 2]) << 8 | b[i + 3];
        const size_t end = std::min(b.size(), i + 2 + length);
        auto at = [&](size_t k) -> unsigned {
            return k < b.size() ? b[k] : 0;
        };  // the decoder reads 0 past the end
        if (m == 0xC4) {
            // As the decoder reads them: tables while the segment lasts, a last one past its end.
            for (size_t t = i + 4; t < end;) {
                size_t codes = 0;
                for (size_t k = 1; k <= 16; ++k) codes += at(t + k);
                if (codes > 256) return false;
                const unsigned cls = at(t) >> 4, id = at(t) & 15;
                if (cls < 2 && id < 4) defined[cls][id] = true;
                t += 17 + codes;
            }
        } else if (m == 0xC0 || m == 0xC1) {
            sequential = true;
        } else if (m == 0xDA) {
            const size_t n = at(i + 4);
            const unsigned ss = at(i + 5 + 2 * n), se = at(i + 6 + 2 * n);
            for (size_t c = 0; c < n; ++c) {
                // A second scan of a sequential picture's component made the decoder crash.
                const unsigned component = at(i + 5 + 2 * c);
                if (sequential && scanned[component]) return false;
                scanned[component] = true;
                const unsigned tables = at(i + 6 + 2 * c), dc = tables >> 4, ac = tables & 15;
                // A sequential scan decodes with both tables whatever its spectral range says.
                if ((ss == 0 || sequential) && (dc > 3 || !defined[0][dc])) return false;
                if ((se > 0 || sequential) && (ac > 3 || !defined[1][ac])) return false;
            }
        }
        i = std::max(end, i + 4);
    }
    return true;
}

template <class T>
std::optional<T> Refuse(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return std::nullopt;
}

}  // namespace

int ImageSideLimit() {
    return g_sideLimit.load();
}

void SetImageSideLimit(int glMaxTextureSize) {
    g_sideLimit = glMaxTextureSize > 0 ? std::min(glMaxTextureSize, kImageSideCap) : kImageSideCap;
}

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

std::optional<PictureSize> ReadPictureSize(std::span<const std::uint8_t> bytes, std::string* why,
                                           int sideLimit) {
    using R = PictureSize;
    if (bytes.empty()) return Refuse<R>(why, "no bytes");
    if (bytes.size() > kMaxFileBytes)
        return Refuse<R>(why, fmt::format("{} bytes is too large for a picture", bytes.size()));
    // Before the header is read: reading it already builds the tables.
    if (!JpegTablesFit(bytes))
        return Refuse<R>(why,
                         "damaged (a JPEG Huffman table too large or missing, or a component scanned twice)");
    const int length = static_cast<int>(bytes.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), length, &w, &h, &channels) || w <= 0 || h <= 0 || channels <= 0)
        return Refuse<R>(why, "not a picture of a known format");
    const int limit = sideLimit > 0 ? std::min(sideLimit, ImageSideLimit()) : ImageSideLimit();
    if (w > limit || h > limit)
        return Refuse<R>(why,
                         fmt::format("{}x{} pixels is larger than the limit of {}x{}", w, h, limit, limit));
    const std::uint64_t declared = std::uint64_t(w) * std::uint64_t(h) * std::uint64_t(channels);
    if (declared > bytes.size() * kMaxExpansion + kExpansionSlack)
        return Refuse<R>(why, fmt::format("the header declares {}x{} pixels, more than {} bytes can hold", w,
                                          h, bytes.size()));
    return PictureSize{w, h};
}

std::optional<PixelBuffer> DecodePixels(std::span<const std::uint8_t> bytes, std::string* why,
                                        int sideLimit) {
    using R = PixelBuffer;
    const auto size = ReadPictureSize(bytes, why, sideLimit);
    if (!size) return std::nullopt;
    const int length = static_cast<int>(bytes.size());
    int w = size->width, h = size->height, channels = 0;
    // Files store the top row first; the decoder turns the rows over in its own buffer.
    stbi_set_flip_vertically_on_load_thread(1);
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
    if (!pixels) {  // damaged, or its memory could not be had
        const char* reason = stbi_failure_reason();
        return Refuse<R>(why, fmt::format("damaged ({})", reason ? reason : "unknown"));
    }
    PixelBuffer out;
    out.width = w;
    out.height = h;
    out.data.reset(pixels);
    return out;
}

std::optional<std::vector<std::uint8_t>> ReadPictureFile(const std::string& path, std::string* why) {
    using R = std::vector<std::uint8_t>;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Refuse<R>(why, ec.message());
    if (size > kMaxFileBytes) return Refuse<R>(why, fmt::format("{} bytes is too large for a picture", size));
    auto bytes = ReadFileBytes(path);
    if (!bytes) return Refuse<R>(why, "cannot be read");
    return bytes;
}

std::optional<PixelBuffer> LoadPixelsFile(const std::string& path, std::string* why) {
    const auto bytes = ReadPictureFile(path, why);
    if (!bytes) return std::nullopt;
    return DecodePixels(*bytes, why);
}

namespace {
// A decoded buffer copied into an Image; running out of memory is a failed picture.
std::optional<Image> ToImage(const std::optional<PixelBuffer>& pixels, std::string* why) {
    if (!pixels) return std::nullopt;
    try {
        Image image;
        image.width = pixels->width;
        image.height = pixels->height;
        image.rgba.assign(pixels->data.get(), pixels->data.get() + pixels->bytes());
        return image;
    } catch (const std::bad_alloc&) {
        return Refuse<Image>(why,
                             fmt::format("out of memory for {}x{} pixels", pixels->width, pixels->height));
    }
}
}  // namespace

std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes, std::string* why, int sideLimit) {
    return ToImage(DecodePixels(bytes, why, sideLimit), why);
}

std::optional<Image> LoadImageFile(const std::string& path, std::string* why) {
    return ToImage(LoadPixelsFile(path, why), why);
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
