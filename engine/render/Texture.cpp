/*
 * Turns pictures from CPU memory or files into GL textures at the moment a draw needs them, and
 * builds offscreen targets the same way. A Texture2D takes its pixels from the CPU copy image_,
 * from pending_ (decoded, waiting for upload) or from file_, and NativeTexture tries them in that
 * order. dirty_ says that the GPU copy is out of date. generation_ records which graphics context
 * made the GL names, so names from an earlier context are forgotten rather than used or deleted.
 * Streamed pictures go from Request through a TextureStreamer decode to AcceptDecoded, and are
 * uploaded by the next NativeTexture call.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/Gl.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/TextureStreamer.h"

namespace engine {
namespace {

// Clamping comes first because casting a float outside 0..255 to a byte is undefined. The product
// is rounded, not cut off: 0.5 gives 127.5 and is stored as 128.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::nearbyint(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// Runs on each NativeTexture call, so a changed filterMode or wrapMode takes effect without a new
// upload. Leaves tex bound. hasMips must match the texture: a mipmap filter on one without mip
// levels makes it incomplete, and it samples as black.
void Texture::ApplySampler(unsigned tex, bool hasMips) {
    glBindTexture(GL_TEXTURE_2D, tex);
    // Magnification never reads mip levels, so Bilinear and Trilinear differ only in how they
    // minify, and without mips they are the same.
    GLint minFilter = GL_LINEAR, magFilter = GL_LINEAR;
    switch (filterMode) {
        case FilterMode::Point:
            minFilter = hasMips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
            magFilter = GL_NEAREST;
            break;
        case FilterMode::Bilinear:
            minFilter = hasMips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
            break;
        case FilterMode::Trilinear:
            minFilter = hasMips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
            break;
    }
    GLint wrap = wrapMode == TextureWrapMode::Repeat   ? GL_REPEAT
                 : wrapMode == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                       : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

Texture2D::Texture2D(int width, int height, bool mipChain) : mipChain_(mipChain) {
    image_.width = std::max(width, 0);
    image_.height = std::max(height, 0);
    // Starts as transparent black. The cast comes first so that the product is computed in size_t
    // and cannot overflow int.
    image_.rgba.assign(static_cast<size_t>(image_.width) * image_.height * 4, 0);
    width_ = image_.width;
    height_ = image_.height;
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : Texture2D(width, height, mipChain) {
    format_ = format;
    // RGB24 is still stored as four bytes per pixel; only the alpha bytes, at 3, 7, 11 and so on,
    // start opaque.
    if (format_ == TextureFormat::RGB24)
        for (size_t i = 3; i < image_.rgba.size(); i += 4) image_.rgba[i] = 255;
}

Texture2D::Texture2D(Image image, bool mipChain) : image_(std::move(image)), mipChain_(mipChain) {
    // Read from image_, since the parameter has been moved from by now.
    width_ = image_.width;
    height_ = image_.height;
}

Texture2D::~Texture2D() {
    ReleaseGpu();
}

// The name is deleted only in the context generation that made it; in a newer one the same number
// may belong to another texture. Setting dirty_ makes the next use upload again.
void Texture2D::ReleaseGpu() {
    if (tex_ && GraphicsDevice::Current() && generation_ == GraphicsDevice::Generation())
        glDeleteTextures(1, &tex_);
    tex_ = 0;
    dirty_ = true;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes) {
    auto decoded = DecodeImage(bytes);
    if (!decoded) return false;
    SetPixels(*decoded);
    return true;
}

Texture2D* Texture2D::FromFile(const std::string& path, bool mipChain) {
    auto tex = LoadFile(path, mipChain);
    return tex ? static_cast<Texture2D*>(AdoptObject(std::move(tex))) : nullptr;
}

std::unique_ptr<Texture2D> Texture2D::LoadFile(const std::string& path, bool mipChain) {
    const auto bytes = ReadPictureFile(path);
    if (!bytes) return nullptr;
    const auto size = ReadPictureSize(*bytes);
    if (!size) return nullptr;
    // Built as 0 × 0 so that image_ stays empty: an empty image_ with a file_ set is how the other
    // methods know that the pixels must come from the file. The size from the header is filled in
    // below, so layout can use it before any decode.
    auto tex = std::make_unique<Texture2D>(0, 0, mipChain);
    tex->name = path;
    tex->file_ = path;
    tex->width_ = size->width;
    tex->height_ = size->height;
    // A large picture is decoded at its first use: one that waits to be drawn (a hidden panel's)
    // would hold its decoded copy until then. Smaller ones are decoded, and so checked, now.
    if (static_cast<size_t>(size->width) * size->height * 4 >= kDecodeAtFirstUseBytes) return tex;
    // Reached by pictures under 1 MiB decoded: 512 × 512 × 4 is 1048576 bytes and waits for its
    // first use, while 511 × 512 × 4 is 1046528 and is decoded here.
    auto pixels = DecodePixels(*bytes);
    if (!pixels) return nullptr;
    tex->pending_ = std::move(pixels);
    return tex;
}

Texture2D* Texture2D::Streamed(const std::string& path, bool mipChain) {
    // The file is not opened here, so a bad path shows only when the decode fails.
    auto* tex = NewObject<Texture2D>(0, 0, mipChain);
    tex->name = path;
    tex->file_ = path;
    tex->streamed_ = true;
    // As the resource loader's pictures: they shrink on screen as the view zooms out.
    if (mipChain) tex->filterMode = FilterMode::Trilinear;
    return tex;
}

Image& Texture2D::EnsureImage() const {
    if (!image_.empty() || file_.empty()) return image_;
    // Decoded pixels still waiting for upload spare a second read of the file. They are copied,
    // not moved, because this method is const and only image_ is mutable; NativeTexture later
    // uploads image_ and drops pending_.
    if (pending_) {
        image_.width = pending_->width;
        image_.height = pending_->height;
        image_.rgba.assign(pending_->data.get(), pending_->data.get() + pending_->bytes());
    } else if (auto decoded = LoadImageFile(file_)) {
        image_ = std::move(*decoded);
    } else {
        Log::Error("picture {} could not be read again", file_);
    }
    return image_;
}

const Image& Texture2D::image() const {
    return EnsureImage();
}

// Positions outside the picture are ignored. dirty_ is left alone, so a run of edits reaches the
// GPU in one upload after Apply.
void Texture2D::SetPixel(int x, int y, glm::vec4 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = EnsureImage().Pixel(x, y);
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

// Unlike SetPixel, positions outside are clamped to the nearest edge pixel, which GetPixelBilinear
// relies on at the borders.
glm::vec4 Texture2D::GetPixel(int x, int y) const {
    const Image& image = EnsureImage();
    if (image.empty()) return glm::vec4(0.0f);
    x = std::clamp(x, 0, image.width - 1);
    y = std::clamp(y, 0, image.height - 1);
    const std::uint8_t* p = image.Pixel(x, y);
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

glm::vec4 Texture2D::GetPixelBilinear(float u, float v) const {
    const Image& image = EnsureImage();
    if (image.empty()) return glm::vec4(0.0f);
    // Pixel centres lie at half steps, hence the 0.5. With a width of 4, u = 0.5 gives fx = 1.5,
    // so columns 1 and 2 are mixed equally; u = 0 gives -0.5, and columns -1 and 0 both clamp to
    // column 0.
    const float fx = std::clamp(u, 0.0f, 1.0f) * image.width - 0.5f;
    const float fy = std::clamp(v, 0.0f, 1.0f) * image.height - 0.5f;
    // floor, not a plain cast: -0.5 must become -1 with a weight of 0.5. A cast would give 0 and a
    // weight of -0.5, outside the range of a mix.
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    const glm::vec4 a = GetPixel(x0, y0), b = GetPixel(x0 + 1, y0);
    const glm::vec4 c = GetPixel(x0, y0 + 1), d = GetPixel(x0 + 1, y0 + 1);
    return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
}

void Texture2D::SetPixels(const Image& image) {
    // The pixels are the caller's from now on: no longer a picture of a file.
    file_.clear();
    pending_.reset();
    streamed_ = false;
    failed_ = false;
    image_ = image;
    width_ = image_.width;
    height_ = image_.height;
    dirty_ = true;
}

bool Texture2D::resident() const {
    return tex_ && !dirty_ && generation_ == GraphicsDevice::Generation();
}

size_t Texture2D::gpuBytes() const {
    if (!tex_ || generation_ != GraphicsDevice::Generation()) return 0;
    // Each mip level has a quarter of the pixels of the one before, so the whole chain adds about
    // a third: 256 × 256 RGBA is 262144 bytes, plus 87381.
    const size_t base = static_cast<size_t>(width_) * height_ * (redOnly_ ? 1 : 4);
    return mipChain_ ? base + base / 3 : base;
}

// The pointer is into pending_, so it holds only until the next upload or SetPixels. Streamed
// pictures are not decoded here; theirs appear once the streamer delivers them.
const PixelBuffer* Texture2D::pendingPixels() {
    if (!pending_ && !streamed_ && !tex_ && image_.empty() && !file_.empty()) DecodeFile();
    return pending_ ? &*pending_ : nullptr;
}

bool Texture2D::DecodeFile() {
    // A failure is remembered, so a picture drawn each frame is not read and logged again each
    // frame.
    if (failed_) return false;
    std::string why;
    pending_ = LoadPixelsFile(file_, &why);
    if (pending_) return true;
    Log::Error("picture {} could not be read ({}); it is not shown", file_, why);
    failed_ = true;
    return false;
}

size_t Texture2D::cpuBytes() const {
    // Both can be held at once, after EnsureImage has copied pending_ into image_.
    return image_.rgba.size() + (pending_ ? pending_->bytes() : 0);
}

void Texture2D::Request() {
    if (!streamed_) return;
    // Asked for counts as used: the streamer keeps what is wanted and drops what no longer is.
    lastUsed_ = Time::unscaledTime();
    // Keeps a picture to one job at a time; a failed one is not tried again.
    if (loading_ || failed_ || pending_ || resident()) return;
    loading_ = true;
    TextureStreamer::Enqueue(this);
}

bool Texture2D::ReadyToDraw() {
    if (!streamed_) return true;
    // Pending pixels count as ready because NativeTexture uploads them within the same draw.
    if (resident() || pending_) {
        lastUsed_ = Time::unscaledTime();
        return true;
    }
    Request();
    return false;
}

// Takes the result of a worker's decode, empty when it failed. The size becomes known here; the
// upload is left to NativeTexture, which needs a graphics device.
void Texture2D::AcceptDecoded(std::optional<PixelBuffer> pixels) {
    loading_ = false;
    if (!pixels) {
        failed_ = true;
        Log::Error("picture {} is damaged or of an unknown format; it is not shown", file_);
        return;
    }
    width_ = pixels->width;
    height_ = pixels->height;
    pending_ = std::move(pixels);
}

void Texture2D::SetGpuRedOnly(bool on) {
    if (redOnly_ == on) return;
    redOnly_ = on;
    // The stored format changes, so the pixels must be sent again; a file picture whose CPU pixels
    // are gone is decoded anew for it.
    dirty_ = true;
}

// tex_ must exist already. Null pixels still allocate storage of the right size, with undefined
// contents. The storage is redefined in full, so a changed size or format keeps the same GL name.
void Texture2D::Upload(const std::uint8_t* pixels) {
    glBindTexture(GL_TEXTURE_2D, tex_);
    // Rows are packed without padding. In the red-only case a row 5 pixels wide is 5 bytes, but
    // GL's default alignment of 4 would step 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (redOnly_) {
        std::vector<std::uint8_t> red;
        if (pixels) {
            red.resize(static_cast<size_t>(width_) * height_);
            for (size_t i = 0; i < red.size(); ++i) red[i] = pixels[4 * i];
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width_, height_, 0, GL_RED, GL_UNSIGNED_BYTE,
                     red.empty() ? nullptr : red.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
    // Must follow the upload, as the levels are computed from level 0.
    if (mipChain_) glGenerateMipmap(GL_TEXTURE_2D);
    dirty_ = false;
}

// Order matters: first forget a name from an old context, then make sure there are pixels, then
// create the name and upload. Returning 0 before glGenTextures leaves no empty texture behind when
// a decode fails or is still on its way.
unsigned Texture2D::NativeTexture() {
    if (!GraphicsDevice::Current()) return 0;
    if (tex_ && generation_ != GraphicsDevice::Generation()) {
        tex_ = 0;
        dirty_ = true;
    }
    if (dirty_ && !file_.empty() && image_.empty() && !pending_) {
        // Decoded at first use (a large picture), or the CPU copy went with the last upload and
        // a new context needs the file again.
        if (streamed_) {
            Request();
            return 0;
        }
        if (!DecodeFile()) return 0;
    }
    if (!tex_) {
        glGenTextures(1, &tex_);
        generation_ = GraphicsDevice::Generation();
    }
    if (dirty_) {
        // The CPU copy wins over pending_ because it may hold edits made since the decode. This
        // branch also serves a texture with no pixels at all, which passes null.
        if (!image_.empty() || !pending_) {
            Upload(image_.rgba.empty() ? nullptr : image_.rgba.data());
        } else {
            Upload(pending_->data.get());
        }
        // From here a file picture lives only on the GPU, unless its pixels were read or written
        // on the CPU.
        pending_.reset();
    }
    lastUsed_ = Time::unscaledTime();
    ApplySampler(tex_, mipChain_);
    return tex_;
}

RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format)
    : format_(format), depthBits_(depthBits) {
    // At least 1 × 1, since a framebuffer with an empty attachment is never complete.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

RenderTexture::~RenderTexture() {
    Release();
}

namespace {
// Held as a Ref so that destroying the active target makes active() return null instead of a
// dangling pointer.
Ref<RenderTexture> g_active;
}  // namespace

RenderTexture* RenderTexture::active() {
    return g_active.get();
}
void RenderTexture::SetActive(RenderTexture* target) {
    g_active = Ref<RenderTexture>(target);
}

// Each name is tested on its own because Create also calls this for a target that is only partly
// built, for example one without depth.
void RenderTexture::Release() {
    if (GraphicsDevice::Current() && generation_ == GraphicsDevice::Generation()) {
        if (fbo_) glDeleteFramebuffers(1, &fbo_);
        if (depth_) glDeleteRenderbuffers(1, &depth_);
        if (tex_) glDeleteTextures(1, &tex_);
    }
    fbo_ = tex_ = depth_ = 0;
}

// Can be called before each use: an existing target of the current context returns at once, and
// one from an earlier context is built anew with empty contents.
bool RenderTexture::Create() {
    if (!GraphicsDevice::Current()) return false;
    if (fbo_ && generation_ != GraphicsDevice::Generation()) fbo_ = tex_ = depth_ = 0;
    if (fbo_) return true;
    generation_ = GraphicsDevice::Generation();
    GLint previous = 0;
    // The caller may be in the middle of drawing elsewhere, so its framebuffer is remembered and
    // bound again below, before the completeness result is acted on.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenTextures(1, &tex_);
    glBindTexture(GL_TEXTURE_2D, tex_);
    if (format_ == RenderTextureFormat::ARGBFloat)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width_, height_, 0, GL_RGBA, GL_FLOAT, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Needed even for the default settings: GL's initial minification filter expects mip levels,
    // which a target does not have.
    ApplySampler(tex_, false);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
    // Any positive depthBits gives the same buffer, 24 bits of depth with 8 of stencil.
    if (depthBits_ > 0) {
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        Log::Error("RenderTexture {}x{}: framebuffer incomplete", width_, height_);
        Release();
        return false;
    }
    return true;
}

unsigned RenderTexture::NativeTexture() {
    Create();
    if (tex_) ApplySampler(tex_, false);
    return tex_;
}

unsigned RenderTexture::Framebuffer() {
    Create();
    return fbo_;
}

// Values are read as bytes, so an ARGBFloat target loses what lies outside 0..1.
Image RenderTexture::ReadPixels() {
    if (!Framebuffer()) return {};
    return ReadFramebufferPixels(fbo_, 0, 0, width_, height_);
}

Texture2D* RenderTexture::ToTexture2D() {
    // The new texture has no file behind it, so it keeps its CPU copy after upload.
    return NewObject<Texture2D>(ReadPixels());
}

void Texture2D::ReadPixels(int x, int y, int w, int h, int destX, int destY) {
    RenderTexture* source = RenderTexture::active();
    GraphicsDevice* device = GraphicsDevice::Current();
    if (!device) return;
    const unsigned fbo = source ? source->Framebuffer() : device->screenFramebuffer();
    const Image part = ReadFramebufferPixels(fbo, x, y, w, h);
    for (int row = 0; row < part.height; ++row)
        for (int col = 0; col < part.width; ++col) {
            const int tx = destX + col, ty = destY + row;
            // Tested per pixel, so a rectangle that overlaps the edge is cut to the part that
            // fits. Copying 4 columns to destX = -1 drops the first and fills columns 0 to 2.
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
            std::uint8_t* d = EnsureImage().Pixel(tx, ty);
            const std::uint8_t* p = part.Pixel(col, row);
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
            d[3] = format_ == TextureFormat::RGB24 ? 255 : p[3];
        }
}

Image ReadFramebufferPixels(unsigned framebuffer, int x, int y, int width, int height) {
    Image image;
    if (!GraphicsDevice::Current() || width <= 0 || height <= 0) return image;
    GLint previous = 0;
    // Only the read binding is changed and restored, so the target being drawn to stays as it was.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // The window's framebuffer is read from its back buffer, where the current frame is drawn
    // before it is presented.
    if (framebuffer == 0) glReadBuffer(GL_BACK);
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return image;
}

}  // namespace engine
