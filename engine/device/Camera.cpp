/*
 * Delivers camera pictures as RGBA images from a Linux V4L2 device, a generated pattern or a
 * picture file. SetCameraFromOptions chooses the source, which Camera() hands out; the source's
 * Open returns a stream, and the stream's Poll fills an image and returns true when it has a new
 * one. WebCamTexture sits on top: Play opens a stream through Camera(), Update polls it and passes
 * the picture to the texture, and Stop drops the stream. CameraPermission finds out whether a
 * camera can be used by opening it for a moment.
 */
#include "engine/device/Camera.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine::device {
namespace {

std::unique_ptr<CameraSource>& Current() {
    static std::unique_ptr<CameraSource> source;
    return source;
}

// Frames from the sources are at most this wide or high (a generated one costs its pixels).
constexpr int kMaxSide = 1920;

// Repeats a call that a signal interrupted, so callers see a real result, with errno still set on
// failure.
int Xioctl(int fd, unsigned long request, void* arg) {
    int r;
    do r = ::ioctl(fd, request, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

// Words the usual errors for the user and leaves the others to the system's text.
std::string ErrnoText(int err) {
    if (err == EBUSY) return "the camera is in use by another program";
    if (err == ENOENT || err == ENODEV || err == ENXIO) return "no such camera";
    if (err == EACCES || err == EPERM) return "access to the camera is not allowed";
    return std::strerror(err);
}

// Needed because some YUV triples lie outside RGB: y 235, u 128, v 255 gives a red of 458, which
// becomes 255.
uint8_t Clamp8(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// BT.601 limited range, as webcams send it.
void YuvToRgba(int y, int u, int v, uint8_t* out) {
    // The factors are scaled by 256, and adding 128 rounds before the shift. With u and v at 128,
    // y 16 gives 0 and y 235 gives 255.
    const int c = (y - 16) * 298, d = u - 128, e = v - 128;
    out[0] = Clamp8((c + 409 * e + 128) >> 8);
    out[1] = Clamp8((c - 100 * d - 208 * e + 128) >> 8);
    out[2] = Clamp8((c + 516 * d + 128) >> 8);
    out[3] = 255;
}

// A stream over buffers shared with the driver, which fills the queued ones; Poll takes the filled
// ones out, converts the newest and queues them again. Start must succeed before the first Poll.
// When Start fails halfway, the destructor releases whatever was set up, so its early returns
// clean up nothing themselves.
class V4l2Stream : public CameraStream {
public:
    // Streaming stops before the buffers are unmapped, and the descriptor closes last because the
    // ioctl needs it. A negative fd_ means the open failed and nothing else exists.
    ~V4l2Stream() override {
        if (fd_ < 0) return;
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (streaming_) Xioctl(fd_, VIDIOC_STREAMOFF, &type);
        for (auto& b : buffers_)
            if (b.first != MAP_FAILED) ::munmap(b.first, b.second);
        ::close(fd_);
    }

    bool Start(const std::string& path, int width, int height, std::string& error) {
        // O_NONBLOCK matters to Poll: its loop ends when the driver answers EAGAIN, where a
        // blocking descriptor would wait for the next frame and stall the caller.
        fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return Fail(error, "open", errno);
        v4l2_capability cap{};
        if (Xioctl(fd_, VIDIOC_QUERYCAP, &cap) < 0) return Fail(error, "query", errno);
        // `capabilities` describes the whole physical device, `device_caps` this node alone. One
        // webcam can have several nodes, and those that do not capture must be turned away here.
        const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) {
            error = "not a camera that can stream";
            return false;
        }
        // The formats this stream can turn into pixels, best first.
        uint32_t chosen = 0;
        // 99 marks a format Convert cannot read. It never beats the starting rank, so `chosen`
        // stays 0 if the camera offers nothing else.
        int rank = 99;
        // The driver fails the call once the index passes its last format, which ends the loop.
        for (uint32_t i = 0;; ++i) {
            v4l2_fmtdesc d{};
            d.index = i;
            d.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            if (Xioctl(fd_, VIDIOC_ENUM_FMT, &d) < 0) break;
            const int r = d.pixelformat == V4L2_PIX_FMT_YUYV    ? 0
                          : d.pixelformat == V4L2_PIX_FMT_RGB24 ? 1
                          : d.pixelformat == V4L2_PIX_FMT_MJPEG ? 2
                          : d.pixelformat == V4L2_PIX_FMT_JPEG  ? 3
                                                                : 99;
            if (r < rank) rank = r, chosen = d.pixelformat;
        }
        if (!chosen) {
            error = "the camera offers no picture format this program reads (YUYV, RGB24, MJPEG)";
            return false;
        }
        v4l2_format f{};
        f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        f.fmt.pix.width = static_cast<uint32_t>(std::clamp(width, 16, kMaxSide));
        f.fmt.pix.height = static_cast<uint32_t>(std::clamp(height, 16, kMaxSide));
        f.fmt.pix.pixelformat = chosen;
        f.fmt.pix.field = V4L2_FIELD_NONE;
        if (Xioctl(fd_, VIDIOC_S_FMT, &f) < 0) return Fail(error, "set format", errno);
        // The driver may adjust the request and writes back what it settled on. Convert must go by
        // these values: asked for 640x500, a camera may well send 640x480.
        format_ = f.fmt.pix.pixelformat;
        width_ = static_cast<int>(f.fmt.pix.width);
        height_ = static_cast<int>(f.fmt.pix.height);
        stride_ = static_cast<int>(f.fmt.pix.bytesperline);
        if (width_ <= 0 || height_ <= 0 || width_ > kMaxSide || height_ > kMaxSide) {
            error = "the camera's picture size is out of range";
            return false;
        }
        v4l2_requestbuffers req{};
        req.count = 4;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        if (Xioctl(fd_, VIDIOC_REQBUFS, &req) < 0) return Fail(error, "buffers", errno);
        // The driver may also grant a different number of buffers than asked for, so the loop
        // below runs to the count it returned.
        if (req.count < 1) {
            error = "the camera gave no buffers";
            return false;
        }
        for (uint32_t i = 0; i < req.count; ++i) {
            v4l2_buffer b{};
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            b.index = i;
            if (Xioctl(fd_, VIDIOC_QUERYBUF, &b) < 0) return Fail(error, "buffers", errno);
            void* p = ::mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, b.m.offset);
            // Stored in the driver's index order, since Poll looks buffers up by that index. A
            // failed mapping is stored as well, and the destructor skips it.
            buffers_.emplace_back(p, b.length);
            if (p == MAP_FAILED) return Fail(error, "map", errno);
            if (Xioctl(fd_, VIDIOC_QBUF, &b) < 0) return Fail(error, "queue", errno);
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Xioctl(fd_, VIDIOC_STREAMON, &type) < 0) return Fail(error, "start", errno);
        // Set only after the start succeeded, so the destructor stops only a stream that runs.
        streaming_ = true;
        return true;
    }

    // Never waits for a frame. With three waiting, the first two go straight back to the driver
    // and the third is converted, so a slow caller sees the latest picture rather than a growing
    // delay.
    bool Poll(Image& out) override {
        if (failed_) return false;
        // Every frame waiting goes back to the driver; only the newest is read.
        std::optional<v4l2_buffer> newest;
        for (;;) {
            v4l2_buffer b{};
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            if (Xioctl(fd_, VIDIOC_DQBUF, &b) < 0) {
                // EAGAIN only means that no more frames are waiting. Any other error ends the
                // stream for good, though a frame already taken in this call is still converted;
                // WebCamTexture::Play can then open a new stream.
                if (errno != EAGAIN) {
                    Log::Warning("Camera: the picture stopped: {}", ErrnoText(errno));
                    failed_ = true;
                }
                break;
            }
            if (newest) Xioctl(fd_, VIDIOC_QBUF, &*newest);
            newest = b;
        }
        if (!newest) return false;
        bool ok = false;
        // The driver flags frames whose data may be damaged; they are queued again without being
        // converted.
        if (newest->index < buffers_.size() && !(newest->flags & V4L2_BUF_FLAG_ERROR)) {
            const auto* data = static_cast<const uint8_t*>(buffers_[newest->index].first);
            // Capped at the mapped length, so that Convert cannot read past the buffer.
            const size_t used = std::min<size_t>(newest->bytesused, buffers_[newest->index].second);
            ok = Convert(data, used, out);
        }
        // Only after Convert, because the driver may overwrite the buffer as soon as it is queued.
        if (Xioctl(fd_, VIDIOC_QBUF, &*newest) < 0 && !failed_) {
            Log::Warning("Camera: the picture stopped: {}", ErrnoText(errno));
            failed_ = true;
        }
        return ok;
    }
    bool failed() const override { return failed_; }

private:
    // Returns false so that Start can report and leave in one statement, with a text such as "the
    // camera is in use by another program (start)". `err` is passed by value, before later calls
    // can change errno.
    bool Fail(std::string& error, const char* step, int err) {
        error = ErrnoText(err) + " (" + step + ")";
        return false;
    }

    // Leaves `out` untouched when it returns false. A compressed frame takes its size from the
    // decoded picture, a raw one from the size agreed in Start.
    bool Convert(const uint8_t* data, size_t used, Image& out) {
        if (format_ == V4L2_PIX_FMT_MJPEG || format_ == V4L2_PIX_FMT_JPEG) {
            auto img = DecodeImage({data, used});
            if (!img) return false;  // a damaged frame is skipped
            out = std::move(*img);
            return true;
        }
        const int bpp = format_ == V4L2_PIX_FMT_YUYV ? 2 : 3;
        // Rows may be padded, so the driver's stride counts when it is larger. If it reports 0,
        // the packed width serves: 640 YUYV pixels make 1280 bytes, and 480 such rows need 614400.
        const int stride = std::max(stride_, width_ * bpp);
        if (used < static_cast<size_t>(stride) * height_) return false;  // cut short
        out.width = width_;
        out.height = height_;
        out.rgba.resize(static_cast<size_t>(width_) * height_ * 4);
        for (int y = 0; y < height_; ++y) {
            const uint8_t* row = data + static_cast<size_t>(y) * stride;
            uint8_t* dst = out.Pixel(0, height_ - 1 - y);  // the camera sends the top row first
            if (bpp == 3) {
                for (int x = 0; x < width_; ++x, dst += 4, row += 3)
                    dst[0] = row[0], dst[1] = row[1], dst[2] = row[2], dst[3] = 255;
            } else {
                // Four bytes, Y0 U Y1 V, hold two pixels that share one colour, hence the steps of
                // two pixels, eight output bytes and four input bytes.
                for (int x = 0; x + 1 < width_; x += 2, dst += 8, row += 4) {
                    YuvToRgba(row[0], row[1], row[3], dst);
                    YuvToRgba(row[2], row[1], row[3], dst + 4);
                }
            }
        }
        return true;
    }

    int fd_ = -1;
    bool streaming_ = false;
    bool failed_ = false;
    uint32_t format_ = 0;
    int width_ = 0, height_ = 0, stride_ = 0;
    // Address and length of each mapping, at the index the driver gave it.
    std::vector<std::pair<void*, size_t>> buffers_;
};

// The picture sizes a webcam lists for the formats this stream reads (discrete sizes only).
std::vector<glm::ivec2> FrameSizes(const std::string& path) {
    std::vector<glm::ivec2> sizes;
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return sizes;
    // The first format that lists any size decides, in the order Start prefers them, so the same
    // size is not repeated for several formats.
    for (uint32_t format : {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_RGB24, V4L2_PIX_FMT_MJPEG}) {
        for (uint32_t i = 0; i < 64; ++i) {
            v4l2_frmsizeenum f{};
            f.index = i;
            f.pixel_format = format;
            // A driver that gives ranges instead of discrete sizes stops here at once, which
            // leaves the list without sizes for that format.
            if (Xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &f) < 0 || f.type != V4L2_FRMSIZE_TYPE_DISCRETE) break;
            sizes.emplace_back(int(f.discrete.width), int(f.discrete.height));
        }
        if (!sizes.empty()) break;
    }
    ::close(fd);
    return sizes;
}

// Applies the same capability test as V4l2Stream::Start, but sets no format and starts no
// streaming.
bool CanCapture(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    v4l2_capability cap{};
    const bool ok = Xioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
    ::close(fd);
    if (!ok) return false;
    const uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

std::vector<std::string> VideoNodes() {
    std::vector<std::string> nodes;
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string name = e.path().filename().string();
        // The length test excludes a bare "video", for which all_of would be true over no
        // characters.
        if (name.starts_with("video") && name.size() > 5 &&
            std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            nodes.push_back(e.path().string());
    }
    // Shorter names first puts the nodes in numeric order: video2 comes before video10, which a
    // plain string comparison would reverse.
    std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return nodes;
}

class PatternStream : public CameraStream {
public:
    PatternStream(int w, int h) : w_(w), h_(h) {}
    bool Poll(Image& out) override {
        const double now = Time::realtimeSinceStartup();
        // One picture per clock value: a second Poll at the same time reports nothing new. last_
        // starts at -1 so that a first Poll at time 0 still delivers.
        if (now == last_) return false;
        last_ = now;
        out = PatternCameraSource::Frame(w_, h_, now);
        return true;
    }

private:
    int w_, h_;
    double last_ = -1;
};

// Delivers its picture once, and every later Poll reports nothing new. Opening the source again
// makes a new stream, which delivers it again.
class StillStream : public CameraStream {
public:
    explicit StillStream(Image image) : image_(std::move(image)) {}
    bool Poll(Image& out) override {
        if (delivered_) return false;
        delivered_ = true;
        out = image_;
        return true;
    }

private:
    Image image_;
    bool delivered_ = false;
};

}  // namespace

std::array<std::uint8_t, 4> PatternCameraSource::BarColor(float u) {
    static constexpr std::array<std::array<std::uint8_t, 4>, 8> bars{{{255, 255, 255, 255},
                                                                      {255, 255, 0, 255},
                                                                      {0, 255, 255, 255},
                                                                      {0, 255, 0, 255},
                                                                      {255, 0, 255, 255},
                                                                      {255, 0, 0, 255},
                                                                      {0, 0, 255, 255},
                                                                      {0, 0, 0, 255}}};
    // `u` runs from 0 at the left edge to 1 at the right. 0.3 gives 2.4 and so bar 2, cyan;
    // exactly 1 would give 8 and is clamped to the last bar.
    const int i = std::clamp(static_cast<int>(std::floor(u * 8)), 0, 7);
    return bars[static_cast<size_t>(i)];
}

// Depends on its arguments alone, so the same size and time give the same picture. Sizes outside
// 16 to kMaxSide are clamped, and the result can differ from the request.
Image PatternCameraSource::Frame(int width, int height, double seconds) {
    Image img;
    img.width = std::clamp(width, 16, kMaxSide);
    img.height = std::clamp(height, 16, kMaxSide);
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    // The bars are the same at every height, so one row is worked out, sampled at pixel centres,
    // and copied.
    std::vector<std::array<std::uint8_t, 4>> row(static_cast<size_t>(img.width));
    for (int x = 0; x < img.width; ++x) row[static_cast<size_t>(x)] = BarColor((x + 0.5f) / img.width);
    // The band: a tenth of the height, from the top down.
    const double phase = std::fmod(std::max(seconds, 0.0) / 2.0, 1.0);
    // One sweep takes two seconds, and row 0 is the bottom. At height 480 and 0.5 s the phase is
    // 0.25, bandTop is 359 and the band covers rows 359 down to 312. Near the end of a sweep it
    // runs off the bottom.
    const int bandTop = img.height - 1 - static_cast<int>(phase * img.height);
    const int bandHeight = std::max(1, img.height / 10);
    for (int y = 0; y < img.height; ++y) {
        const bool band = y <= bandTop && y > bandTop - bandHeight;
        uint8_t* p = img.Pixel(0, y);
        for (int x = 0; x < img.width; ++x, p += 4) {
            if (band) {
                p[0] = p[1] = p[2] = 128, p[3] = 255;
            } else {
                std::memcpy(p, row[static_cast<size_t>(x)].data(), 4);
            }
        }
    }
    return img;
}

std::unique_ptr<CameraStream> PatternCameraSource::Open(const std::string& name, int width, int height,
                                                        std::string& error) {
    if (name != kDeviceName) {
        error = "no such camera";
        return nullptr;
    }
    return std::make_unique<PatternStream>(width, height);
}

// The requested size is ignored and the picture keeps its own. The file is read at each Open, so a
// changed file shows after reopening.
std::unique_ptr<CameraStream> StillCameraSource::Open(const std::string& name, int, int, std::string& error) {
    if (name != path_) {
        error = "no such camera";
        return nullptr;
    }
    std::string why;
    auto img = LoadImageFile(path_, &why);
    if (!img) {
        error = "the picture " + path_ + " cannot be read" + (why.empty() ? "" : ": " + why);
        return nullptr;
    }
    return std::make_unique<StillStream>(std::move(*img));
}

// Lists the nodes that can capture, in numeric order, or just the named node when only_ is set.
std::vector<CameraInfo> V4l2CameraSource::Devices() {
    std::vector<CameraInfo> out;
    if (!only_.empty()) {
        // A named node is listed even when it is missing: opening it says why.
        out.push_back({only_, false, FrameSizes(only_)});
        return out;
    }
    for (const std::string& node : VideoNodes())
        if (CanCapture(node)) out.push_back({node, false, FrameSizes(node)});
    return out;
}

std::unique_ptr<CameraStream> V4l2CameraSource::Open(const std::string& name, int width, int height,
                                                     std::string& error) {
    if (name.empty()) {
        error = "no camera";
        return nullptr;
    }
    auto s = std::make_unique<V4l2Stream>();
    // On failure the half-started stream is destroyed on return, which frees the device. The
    // message gets the node in front, as in "/dev/video0: no such camera (open)".
    if (!s->Start(name, width, height, error)) {
        error = name + ": " + error;
        return nullptr;
    }
    return s;
}

bool V4l2CameraSource::AnyPresent() {
    for (const std::string& node : VideoNodes())
        if (CanCapture(node)) return true;
    return false;
}

// Never returns null: with no source set, or after SetCamera(nullptr), it installs a
// NoCameraSource first.
CameraSource* Camera() {
    auto& c = Current();
    if (!c) c = std::make_unique<NoCameraSource>();
    return c.get();
}

// Destroys the previous source, so pointers from an earlier Camera() call become invalid. Streams
// opened from the sources here keep running, as they hold no reference to their source.
void SetCamera(std::unique_ptr<CameraSource> source) {
    Current() = std::move(source);
}

// An empty spec means "auto", which prefers a real camera and otherwise shows the pattern; "v4l2"
// never falls back. An unknown spec is logged and leaves the current source in place.
bool SetCameraFromOptions(const std::string& spec) {
    const std::string s = spec.empty() ? "auto" : spec;
    if (s == "auto") {
        if (V4l2CameraSource::AnyPresent())
            SetCamera(std::make_unique<V4l2CameraSource>());
        else
            SetCamera(std::make_unique<PatternCameraSource>());
    } else if (s == "v4l2") {
        SetCamera(std::make_unique<V4l2CameraSource>());
    } else if (s.starts_with("/dev/")) {
        SetCamera(std::make_unique<V4l2CameraSource>(s));
    } else if (s == "pattern") {
        SetCamera(std::make_unique<PatternCameraSource>());
    } else if (s == "none") {
        SetCamera(std::make_unique<NoCameraSource>());
    } else if (s.ends_with(".png") || s.ends_with(".jpg") || s.ends_with(".jpeg") || s.ends_with(".PNG") ||
               s.ends_with(".JPG") || s.ends_with(".JPEG")) {
        SetCamera(std::make_unique<StillCameraSource>(s));
    } else {
        Log::Error("--camera {}: not a camera (auto, v4l2, /dev/videoN, pattern, none or a picture file)", s);
        return false;
    }
    Log::Debug("Camera source: {}", Camera()->Name());
    return true;
}

// Tries the first camera that is not front-facing by opening it; the stream is a temporary and
// closes again at once. `why` may be null and is written only on failure.
bool CameraPermission(std::string* why) {
    CameraSource* src = Camera();
    const auto devices = src->Devices();
    const auto back =
        std::find_if(devices.begin(), devices.end(), [](const CameraInfo& d) { return !d.isFrontFacing; });
    std::string error;
    if (back == devices.end()) {
        error = "the device has no camera";
    } else if (src->Open(back->name, 640, 480, error)) {
        return true;
    }
    if (why) *why = error;
    return false;
}

}  // namespace engine::device

namespace engine {

// Touches no camera: the device is opened in Play, and the texture starts at size 0 by 0.
WebCamTexture::WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight)
    : Texture2D(0, 0, false),
      deviceName_(std::move(deviceName)),
      requestedWidth_(requestedWidth),
      requestedHeight_(requestedHeight) {}

WebCamTexture::~WebCamTexture() = default;

// Does nothing when a working stream is open. After a failure it reopens, and error_ then holds
// the reason if that fails too.
bool WebCamTexture::Play() {
    if (stream_ && !stream_->failed()) return true;
    // The old stream must go first: a failed one still holds the device, and the new one could
    // find it busy.
    stream_.reset();
    error_.clear();
    stream_ = device::Camera()->Open(deviceName_, requestedWidth_, requestedHeight_, error_);
    if (!stream_) return false;
    // The result is ignored because a camera may have no frame ready yet, while a still picture or
    // the pattern can appear at once.
    Update();
    return true;
}

// Closes the stream but leaves the pixels alone, so the last picture remains.
void WebCamTexture::Stop() {
    stream_.reset();
    updated_ = false;
}

bool WebCamTexture::isPlaying() const {
    return stream_ && !stream_->failed();
}

// updated_ tells whether the latest call brought a new picture. frame_ is kept between calls, so
// raw frames of the same size reuse its memory.
bool WebCamTexture::Update() {
    updated_ = false;
    if (!stream_ || !stream_->Poll(frame_)) return false;
    SetPixels(frame_);
    Apply();
    updated_ = true;
    return true;
}

float WebCamTexture::videoRotationAngle() const {
    return stream_ ? stream_->rotationAngle() : 0.0f;
}

bool WebCamTexture::videoVerticallyMirrored() const {
    return stream_ && stream_->verticallyMirrored();
}

}  // namespace engine
