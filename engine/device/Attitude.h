#pragma once
// Motion sensors: readings of the gyroscope, the accelerometer and the magnetometer, which an
// orientation filter turns into the device's attitude. Sensor axes as on a phone held upright:
// x to the right of the screen, y to its top, z out of the screen towards the user.
// Units: gyroscope rad/s (positive anticlockwise about the axis); accelerometer m/s², reading
// +9.81 away from the earth at rest (lying flat, screen up: (0, 0, 9.81)); magnetometer µT, all
// zero when the device has none.
//
// Back-ends (the player picks one for a run, see SetAttitudeFromOptions):
//   TraceAttitudeSource   replay of a recorded trace file
//   SdlAttitudeSource     SDL2's sensors, when the machine reports an accelerometer and gyroscope
//   SimulatedAttitudeSource  the desktop's stand-in: hold the left Alt key and move the mouse
//                         to tilt (up/down) and turn (left/right) the "phone"
//
// Trace file (text, UTF-8): one reading a line,
//     t gx gy gz ax ay az mx my mz
// t in seconds from the start of the trace, ascending; then the readings in the units above,
// separated by spaces. Lines starting with '#' and empty lines are comments. A line that does not
// read as ten numbers, or whose time goes back, makes the whole file rejected (logged).
// tools/device/make_motion_trace.py writes traces of known motions (tests/view/fixtures).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace engine::device {

struct MotionReading {
    double t = 0;  // seconds, the source's own clock
    glm::vec3 gyro{0}, accel{0}, mag{0};
};

class AttitudeSource {
public:
    virtual ~AttitudeSource() = default;
    virtual const char* Name() const = 0;
    // The readings taken since the last call, oldest first, for the present moment `now`
    // (seconds of the app's clock).
    virtual std::vector<MotionReading> Poll(double now) = 0;
};

// Replays a trace: every reading whose time since the first Poll has come.
class TraceAttitudeSource : public AttitudeSource {
public:
    // None (logged) when the file cannot be read or is malformed.
    static std::unique_ptr<TraceAttitudeSource> Load(const std::string& path);
    static std::optional<std::vector<MotionReading>> Parse(const std::string& text, std::string& error);
    explicit TraceAttitudeSource(std::vector<MotionReading> readings) : readings_(std::move(readings)) {}
    const char* Name() const override { return "trace"; }
    std::vector<MotionReading> Poll(double now) override;
    bool Finished() const { return next_ >= readings_.size(); }

private:
    std::vector<MotionReading> readings_;
    size_t next_ = 0;
    std::optional<double> start_;
};

// The desktop's phone: an orientation turned by the mouse while the left Alt key is held,
// reported as the sensors of a phone in that orientation would report it. Starts held upright,
// facing magnetic north.
class SimulatedAttitudeSource : public AttitudeSource {
public:
    static constexpr float kDegreesPerPixel = 0.25f;
    const char* Name() const override { return "simulation"; }
    std::vector<MotionReading> Poll(double now) override;
    // Sensor-to-earth orientation (earth: x magnetic north, y west, z up).
    glm::quat orientation = glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0)) *
                            glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1));

private:
    std::optional<double> last_;
};

// SDL2's accelerometer and gyroscope (no magnetometer: the filter's six-axis step).
class SdlAttitudeSource : public AttitudeSource {
public:
    // None when SDL reports no accelerometer and gyroscope.
    static std::unique_ptr<SdlAttitudeSource> Open();
    ~SdlAttitudeSource() override;
    const char* Name() const override { return "SDL sensors"; }
    std::vector<MotionReading> Poll(double now) override;

private:
    void* accel_ = nullptr;
    void* gyro_ = nullptr;
};

// The readings of a device at rest in `orientation` (sensor to earth, earth x north, y west,
// z up), turning at `rate` (rad/s, sensor axes); the field dips 60° below north.
MotionReading ReadingOf(glm::quat orientation, glm::vec3 rate, double t);

// The run's attitude source: none unless set.
AttitudeSource* Attitude();
void SetAttitude(std::unique_ptr<AttitudeSource> source);
// The player's choice: the trace when one is given, else SDL's sensors when present, else the
// simulation in a window; none headless without a trace.
void SetAttitudeFromOptions(const std::string& tracePath, bool headless);

}  // namespace engine::device
