#pragma once
// The device camera: a list of cameras, and a live picture of one as a texture (WebCamTexture).
// Back-ends (the player picks one for a run, see SetCameraFromOptions and --camera):
//   V4l2CameraSource     a webcam through the kernel's video capture interface (/dev/video*):
//                        YUYV, RGB24 or MJPEG frames, read without blocking, newest first
//   PatternCameraSource  a generated test pattern that moves (colour bars and a travelling band)
//   StillCameraSource    a still picture (PNG or JPEG file), shown as if filmed
//   NoCameraSource       no camera at all
// A desktop's webcam looks at the user; it is listed as a back camera (not front-facing), since
// it is the only one the AR screen can show.
//
// The camera permission: granted when the chosen camera exists and opens, denied otherwise (a
// missing device and one that another program holds both answer as a refusal).
//
//   auto* cam = NewObject<WebCamTexture>(WebCamTexture::devices()[0].name, 1920, 1080);
//   cam->Play();        // false (and isPlaying() false) when the camera cannot start
//   cam->Update();      // once a frame: takes the newest frame, if one came
//   cam->Stop();
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace engine::device {

struct CameraInfo {
    std::string name;
    bool isFrontFacing = false;
    std::vector<glm::ivec2> availableResolutions;  // pixels; empty when the camera lists none
};

// One opened camera delivering frames.
class CameraStream {
public:
    virtual ~CameraStream() = default;
    // The newest frame since the last call into `out` (true), or none new (false). A camera that
    // fails while running (unplugged) sets failed() and delivers nothing more.
    virtual bool Poll(Image& out) = 0;
    virtual bool failed() const { return false; }
    // Degrees the picture is turned from upright, and whether it comes upside down.
    virtual float rotationAngle() const { return 0; }
    virtual bool verticallyMirrored() const { return false; }
};

class CameraSource {
public:
    virtual ~CameraSource() = default;
    virtual const char* Name() const = 0;
    virtual std::vector<CameraInfo> Devices() = 0;
    // Opens camera `name` asking for about `width` × `height` pixels (the source may give
    // another size). None with `error` set when it is missing, busy or refuses to start.
    virtual std::unique_ptr<CameraStream> Open(const std::string& name, int width, int height,
                                               std::string& error) = 0;
};

class NoCameraSource : public CameraSource {
public:
    const char* Name() const override { return "none"; }
    std::vector<CameraInfo> Devices() override { return {}; }
    std::unique_ptr<CameraStream> Open(const std::string&, int, int, std::string& error) override {
        error = "the device has no camera";
        return nullptr;
    }
};

// Colour bars (white, yellow, cyan, green, magenta, red, blue, black from left to right) with a
// grey band that travels down the picture once every two seconds of the app's real time.
class PatternCameraSource : public CameraSource {
public:
    static constexpr const char* kDeviceName = "Test pattern";
    const char* Name() const override { return "test pattern"; }
    std::vector<CameraInfo> Devices() override { return {{kDeviceName, false, {}}}; }
    std::unique_ptr<CameraStream> Open(const std::string& name, int width, int height,
                                       std::string& error) override;
    // The bar colour at a horizontal position u in [0, 1).
    static std::array<std::uint8_t, 4> BarColor(float u);
    // The picture at `seconds` (the band's place follows it).
    static Image Frame(int width, int height, double seconds);
};

// A picture file shown as the camera's picture.
class StillCameraSource : public CameraSource {
public:
    explicit StillCameraSource(std::string path) : path_(std::move(path)) {}
    const char* Name() const override { return "still picture"; }
    std::vector<CameraInfo> Devices() override { return {{path_, false, {}}}; }
    std::unique_ptr<CameraStream> Open(const std::string& name, int width, int height,
                                       std::string& error) override;

private:
    std::string path_;
};

// Webcams through the kernel's video capture interface. `devicePath` empty: every
// /dev/video* node that can capture; else only that node.
class V4l2CameraSource : public CameraSource {
public:
    explicit V4l2CameraSource(std::string devicePath = {}) : only_(std::move(devicePath)) {}
    const char* Name() const override { return "V4L2"; }
    // Names are the device nodes ("/dev/video0").
    std::vector<CameraInfo> Devices() override;
    std::unique_ptr<CameraStream> Open(const std::string& name, int width, int height,
                                       std::string& error) override;
    // Whether the machine has a node that can capture.
    static bool AnyPresent();

private:
    std::string only_;
};

// The run's camera source; a NoCameraSource until one is set.
CameraSource* Camera();
void SetCamera(std::unique_ptr<CameraSource> source);
// The player's --camera: "auto" (default: a V4L2 webcam when the machine has one, else the test
// pattern), "v4l2" (webcams only; none present: no camera), a device node "/dev/videoN",
// "pattern", "none", or the path of a PNG or JPEG picture. False (logged) for an unknown name.
bool SetCameraFromOptions(const std::string& spec);

// The camera permission as a host answers it: the first camera that is not front-facing opens
// (it is closed again at once). `why` says what failed.
bool CameraPermission(std::string* why = nullptr);

}  // namespace engine::device

namespace engine {

// A camera's live picture as a texture (its pixels are the newest frame; 0 × 0 until the first).
class WebCamTexture : public Texture2D {
public:
    WebCamTexture(std::string deviceName, int requestedWidth, int requestedHeight);
    ~WebCamTexture() override;

    static std::vector<device::CameraInfo> devices() { return device::Camera()->Devices(); }

    const std::string& deviceName() const { return deviceName_; }
    int requestedWidth() const { return requestedWidth_; }
    int requestedHeight() const { return requestedHeight_; }
    // Opens the camera when it is not open; false, with error(), when it cannot.
    bool Play();
    void Stop();
    // Open and not failed since.
    bool isPlaying() const;
    // Takes the newest frame, if one came; true when the pixels changed.
    bool Update();
    bool didUpdateThisFrame() const { return updated_; }
    float videoRotationAngle() const;
    bool videoVerticallyMirrored() const;
    const std::string& error() const { return error_; }

private:
    std::string deviceName_;
    int requestedWidth_, requestedHeight_;
    std::unique_ptr<device::CameraStream> stream_;
    Image frame_;
    std::string error_;
    bool updated_ = false;
};

}  // namespace engine
