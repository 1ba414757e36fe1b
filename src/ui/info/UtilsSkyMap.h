#pragma once

// The information page's altitude chart: the object's height over one day drawn once into a
// 512 x 256 texture, repeated along a horizontal time scale of five cells (one cell, 500 units,
// is 24 hours) that scrolls endlessly. The cursor in the middle marks the height at the time
// under it; dragging the scale moves the whole sky's time (UtilsAstro::_TimeOffset) until the
// page closes.

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "app/base/Singleton.h"
#include "astro/DateTime.h"
#include "engine/core/Object.h"
#include "engine/render/Image.h"
#include "engine/task/Task.h"

namespace engine {
class Transform;
class Texture2D;
namespace ui {
class RectTransform;
class ScrollRect;
class Text;
}  // namespace ui
}  // namespace engine

class UtilsSkyMap : public Singleton<UtilsSkyMap> {
public:
    static constexpr int kTexWidth = 512, kTexHeight = 256;

    void Init(engine::Transform* uiRoot);
    void ShowByRaDec(float ra, float dec);  // hours, degrees
    void HidePanel();
    void OnScroll();

    // --- pure pieces (sky frame, radius R = Global::SphereRadius) ---
    struct Circle {
        glm::vec3 top, bottom, west, east, centre, normal;
    };
    // The circle through three points 120 degrees apart: its highest and lowest points, the two
    // side points, the centre and r times the normal. A degenerate circle (all three points the
    // same, an object at a pole) gives top = bottom = the centre.
    static Circle GetPointUpDown(glm::vec3 p1, glm::vec3 p2, glm::vec3 p3);
    // The object's phase on its daily curve in radians, 0 at the top and pi at the bottom; 0
    // when the circle has no height (the cosine argument is clamped into [-1, 1]).
    static double Phase(float y0, float topY, float bottomY);
    // The curve's texture row of column i for the circle's heights (y = R sin h).
    static int CurveRow(int column, float topY, float bottomY, float radius);
    static engine::Image CurveImage(float topY, float bottomY, float radius);
    // The scale's time offset for a content position: -(x + xOffset) / width days; 0 when not a number.
    static TimeSpan OffsetForScroll(float contentX, float xOffset, float width);

    int m_width = 500;
    glm::vec2 m_alt{0, 0};  // (top y, bottom y)
    bool m_isUp = false;
    TimeSpan m_offsetTime{};
    bool m_State = false;
    bool m_initial = false;
    static inline float m_xOffset = 0;
    float m_xOffset2 = 0;
    DateTime m_offsetTime2{};
    engine::Ref<engine::Transform> m_uiRoot, m_skyMapRoot;
    engine::Ref<engine::ui::ScrollRect> m_sr;
    std::vector<engine::Ref<engine::ui::RectTransform>> m_ceilList;
    engine::Ref<engine::ui::RectTransform> m_point;
    engine::Ref<engine::ui::Text> m_timeText;
    std::vector<engine::Ref<engine::ui::Text>> m_textList;
    engine::Ref<engine::Texture2D> m_tex;

    // The time under the cursor, UTC.
    DateTime CursorTime() const;

private:
    friend class Singleton<UtilsSkyMap>;
    UtilsSkyMap() = default;
    void InitUI();
    void InitData(float ra, float dec);
    void GenerateTex();
    void RefreshUIState();
    void MoveOffset();
    void SetPoint(float x);
    void UpdateTime(float x);
    void RefreshTextList();
    engine::Task<> StartUpdate();
    engine::Task<> loop_;
    bool inScroll_ = false;
};
