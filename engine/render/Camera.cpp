/*
 * Keeps the list of enabled cameras and the screen size, and converts points between world,
 * viewport and screen. Screen conversions go by way of viewport coordinates, and all of them rest
 * on pixelRect for the target's size and shape. A camera enters the list in OnEnable and leaves it
 * in OnDisable; main and allCameras read only that list. The matrices are computed afresh on each
 * call, so changes to the transform or the lens take effect at once.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {
// Holds plain pointers, so a camera must take itself out before it dies. Being a local static, the
// list is built on first use.
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> cams;
    return cams;
}
std::uint64_t g_enableCounter = 0;

int g_screenWidth = 540;
int g_screenHeight = 960;
}  // namespace

int Screen::width() {
    return g_screenWidth;
}
int Screen::height() {
    return g_screenHeight;
}
void Screen::SetSize(int w, int h) {
    // At least one pixel each way, so a window reported as 0 by 0 cannot lead to a division by
    // zero in aspect.
    g_screenWidth = std::max(w, 1);
    g_screenHeight = std::max(h, 1);
}

Camera::~Camera() {
    OnDisable();
}

void Camera::OnEnable() {
    auto& cams = Enabled();
    // Enabling twice neither lists the camera again nor changes its place. Disabling and enabling
    // again gives it a new, higher number, behind the others.
    if (std::find(cams.begin(), cams.end(), this) != cams.end()) return;
    enableOrder_ = ++g_enableCounter;
    cams.push_back(this);
}

void Camera::OnDisable() {
    auto& cams = Enabled();
    cams.erase(std::remove(cams.begin(), cams.end(), this), cams.end());
}

Camera* Camera::main() {
    Camera* best = nullptr;
    // The lowest enabling number wins among the tagged cameras; depth plays no part.
    for (Camera* c : Enabled())
        if (c->gameObject() && c->gameObject()->CompareTag("MainCamera") &&
            (!best || c->enableOrder_ < best->enableOrder_))
            best = c;
    return best;
}

std::vector<Camera*> Camera::allCameras() {
    // Sorts a copy, so the caller may enable or disable cameras while walking the result.
    std::vector<Camera*> cams = Enabled();
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->enableOrder_ < b->enableOrder_;
    });
    return cams;
}

glm::ivec4 Camera::pixelRect() const {
    const RenderTexture* t = targetTexture.get();
    const int tw = t ? t->width() : Screen::width();
    const int th = t ? t->height() : Screen::height();
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
    // Edges are rounded, not sizes, so neighbouring views meet exactly. On 541 pixels, the halves
    // split at 270.5, rounded to 271: the left is 271 wide and the right 270. Rounding each width
    // would give 271 twice and overlap.
    const int px = static_cast<int>(std::lround(x0 * tw)), py = static_cast<int>(std::lround(y0 * th));
    const int pw = static_cast<int>(std::lround(x1 * tw)) - px,
              ph = static_cast<int>(std::lround(y1 * th)) - py;
    return {px, py, std::max(pw, 1), std::max(ph, 1)};
}

int Camera::pixelWidth() const {
    return pixelRect().z;
}
int Camera::pixelHeight() const {
    return pixelRect().w;
}
float Camera::aspect() const {
    const glm::ivec4 r = pixelRect();
    return static_cast<float>(r.z) / static_cast<float>(r.w);
}

glm::mat4 Camera::cameraToWorldMatrix() const {
    const Transform* t = transform();
    // Built from rotation and position alone, so a scaled object does not stretch the view.
    glm::mat4 m = glm::mat4_cast(t->rotation());
    m[3] = glm::vec4(t->position(), 1.0f);
    return m;
}

glm::mat4 Camera::worldToCameraMatrix() const {
    return glm::inverse(cameraToWorldMatrix());
}

glm::mat4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic) {
        // With a size of 5 on a 540 by 960 target the aspect is 0.5625, so the view spans 5 units
        // up and down and 2.8125 to each side.
        const float h = orthographicSize, w = orthographicSize * a;
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 eye = worldToCameraMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = projectionMatrix() * eye;
    // In perspective clip.w equals the eye depth, so it is 0 in the camera's own plane, where no
    // projection exists; the view's centre stands in. Points behind the camera have a negative z
    // and mirrored x and y, so callers should check z.
    if (clip.w == 0.0f) return {0.5f, 0.5f, eye.z};
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, eye.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const {
    const glm::vec2 ndc(v.x * 2.0f - 1.0f, v.y * 2.0f - 1.0f);
    glm::vec3 eye;
    if (orthographic) {
        eye = {ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, v.z};
    } else {
        // Half the view's height at depth 1. With 60 degrees that is about 0.577, so the top edge
        // (y = 1) at depth 10 lies 5.77 units above the axis.
        const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
        eye = {ndc.x * t * aspect() * v.z, ndc.y * t * v.z, v.z};
    }
    return glm::vec3(cameraToWorldMatrix() * glm::vec4(eye, 1.0f));
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
    const glm::ivec4 r = pixelRect();
    // Subtracting the corner makes the result relative to this camera's view: with a rectangle
    // starting at y 480 and 480 high, y 720 gives 0.5.
    return {(s.x - r.x) / static_cast<float>(r.z), (s.y - r.y) / static_cast<float>(r.w), s.z};
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const {
    const glm::ivec4 r = pixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec2& v) const {
    Ray ray;
    ray.origin = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    if (orthographic) {
        ray.direction = transform()->forward();
    } else {
        // The origin lies on the near plane, so in perspective nearClipPlane must not be 0: origin
        // and camera position would coincide and leave no direction to normalise.
        ray.direction = glm::normalize(ray.origin - transform()->position());
    }
    return ray;
}

Ray Camera::ScreenPointToRay(const glm::vec2& s) const {
    const glm::vec3 v = ScreenToViewportPoint({s.x, s.y, 0.0f});
    return ViewportPointToRay({v.x, v.y});
}

void Camera::Render() {
    RenderPipeline::RenderCamera(*this);
}

void Camera::AddCommandBuffer(CameraEvent event, CommandBuffer* buffer) {
    // A null buffer is ignored. Adding one twice keeps two entries, which RemoveCommandBuffer
    // takes out together for that event.
    if (buffer) hooks_.push_back({event, Ref<CommandBuffer>(buffer)});
}

void Camera::RemoveCommandBuffer(CameraEvent event, CommandBuffer* buffer) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(),
                                [&](const Hook& h) { return h.event == event && h.buffer.get() == buffer; }),
                 hooks_.end());
}

void Camera::RemoveAllCommandBuffers() {
    hooks_.clear();
}

std::vector<CommandBuffer*> Camera::GetCommandBuffers(CameraEvent event) const {
    std::vector<CommandBuffer*> out;
    // The result keeps the order in which the buffers were added.
    for (const auto& h : hooks_)
        if (h.event == event && h.buffer) out.push_back(h.buffer.get());
    return out;
}

}  // namespace engine
