#pragma once

// The device's attitude from its motion sensors (engine/device's attitude source) through the
// orientation filter, in scene terms: the rotation of the camera root that looks through the
// device's back camera, top of the screen up.

#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "app/base/Singleton.h"
#include "view/MadgwickAHRS.h"

namespace engine::device {
struct MotionReading;
}

class GyroAttitude : public Singleton<GyroAttitude> {
public:
    static inline ::AHRS::MadgwickAHRS AHRS{0.33f, 1.0f};
    // The smoothed attitude; the identity before the first reading.
    static inline glm::quat result{1, 0, 0, 0};
    glm::vec3 lowPassValue{0};
    // Longer than this between two readings (seconds), the later starts afresh.
    static constexpr double kMaxReadingGap = 0.25;

    void Init();
    // Feeds the readings since the last frame to the filter and eases `result` towards it.
    // False when there is no attitude source.
    bool Update();
    // Advances `filter` by each reading's own interval since the one before (`lastReading`, its
    // time; below 0 before the first, which advances by `frame` seconds, as does one that comes
    // more than kMaxReadingGap after the one before). The last reading that advanced it, or null.
    static const engine::device::MotionReading* Feed(
        ::AHRS::MadgwickAHRS& filter, double& lastReading,
        const std::vector<engine::device::MotionReading>& readings, float frame);
    // The filter's present attitude in scene terms.
    glm::quat CaculateAttitude() const;
    // Sensor-to-earth orientation (earth: x magnetic north, y west, z up) to the camera root's
    // rotation (scene: x east, y up, z north; the camera looks along the device's -z).
    static glm::quat SceneAttitude(glm::quat sensorToEarth);

private:
    friend class Singleton<GyroAttitude>;
    GyroAttitude() = default;
    double lastReading_ = -1;
    const void* source_ = nullptr;  // the source the readings came from
};
