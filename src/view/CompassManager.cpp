/*
 * Turns the camera root with the device's attitude while compass mode is on, and runs the device
 * camera behind the AR screen. Update eases the view towards the attitude until a deliberate slide
 * over the sky switches the mode off and hands the view to touch control. Separately,
 * WaitOpenCamera starts a watchdog task that opens the camera and reopens it whenever it stops
 * playing, for as long as the isCamOpen hook says the screen is open. Both halves reach the panels
 * through hooks, which may be unset.
 */
#include "view/CompassManager.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "app/base/AppEntry.h"
#include "app/base/Global.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/device/Attitude.h"
#include "engine/device/Camera.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "view/DlgBG.h"
#include "view/GyroAttitude.h"
#include "view/InputManager.h"

namespace {
glm::vec3 UnitOrZero(glm::vec3 v) {
    const float n = glm::length(v);
    return n > 1e-5f ? v / n : glm::vec3(0);
}

// Touch control continues from the present view.
void HandViewToTouch() {
    if (engine::Transform* root = Global::GetCameraRoot())
        InputManager::Instance().SetLookAt(root->position() + root->forward(), true);
}
}  // namespace

void CompassManager::Start() {
    GyroAttitude::Instance().Init();
}

void CompassManager::Enable() {
    // The hook runs only on the change from off to on, and before the flag is set, so it still
    // sees the old state.
    if (!CompassState && hooks.clickCompass) hooks.clickCompass();
    CompassState = true;
}

void CompassManager::Disable() {
    if (CompassState) HandViewToTouch();
    CompassState = false;
}

glm::quat CompassManager::GetAttitude() {
    // Without a fresh reading the result is the identity rotation; glm's constructor takes w
    // first.
    if (!GyroAttitude::Instance().Update()) return glm::quat(1, 0, 0, 0);
    return GyroAttitude::result;
}

glm::quat CompassManager::GetGyroRotation() {
    return glm::quat(glm::radians(glm::vec3(90, 0, 0)));
}

std::optional<float> CompassManager::MagneticHeading() {
    if (!engine::device::Attitude()) return std::nullopt;
    return HeadingOf(GetAttitude());
}

std::optional<float> CompassManager::HeadingOf(glm::quat attitude) {
    // Scene axes: x east, y up, z north.
    const glm::vec3 f = attitude * glm::vec3(0, 0, 1);
    // A device pointing straight up or down has no heading.
    if (f.x * f.x + f.z * f.z < 1e-8f) return std::nullopt;
    const float h = glm::degrees(std::atan2(f.x, f.z));
    // East gives 90 and west -90, which becomes 270. A tiny negative angle plus 360 can round to
    // exactly 360; fmod turns that into 0, so the result stays below 360.
    return h < 0 ? std::fmod(h + 360.0f, 360.0f) : h;
}

float CompassManager::BlendFactor(float angleDegrees, float dt) {
    // Above 6 degrees the angle decides the speed, below it the fixed rate does. With dt 0.02, 30
    // degrees gives 0.2, while 3 degrees gives 0.04 instead of 0.02. The upper limit keeps a long
    // frame from overshooting the target.
    return std::clamp(std::max(angleDegrees * dt / 3.0f, 2.0f * dt), 0.0f, 1.0f);
}

void CompassManager::Update() {
    if (!CompassState || !engine::device::Attitude()) return;
    // Checked before the view is turned, so the slide takes over from the view as last shown.
    if (CheckTouchSlide()) return;
    engine::Transform* root = Global::GetCameraRoot();
    if (!root) return;
    const glm::quat q = GetAttitude();
    const glm::vec3 a = UnitOrZero(q * glm::vec3(0, 0, 1));
    const glm::vec3 b = UnitOrZero(root->forward());
    const float norms = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    // Measures only how far the viewing directions differ, so pure roll counts as 0 and is eased
    // at the slowest rate. The clamp keeps rounding from pushing acos out of its range.
    const float angle =
        norms < 1e-15f ? 0.0f : glm::degrees(std::acos(std::clamp(glm::dot(a, b) / norms, -1.0f, 1.0f)));
    root->SetLocalRotation(
        glm::slerp(root->localRotation(), q, BlendFactor(angle, engine::Time::deltaTime())));
}

bool CompassManager::CheckTouchSlide() {
    if (!IsValidTouchSlide()) return false;
    HandViewToTouch();
    Disable();
    if (hooks.setCompassPanelActive) hooks.setCompassPanelActive(false);
    return true;
}

bool CompassManager::IsValidTouchSlide() const {
    if (!DlgBG::Instance().IsPointerOverSky()) return false;
    // Exactly one finger counts, so a gesture with two fingers does not end compass mode.
    if (engine::Input::touchCount() == 1) {
        const engine::Touch t = engine::Input::GetTouch(0);
        if (t.phase == engine::TouchPhase::Moved && glm::length(t.deltaPosition) > kSlideThresholdPx)
            return true;
    }
    // The frame in which the button goes down is left out, as its pointer move may come from
    // before the press.
    if (engine::Input::GetMouseButton(1) && !engine::Input::GetMouseButtonDown(1)) {
        // The axes are a tenth of the pointer's move in pixels.
        const glm::vec2 d(engine::Input::GetAxis("Mouse X") * 10.0f,
                          engine::Input::GetAxis("Mouse Y") * 10.0f);
        if (glm::length(d) > kSlideThresholdPx) return true;
    }
    return false;
}

void CompassManager::WaitOpenCamera() {
    // The new number makes an older watchdog stale; it ends at its next check, so two do not go on
    // tending the camera.
    Watchdog(++watchdogRun_).Forget();
}

engine::Task<> CompassManager::Watchdog(int run) {
    watchdogRunning_ = true;
    struct Done {
        CompassManager& m;
        int run;
        ~Done() {
            // Runs on every way out of the task. A run that has been replaced must not clear the
            // flag, which by then belongs to the newer one.
            if (run == m.watchdogRun_) m.watchdogRunning_ = false;
        }
    } done{*this, run};
    auto current = [this, run] {
        return AppEntry::Alive() && run == watchdogRun_ && hooks.isCamOpen && hooks.isCamOpen();
    };
    while (current()) {
        if (camTexture && camTexture->isPlaying()) {
            co_await engine::NextFrame();
            continue;
        }
        if (!OpenCamera()) {
            engine::Log::Warning(
                "AR camera: {}; it is not asked for again until the AR screen is opened anew", cameraError_);
            if (hooks.cameraRefused) hooks.cameraRefused();
            // A refusal ends the run, so only another call of WaitOpenCamera tries again.
            co_return;
        }
        // Gives the camera half a second to begin playing; checked at once, it might be taken for
        // stopped and be opened again.
        co_await engine::Delay(0.5);
        co_await engine::NextFrame();
    }
}

void CompassManager::DropTexture() {
    if (!camTexture) return;
    camTexture->Stop();
    engine::Destroy(camTexture.get());
    camTexture.reset();
}

bool CompassManager::OpenCamera() {
    cameraError_.clear();
    try {
        std::string name;
        for (const auto& d : engine::WebCamTexture::devices())
            if (!d.isFrontFacing) {
                name = d.name;
                break;
            }
        // The old texture goes before a new one is made, so the manager holds at most one.
        DropTexture();
        if (name.empty()) {
            cameraError_ = "the device has no camera";
        } else {
            // The picture is asked for with the screen's sides swapped, as a phone's camera delivers it.
            auto* tex = engine::NewObject<engine::WebCamTexture>(name, engine::Screen::height(),
                                                                 engine::Screen::width());
            // Stored before Play so that the failure branch can release it through DropTexture.
            camTexture = tex;
            // Started before it is shown: a camera that does not start leaves nothing behind.
            if (!tex->Play()) cameraError_ = tex->error().empty() ? "the camera did not start" : tex->error();
        }
        if (!cameraError_.empty()) {
            DropTexture();
            CameraState = false;
            return false;
        }
        DlgBG::Instance().SetCamTex(true, camTexture.get());
        if (hooks.trySetLandscapeActive) hooks.trySetLandscapeActive(false);
        if (hooks.trySetAtmosphereActive) hooks.trySetAtmosphereActive(false);
        if (hooks.closeTimePanel) hooks.closeTimePanel();
        CameraState = true;
        return true;
    } catch (const std::exception& e) {
        cameraError_ = e.what();
    }
    // An exception may come after the texture has been put on screen, so the background lets go of
    // it before it is destroyed.
    DlgBG::Instance().SetCamTex(false, nullptr);
    DropTexture();
    CameraState = false;
    return false;
}

engine::WebCamTexture* CompassManager::AdjustImageSize(engine::ui::RectTransform* rt) {
    engine::WebCamTexture* cam = camTexture.get();
    if (!cam || !rt || cam->requestedHeight() <= 0) return cam;
    const float r = float(cam->requestedWidth()) / float(cam->requestedHeight());
    const float w = float(engine::Screen::width()), h = float(engine::Screen::height());
    // Both cases keep the sides at 1 to r. A 1080 x 1920 screen asks for 1920 x 1080, so r is
    // about 1.78, the first case applies and the size is 1920 x 3413.
    rt->SetSizeDelta(w / h < r ? glm::vec2(h, r * h) : glm::vec2(w / r, w));
    return cam;
}

glm::ivec2 CompassManager::SelectBestResolution(const engine::device::CameraInfo& device) {
    // Takes the first resolution listed without comparing it with the others.
    if (!device.availableResolutions.empty()) return device.availableResolutions.front();
    return {engine::Screen::width(), engine::Screen::height()};
}

// Undoes what OpenCamera switched, except that the time panel stays closed. The watchdog is not
// stopped here: if isCamOpen still returns true at its next check, it opens the camera again.
void CompassManager::CloseCamera() {
    DlgBG::Instance().SetCamTex(false, nullptr);
    DropTexture();
    if (hooks.trySetLandscapeActive) hooks.trySetLandscapeActive(true);
    if (hooks.trySetAtmosphereActive) hooks.trySetAtmosphereActive(true);
    CameraState = false;
}
