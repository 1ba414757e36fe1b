/*
 * Supplies time-stamped motion readings from a trace file, a mouse-driven simulation or SDL's
 * sensors, and holds the one source a run uses. SetAttitudeFromOptions picks the source and
 * SetAttitude stores it; callers then fetch it with Attitude() and pass the app's clock to Poll.
 * The trace source releases parsed lines as their time comes. The simulation turns an orientation
 * and lets ReadingOf work out what sensors in that pose would show, while the SDL source copies
 * the present values of two open sensors.
 */
#include "engine/device/Attitude.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"

namespace engine::device {
namespace {
std::unique_ptr<AttitudeSource>& Current() {
    static std::unique_ptr<AttitudeSource> source;
    return source;
}

constexpr float kGravity = 9.81f;
constexpr float kFieldMicroTesla = 45.0f;
}  // namespace

// `orientation` takes sensor axes to earth axes, so its inverse brings the earth's up and field
// vectors into the sensor's frame. With the identity, accel is (0, 0, 9.81) and mag about (22.5,
// 0, -39.0).
MotionReading ReadingOf(glm::quat orientation, glm::vec3 rate, double t) {
    const glm::quat toSensor = glm::inverse(glm::normalize(orientation));
    const float dip = glm::radians(60.0f);
    const glm::vec3 field(std::cos(dip), 0, -std::sin(dip));
    MotionReading r;
    r.t = t;
    r.gyro = rate;
    r.accel = toSensor * glm::vec3(0, 0, kGravity);
    r.mag = toSensor * (field * kFieldMicroTesla);
    return r;
}

// All or nothing: the first bad line ends the parse, and `error` names it by its number in the
// file, comments and blank lines counted. Text without any reading gives an empty list, not a
// failure.
std::optional<std::vector<MotionReading>> TraceAttitudeSource::Parse(const std::string& text,
                                                                     std::string& error) {
    std::vector<MotionReading> out;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        double v[10];
        int n = 0;
        while (n < 10 && fields >> v[n]) ++n;
        std::string rest;
        // With ten numbers read, anything left on the line, such as an eleventh field, rejects it
        // too.
        if (n != 10 || (fields >> rest)) {
            error = "line " + std::to_string(number) + ": not ten numbers";
            return std::nullopt;
        }
        for (double x : v)
            if (!std::isfinite(x)) {
                error = "line " + std::to_string(number) + ": a reading is not a number";
                return std::nullopt;
            }
        // Equal times pass. Poll needs this order, because it stops at the first reading that is
        // not yet due.
        if (!out.empty() && v[0] < out.back().t) {
            error = "line " + std::to_string(number) + ": the time goes back";
            return std::nullopt;
        }
        MotionReading r;
        r.t = v[0];
        r.gyro = glm::vec3(v[1], v[2], v[3]);
        r.accel = glm::vec3(v[4], v[5], v[6]);
        r.mag = glm::vec3(v[7], v[8], v[9]);
        out.push_back(r);
    }
    return out;
}

std::unique_ptr<TraceAttitudeSource> TraceAttitudeSource::Load(const std::string& path) {
    const auto text = Paths::ReadFile(path);
    if (!text) {
        Log::Error("Motion trace {}: cannot be read", path);
        return nullptr;
    }
    std::string error;
    auto readings = Parse(*text, error);
    if (!readings) {
        Log::Error("Motion trace {}: {}; not replayed", path, error);
        return nullptr;
    }
    return std::make_unique<TraceAttitudeSource>(std::move(*readings));
}

std::vector<MotionReading> TraceAttitudeSource::Poll(double now) {
    std::vector<MotionReading> out;
    if (readings_.empty()) return out;
    // The first Poll anchors the trace so that its first reading is due at once: with a first t of
    // 0.5 and `now` 12.0, start_ is 11.5, and a reading at 0.6 comes out at 12.1. Readings keep
    // the trace's times.
    if (!start_) start_ = now - readings_.front().t;
    const double t = now - *start_;
    while (next_ < readings_.size() && readings_[next_].t <= t + 1e-9) out.push_back(readings_[next_++]);
    return out;
}

std::vector<MotionReading> SimulatedAttitudeSource::Poll(double now) {
    const double dt = last_ ? now - *last_ : 0.0;
    last_ = now;
    glm::vec3 rate(0);
    if (Input::GetKey(KeyCode::LeftAlt)) {
        // The axes are a tenth of the pointer's move in pixels.
        const float dx = Input::GetAxis("Mouse X") * 10.0f, dy = Input::GetAxis("Mouse Y") * 10.0f;
        // Left/right turns the phone about the vertical, up/down tilts it about its own x axis.
        const glm::quat turn = glm::angleAxis(glm::radians(-dx * kDegreesPerPixel), glm::vec3(0, 0, 1));
        const glm::quat tilt = glm::angleAxis(glm::radians(dy * kDegreesPerPixel), glm::vec3(1, 0, 0));
        // The turn multiplies on the left to act in earth axes, the tilt on the right to act in
        // the phone's own.
        const glm::quat next = glm::normalize(turn * orientation * tilt);
        // The first Poll has no earlier time, so dt is 0 and the rate stays zero although the
        // orientation may move. Later, 10° in 0.02 s gives about 8.7 rad/s.
        if (dt > 0) {
            // The body rate that carries the old orientation to the new one in dt.
            const glm::quat delta = glm::inverse(orientation) * next;
            const float angle = glm::angle(delta);
            const glm::vec3 axis = angle > 1e-6f ? glm::axis(delta) : glm::vec3(0, 0, 1);
            rate = axis * (angle / float(dt));
        }
        orientation = next;
    }
    return {ReadingOf(orientation, rate, now)};
}

std::unique_ptr<SdlAttitudeSource> SdlAttitudeSource::Open() {
    if (!SDL_WasInit(SDL_INIT_SENSOR) && SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return nullptr;
    SDL_Sensor* accel = nullptr;
    SDL_Sensor* gyro = nullptr;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        const SDL_SensorType type = SDL_SensorGetDeviceType(i);
        if (type == SDL_SENSOR_ACCEL && !accel) accel = SDL_SensorOpen(i);
        if (type == SDL_SENSOR_GYRO && !gyro) gyro = SDL_SensorOpen(i);
    }
    // Both sensors or none: a lone one is closed again here, since no object owns it yet.
    if (!accel || !gyro) {
        if (accel) SDL_SensorClose(accel);
        if (gyro) SDL_SensorClose(gyro);
        return nullptr;
    }
    auto s = std::unique_ptr<SdlAttitudeSource>(new SdlAttitudeSource());
    s->accel_ = accel;
    s->gyro_ = gyro;
    return s;
}

SdlAttitudeSource::~SdlAttitudeSource() {
    if (accel_) SDL_SensorClose(static_cast<SDL_Sensor*>(accel_));
    if (gyro_) SDL_SensorClose(static_cast<SDL_Sensor*>(gyro_));
}

// Gives at most one reading a call, stamped with the app's clock. If either sensor fails to read,
// the whole reading is dropped; mag stays zero, which stands for no magnetometer.
std::vector<MotionReading> SdlAttitudeSource::Poll(double now) {
    SDL_SensorUpdate();
    float a[3] = {0, 0, 0}, g[3] = {0, 0, 0};
    if (SDL_SensorGetData(static_cast<SDL_Sensor*>(accel_), a, 3) != 0 ||
        SDL_SensorGetData(static_cast<SDL_Sensor*>(gyro_), g, 3) != 0)
        return {};
    MotionReading r;
    r.t = now;
    r.accel = glm::vec3(a[0], a[1], a[2]);
    r.gyro = glm::vec3(g[0], g[1], g[2]);
    return {r};
}

AttitudeSource* Attitude() {
    return Current().get();
}

// Destroys the previous source, so a pointer obtained from Attitude() earlier must not be used
// afterwards.
void SetAttitude(std::unique_ptr<AttitudeSource> source) {
    Current() = std::move(source);
}

void SetAttitudeFromOptions(const std::string& tracePath, bool headless) {
    if (!tracePath.empty()) {
        // Load returns null for a bad trace, which leaves the run without a source; it does not
        // fall back to the sensors or the simulation.
        SetAttitude(TraceAttitudeSource::Load(tracePath));
    } else if (auto sdl = SdlAttitudeSource::Open()) {
        SetAttitude(std::move(sdl));
    } else if (!headless) {
        SetAttitude(std::make_unique<SimulatedAttitudeSource>());
    } else {
        SetAttitude(nullptr);
    }
    if (auto* s = Attitude()) Log::Debug("Attitude source: {}", s->Name());
}

}  // namespace engine::device
