#pragma once
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class RenderTexture;
class CommandBuffer;

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };  // Skybox clears like SolidColor

// Where a command buffer runs in a camera's frame.
enum class CameraEvent {
    BeforeForwardOpaque,  // after the clear
    AfterForwardOpaque,   // after queues up to 2500
    BeforeForwardAlpha,
    AfterForwardAlpha,  // after every queue above 2500
    AfterEverything
};

// A view into the scene. Conventions: the camera looks along its transform's +z (forward) with
// +y up, left-handed. Screen points are pixels of the camera's target with (0, 0) at the
// bottom-left corner and y up (the same as Input::mousePosition); their z is the distance in
// world units in front of the camera, measured along its forward axis (eye depth). Viewport
// points are the same with x and y in [0, 1].
class Camera : public Behaviour<Camera> {
public:
    Camera() = default;
    Camera(const Camera&) = default;  // a copy is listed when it is enabled
    ~Camera() override;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    float depth = 0.0f;             // cameras draw in ascending depth
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    glm::vec4 backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t cullingMask = 0xffffffffu;  // bit n draws objects of layer n
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};   // normalised viewport (x, y, width, height)
    Ref<RenderTexture> targetTexture;         // null: the screen

    // The first enabled camera whose object has the tag "MainCamera"; null when none.
    static Camera* main();
    // Enabled cameras in ascending depth (ties in order of enabling).
    static std::vector<Camera*> allCameras();

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    // Pixel rectangle of the viewport in the target (x, y, width, height).
    glm::ivec4 pixelRect() const;

    glm::mat4 worldToCameraMatrix() const;  // view matrix (no scale)
    glm::mat4 projectionMatrix() const;     // to GL clip space
    glm::mat4 cameraToWorldMatrix() const;

    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    // Ray from the near plane through the point (x, y pixels), direction unit length.
    Ray ScreenPointToRay(const glm::vec2& screen) const;
    Ray ScreenPointToRay(const glm::vec3& screen) const { return ScreenPointToRay(glm::vec2(screen)); }
    Ray ViewportPointToRay(const glm::vec2& viewport) const;

    // Draws the scene now into the target (the screen when none).
    void Render();

    void AddCommandBuffer(CameraEvent event, CommandBuffer* buffer);
    void RemoveCommandBuffer(CameraEvent event, CommandBuffer* buffer);
    void RemoveAllCommandBuffers();
    std::vector<CommandBuffer*> GetCommandBuffers(CameraEvent event) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderPipeline;
    struct Hook {
        CameraEvent event;
        Ref<CommandBuffer> buffer;
    };
    std::vector<Hook> hooks_;
    std::uint64_t enableOrder_ = 0;
};

}  // namespace engine
