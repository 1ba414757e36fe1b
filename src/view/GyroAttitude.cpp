#include "view/GyroAttitude.h"

#include <algorithm>

#include <glm/gtc/matrix_access.hpp>

#include "engine/core/Time.h"
#include "engine/device/Attitude.h"
#include "view/CompassManager.h"

void GyroAttitude::Init() {
    // Each run starts from the identity: no reading of an earlier source carries over.
    AHRS = ::AHRS::MadgwickAHRS(0.33f, 1.0f);
    result = glm::quat(1, 0, 0, 0);
    lastReading_ = -1;
    source_ = nullptr;
    lowPassValue = glm::vec3(0);
    CompassManager::Instance().offsetQ = glm::quat(1, 0, 0, 0);
}

glm::quat GyroAttitude::SceneAttitude(glm::quat sensorToEarth) {
    const glm::mat3 r = glm::mat3_cast(glm::normalize(sensorToEarth));
    // Camera axes in device terms: right = x, up = y, forward = -z; earth (n, w, u) to scene
    // (e, u, n) = (-w, u, n).
    auto toScene = [](glm::vec3 e) { return glm::vec3(-e.y, e.z, e.x); };
    const glm::vec3 right = toScene(r * glm::vec3(1, 0, 0));
    const glm::vec3 up = toScene(r * glm::vec3(0, 1, 0));
    const glm::vec3 forward = toScene(r * glm::vec3(0, 0, -1));
    return glm::normalize(glm::quat_cast(glm::mat3(right, up, forward)));
}

glm::quat GyroAttitude::CaculateAttitude() const {
    const auto& q = AHRS.Quaternion;
    return SceneAttitude(glm::quat(q[0], q[1], q[2], q[3]));
}

const engine::device::MotionReading* GyroAttitude::Feed(
    ::AHRS::MadgwickAHRS& filter, double& lastReading,
    const std::vector<engine::device::MotionReading>& readings, float frame) {
    const engine::device::MotionReading* used = nullptr;
    for (const auto& r : readings) {
        // Each reading advances the filter by its own interval; the first by a frame, and so does
        // the first after a pause in the asking: the filter stood still meanwhile, and one step
        // over the whole pause would throw its estimate far off.
        const double gap = r.t - lastReading;
        const bool fresh = lastReading < 0 || gap > kMaxReadingGap;
        lastReading = r.t;
        const double dt = fresh ? frame : gap;
        if (dt <= 0) continue;
        filter.SamplePeriod = float(dt);
        filter.Update(r.gyro.x, r.gyro.y, r.gyro.z, r.accel.x, r.accel.y, r.accel.z, r.mag.x, r.mag.y,
                      r.mag.z);
        used = &r;
    }
    return used;
}

bool GyroAttitude::Update() {
    auto* source = engine::device::Attitude();
    if (!source) return false;
    if (source != source_) {
        // Another source keeps another clock.
        source_ = source;
        lastReading_ = -1;
    }
    const float frame = engine::Time::deltaTime();
    const auto readings = source->Poll(engine::Time::unscaledTime());
    if (const auto* last = Feed(AHRS, lastReading_, readings, frame)) lowPassValue = last->accel;
    const glm::quat attitude = CaculateAttitude();
    const float yawOffset = glm::eulerAngles(CompassManager::Instance().offsetQ).y;
    const glm::quat target = glm::angleAxis(-yawOffset, glm::vec3(0, 1, 0)) * attitude;
    result = glm::slerp(result, target, std::clamp(2.0f * frame, 0.0f, 1.0f));
    return true;
}
