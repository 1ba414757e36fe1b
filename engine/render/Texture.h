#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Object.h"
#include "engine/render/Image.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
// RGB24 keeps alpha at 1 (pixels read into it become opaque).
enum class TextureFormat { RGBA32, RGB24 };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

// Base of every texture a material can hold. Textures are assets: make them with
// NewObject<Texture2D>(...) (or load them through Resources) and keep them as Ref<T>, which tests
// absent after Destroy. GL objects are made lazily on first use, so textures can be built
// before a graphics device exists (tests, loaders).
class Texture : public Object {
public:
    ~Texture() override = default;
    int width() const { return width_; }
    int height() const { return height_; }
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    // GL texture name, uploading pending changes first. 0 without a graphics device.
    virtual unsigned NativeTexture() = 0;
    // False while the pixels are still being loaded (asking for them if nobody has): a draw
    // that samples the texture is skipped until then.
    virtual bool ReadyToDraw() { return true; }

protected:
    void ApplySampler(unsigned tex, bool hasMips);
    int width_ = 0;
    int height_ = 0;
};

// A picture in CPU memory with a GPU copy; pixel (0, 0) is the bottom-left corner.
// Pictures from files keep no CPU copy once uploaded: reading pixels decodes the file again.
class Texture2D : public Texture {
public:
    Texture2D(int width, int height, bool mipChain = false);
    Texture2D(int width, int height, TextureFormat format, bool mipChain);
    explicit Texture2D(Image image, bool mipChain = false);
    ~Texture2D() override;
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // Decodes PNG/JPEG bytes into this texture, taking the picture's size. False keeps the old
    // pixels (the caller logs: it knows where the bytes came from).
    bool LoadImage(std::span<const std::uint8_t> bytes);
    // A new texture asset from a PNG/JPEG file, decoded now and uploaded on first use; null when
    // missing or damaged. Pictures of kDecodeAtFirstUseBytes and more are checked from their
    // header now and decoded at first use (a damaged body is logged then and draws nothing).
    static Texture2D* FromFile(const std::string& path, bool mipChain = false);
    static constexpr size_t kDecodeAtFirstUseBytes = 1u << 20;
    // The same, not yet owned by the object store (resource loaders hand it over).
    static std::unique_ptr<Texture2D> LoadFile(const std::string& path, bool mipChain = false);
    // A new texture asset for a picture file that is decoded on a worker thread when it is first
    // asked for (Request, or a draw that samples it) and uploaded by TextureStreamer on the main
    // thread; until then its size is 0 × 0 and draws that sample it are skipped. Its GPU copy may
    // be released again when it has not been drawn for a while (the streamer's budget).
    static Texture2D* Streamed(const std::string& path, bool mipChain = true);

    // Colours are linear 0..1 floats converted to 8 bits per channel.
    void SetPixel(int x, int y, glm::vec4 color);
    glm::vec4 GetPixel(int x, int y) const;
    // Bilinear sample at texture coordinates in [0, 1] (clamped).
    glm::vec4 GetPixelBilinear(float u, float v) const;
    void SetPixels(const Image& image);
    const Image& image() const;
    // Marks the pixels for upload; the upload happens on next use.
    void Apply() { dirty_ = true; }
    std::vector<std::uint8_t> EncodeToPNG() const { return EncodePng(image_); }
    TextureFormat format() const { return format_; }
    // Copies pixels of the active render target (RenderTexture::active(), the screen when none)
    // from the rectangle (x, y, w, h) into this texture at (destX, destY); call Apply after.
    void ReadPixels(int x, int y, int w, int h, int destX, int destY);

    unsigned NativeTexture() override;
    bool ReadyToDraw() override;

    // The GPU copy keeps only the red channel (for shaders that read .r of a grey picture): a
    // quarter of the memory; sampled, green and blue read 0 and alpha 1.
    void SetGpuRedOnly(bool on);
    bool gpuRedOnly() const { return redOnly_; }

    // --- pictures streamed from files ---
    bool streamed() const { return streamed_; }
    // The GPU copy is up to date (streamed pictures: decoded and uploaded).
    bool resident() const;
    // A streamed picture that is neither up nor being loaded is queued for decoding. Asking
    // again while it loads keeps it wanted: a queued decode not asked for (nor drawn) within the
    // streamer's idle time is dropped before it starts.
    void Request();
    // The decoder could not read the file (logged once); the picture never shows.
    bool failed() const { return failed_; }
    // Unscaled time (Time::unscaledTime) of the last draw or request that used it.
    double lastUsed() const { return lastUsed_; }
    // Bytes of the GPU copy (mipmaps included), 0 when there is none.
    size_t gpuBytes() const;
    // Bytes held on the CPU (decoded pixels waiting for upload, or the CPU copy).
    size_t cpuBytes() const;
    // The decoded RGBA rows waiting for their upload (row 0 at texture coordinate v 0), for a look
    // at the pixels without a CPU copy; null once uploaded or when the pixels are a CPU copy. A
    // file's picture left for its first use is decoded now (null when its body is damaged).
    const PixelBuffer* pendingPixels();

private:
    friend class TextureStreamer;
    friend struct TextureStreamerAccess;
    void Upload(const std::uint8_t* pixels);
    // Decodes the file into the CPU copy when it holds none (pixels read or written).
    Image& EnsureImage() const;
    void AcceptDecoded(std::optional<PixelBuffer> pixels);
    // Decodes file_ into pending_; false (logged once, the picture then never shows) when damaged.
    bool DecodeFile();
    void ReleaseGpu();

    mutable Image image_;
    std::string file_;                    // picture file: the source of the pixels
    std::optional<PixelBuffer> pending_;  // decoded from file_, waiting for upload
    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipChain_ = false;
    bool dirty_ = true;
    bool streamed_ = false;
    bool loading_ = false;  // queued or decoding on a worker
    bool failed_ = false;
    bool redOnly_ = false;
    double lastUsed_ = 0.0;
    unsigned tex_ = 0;
    unsigned generation_ = 0;
};

enum class RenderTextureFormat { ARGB32, ARGBFloat };

// A colour target (with optional depth) a camera can draw into; readable back to the CPU.
class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24,
                  RenderTextureFormat format = RenderTextureFormat::ARGB32);
    ~RenderTexture() override;
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    RenderTextureFormat format() const { return format_; }
    int depthBits() const { return depthBits_; }
    unsigned NativeTexture() override;
    unsigned Framebuffer();  // GL framebuffer name, made on first use; 0 without a device
    // Makes the GL target now; false (logged) when the driver refuses it or there is no device.
    bool Create();
    bool IsCreated() const { return fbo_ != 0; }
    // Frees the GL target (made again on next use).
    void Release();
    // The target that Texture2D::ReadPixels reads; null is the screen.
    static RenderTexture* active();
    static void SetActive(RenderTexture* target);
    // Reads the target's pixels (bottom row first). Empty image without a device.
    Image ReadPixels();
    // Copies the pixels into a new readable texture asset.
    Texture2D* ToTexture2D();

    // A target for this frame's work (image-effect passes), from a pool: a released one of the
    // same size, depth (24 bits or none) and format when there is one. Null (logged) for an
    // empty size. Give it back with ReleaseTemporary; see RenderTexturePool.h.
    static RenderTexture* GetTemporary(int width, int height, int depthBits = 0,
                                       RenderTextureFormat format = RenderTextureFormat::ARGB32);
    static void ReleaseTemporary(RenderTexture* texture);

private:
    RenderTextureFormat format_;
    int depthBits_ = 24;
    unsigned tex_ = 0;
    unsigned depth_ = 0;
    unsigned fbo_ = 0;
    unsigned generation_ = 0;
};

// Reads a framebuffer's pixels in [x, x+w) × [y, y+h), bottom row first (0: the window's).
Image ReadFramebufferPixels(unsigned framebuffer, int x, int y, int width, int height);

}  // namespace engine
