// The motion trace of --motion-trace: read, replayed frame by frame through the orientation
// filter as the device's attitude is; a trace that reads never turns the view into non-numbers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/device/Attitude.h"
#include "view/GyroAttitude.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto readings = engine::device::TraceAttitudeSource::Parse(
        std::string(reinterpret_cast<const char*>(data), size), error);
    if (!readings) {
        if (error.empty()) __builtin_trap();  // a refused trace says why
        return 0;
    }
    if (readings->empty()) return 0;
    const double span = readings->back().t - readings->front().t;
    engine::device::TraceAttitudeSource source(std::move(*readings));
    AHRS::MadgwickAHRS filter(0.33f, 1.0f);
    double last = -1;
    // Eight polls over the trace's span, then one past its end.
    for (int k = 0; k <= 9 && !source.Finished(); ++k) {
        const double now = k <= 8 ? span * k / 8 : span + 1;
        GyroAttitude::Feed(filter, last, source.Poll(now), 1.0f / 60);
        const glm::quat q = GyroAttitude::SceneAttitude(glm::quat(
            filter.Quaternion[0], filter.Quaternion[1], filter.Quaternion[2], filter.Quaternion[3]));
        for (int i = 0; i < 4; ++i)
            if (!std::isfinite(q[i])) __builtin_trap();
    }
    return 0;
}
