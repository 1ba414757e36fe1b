/*
 * Draws a sky object's height over one day as a repeating curve and ties a scrolling time scale to
 * the sky's time offset. Opening the chart samples the object's daily circle, derives its top,
 * bottom and present phase, builds the texture and then runs one scroll pass that places the scale
 * at the present moment. From then on a scroll event goes through OnScroll, which recycles cells,
 * moves the height marker and writes the new offset to UtilsAstro::_TimeOffset. The flags m_State,
 * m_initial and inScroll_ decide whether an event counts, whether it is the opening pass, and
 * whether it comes from inside another pass.
 */
#include "ui/info/UtilsSkyMap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/base/AppEntry.h"
#include "app/base/Global.h"
#include "astro/UtilsAstro.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "ui/info/DlgStarInfo.h"

namespace {

glm::vec3 Normalised(glm::vec3 v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : glm::vec3(0);
}

constexpr double kTwoPi = 2 * std::numbers::pi;

}  // namespace

// ---------------------------------------------------------------- pure pieces

UtilsSkyMap::Circle UtilsSkyMap::GetPointUpDown(glm::vec3 p1, glm::vec3 p2, glm::vec3 p3) {
    // The mean of the points is the circle's centre only because they are evenly spaced; other
    // spacings would shift the centre and spoil the radius.
    const glm::vec3 c = (p1 + p2 + p3) / 3.0f;
    const glm::vec3 n = Normalised(glm::cross(p1 - c, p2 - c));
    const float r = glm::length(c - p1);
    const glm::vec3 up(0, 1, 0);
    glm::vec3 e = Normalised(glm::cross(r * n, up));
    // This is the upward direction with its part along n removed, so w never points down.
    // Reversing the order of the points flips n and swaps west and east, but leaves top and bottom
    // alone.
    glm::vec3 w = Normalised(glm::cross(e, r * n));
    if (w == glm::vec3(0) && r > 1e-5f) {
        // The circle lies flat (an object on the horizon's axis: the zenith's circle): every
        // point is as high as the centre; any in-plane direction stands for top and bottom.
        w = Normalised(p1 - c);
        e = Normalised(glm::cross(w, n));
    }
    return {c + r * w, c - r * w, c - r * e, c + r * e, c, r * n};
}

double UtilsSkyMap::Phase(float y0, float topY, float bottomY) {
    const double span = double(topY) - double(bottomY);
    // Written as a negated comparison so that a span that is not a number also returns 0.
    if (!(std::abs(span) > 1e-4)) return 0;
    // Maps the height to the cosine of the phase: with top 80, bottom -40 and y0 20 it is 2 * 60 /
    // 120 - 1 = 0, a quarter turn from the top. acos cannot tell rising from setting; InitData
    // adds that as a sign.
    const double arg = std::clamp(2.0 * (double(y0) - bottomY) / span - 1.0, -1.0, 1.0);
    return std::acos(arg);
}

// For a circle from R down to -R, a is 0.9 and m is 0, so column 0 gives row 13 and column 256
// gives row 244. A higher mean raises the row, so larger rows mean greater height and the day's
// top lies mid-cell. The result can leave the texture: a = 0 with m = 1 gives row 256, one past
// the last.
int UtilsSkyMap::CurveRow(int column, float topY, float bottomY, float radius) {
    const double a = 0.9 * (double(topY) - bottomY) / (2 * radius);
    const double m = (double(topY) + bottomY) / 2 / radius;
    const double lo = (1 - a) * 128;
    const double hi = a * 256 + lo;
    const double v = (std::cos(kTwoPi * column / kTexWidth) + 1) / 2 * 256;
    const double inner = (v - 0) * ((hi - lo) / 256.0) + lo - 128 * m;
    return 256 - int(std::trunc(inner));
}

engine::Image UtilsSkyMap::CurveImage(float topY, float bottomY, float radius) {
    engine::Image img;
    img.width = kTexWidth;
    img.height = kTexHeight;
    img.rgba.assign(size_t(kTexWidth) * kTexHeight * 4, 0);
    const uint8_t grey = uint8_t(std::lround(0.7 * 255));
    for (int i = 0; i < kTexWidth; ++i) {
        const int c = CurveRow(i, topY, bottomY, radius);
        // The line is 15 rows thick, c - 7 to c + 7, cut at the texture's edges because CurveRow
        // may return a row outside them. One cosine period fills the width, so neighbouring cells
        // join without a step.
        for (int j = std::max(0, int(std::ceil(c - 7.5)));
             j <= std::min(kTexHeight - 1, int(std::floor(c + 7.5))); ++j) {
            uint8_t* p = img.Pixel(i, j);
            p[0] = p[1] = p[2] = p[3] = grey;
        }
    }
    return img;
}

// Dragging to the left goes forward in time: with width 500 and xOffset 0, a content position of
// -125 gives +6 hours. A width of 0 ends in the finite check.
TimeSpan UtilsSkyMap::OffsetForScroll(float contentX, float xOffset, float width) {
    const double h = (double(contentX) + xOffset) / width * 24.0;
    if (!std::isfinite(h)) return TimeSpan{};
    return TimeSpan::FromHours(-h);
}

// ---------------------------------------------------------------- the chart

void UtilsSkyMap::Init(engine::Transform* uiRoot) {
    if (!uiRoot) return;
    m_uiRoot = engine::Ref<engine::Transform>(uiRoot);
    InitUI();
    loop_ = StartUpdate();
    loop_.Forget();
}

// Each part of the prefab may be absent; its pointer or list then stays empty and the methods that
// use it skip their work.
void UtilsSkyMap::InitUI() {
    auto* tmpl = engine::Resources::Load<engine::GameObject>("UI/DlgStarInfo/SkyMap");
    if (!tmpl) {
        engine::Log::Warning("UI/DlgStarInfo/SkyMap missing: the information page shows no altitude chart");
        return;
    }
    engine::GameObject* go = engine::Instantiate(tmpl, m_uiRoot.get(), false);
    go->transform()->SetLocalPosition({0, -25, 0});
    m_skyMapRoot = engine::Ref<engine::Transform>(go->transform());
    if (auto* t = go->transform()->Find("ScrollRect")) {
        m_sr = engine::Ref<engine::ui::ScrollRect>(t->gameObject()->GetComponent<engine::ui::ScrollRect>());
        if (m_sr) m_sr->onValueChanged.Add([this](glm::vec2) { OnScroll(); });
    }
    if (auto* t = go->transform()->Find("Point"))
        m_point = engine::Ref<engine::ui::RectTransform>(engine::ui::RectOf(t));
    if (auto* t = go->transform()->Find("TimeLabel"))
        m_timeText = engine::Ref<engine::ui::Text>(t->gameObject()->GetComponent<engine::ui::Text>());
    if (auto* content = go->transform()->Find("ScrollRect/Content"))
        for (auto* text : content->gameObject()->GetComponentsInChildren<engine::ui::Text>(true))
            if (text->gameObject()->activeSelf()) m_textList.emplace_back(text);
}

// The order matters: the cells take the texture made just before, OnScroll does nothing until
// m_State is set, and the labels need the anchor time and position that the first scroll pass
// stores.
void UtilsSkyMap::ShowByRaDec(float ra, float dec) {
    if (!m_uiRoot) return;
    InitData(ra, dec);
    GenerateTex();
    RefreshUIState();
    m_State = true;
    m_uiRoot->gameObject()->SetActive(true);
    OnScroll();
    RefreshTextList();
}

void UtilsSkyMap::HidePanel() {
    if (!m_uiRoot) return;
    m_State = false;
    m_uiRoot->gameObject()->SetActive(false);
    UtilsAstro::_TimeOffset = TimeSpan{};
    Global::StarInfoMode = false;
}

void UtilsSkyMap::InitData(float ra, float dec) {
    UtilsAstro::_TimeOffset = TimeSpan{};
    m_initial = false;
    glm::vec3 p[3];
    for (int k = 0; k < 3; ++k) {
        // Samples 8 hours apart lie about 120 degrees apart on the daily circle, as GetPointUpDown
        // requires.
        const glm::vec2 altAz = UtilsAstro::RaDec2AltAz(ra, dec, TimeSpan::FromHours(8.0 * k));
        p[k] = UtilsAstro::AltAz2Position(altAz.x, altAz.y);
    }
    const Circle c = GetPointUpDown(p[0], p[1], p[2]);
    m_alt = {c.top.y, c.bottom.y};
    const float alt0 = UtilsAstro::RaDec2AltAz(ra, dec, TimeSpan{}).x;
    m_isUp = UtilsAstro::RaDec2AltAz(ra, dec, TimeSpan::FromMinutes(1)).x > alt0;
    const double phi = Phase(p[0].y, m_alt.x, m_alt.y);
    // Makes content position 0 stand for the object's top. An object rising through mid-height has
    // phase pi / 2, so the offset is -125 units and position 0 means 6 hours from now; a setting
    // one gets +125, 6 hours ago.
    m_xOffset = float((m_isUp ? -phi : phi) / kTwoPi * m_width);
}

void UtilsSkyMap::GenerateTex() {
    // Owned by the object store, so the one it replaces is freed and the last goes with the scene.
    auto* tex =
        engine::NewObject<engine::Texture2D>(CurveImage(m_alt.x, m_alt.y, Global::SphereRadius), false);
    if (m_tex) engine::DestroyImmediate(m_tex.get());
    m_tex = engine::Ref<engine::Texture2D>(tex);
}

void UtilsSkyMap::RefreshUIState() {
    // The list is rebuilt from left to right, since MoveOffset takes its front as the leftmost
    // cell and its back as the rightmost. This also brings back cells recycled while the previous
    // object was shown.
    m_ceilList.clear();
    if (!m_sr || !m_sr->content) return;
    m_sr->content->SetAnchoredPosition({0, 0});
    static constexpr float xs[] = {-1000, -500, 0, 500, 1000};
    for (int n = 1; n <= 5; ++n) {
        auto* cell = m_sr->content->transform()->Find("Ceil" + std::to_string(n));
        if (!cell) continue;
        if (auto* sin = cell->Find("Sin"))
            if (auto* raw = sin->gameObject()->GetComponent<engine::ui::RawImage>())
                raw->texture = engine::Ref<engine::Texture>(m_tex.get());
        auto* rt = engine::ui::RectOf(cell);
        rt->SetAnchoredPosition({xs[n - 1], 0});
        m_ceilList.emplace_back(rt);
    }
}

void UtilsSkyMap::OnScroll() {
    // Setting the content position can raise the scroll event again; inScroll_ stops such an event
    // from starting a second pass inside this one.
    if (!m_State || !m_sr || !m_sr->content || inScroll_) return;
    inScroll_ = true;
    const float x = m_sr->content->anchoredPosition().x;
    if (m_initial) MoveOffset();
    SetPoint(x);
    UpdateTime(x);
    inScroll_ = false;
    if (!m_initial) return;
}

// The cells' centres are compared in the scale's own units (content position plus the cell's
// position in it), so the recycling does not depend on the window's pixel size.
void UtilsSkyMap::MoveOffset() {
    if (m_ceilList.size() < 2) return;
    const float cx = m_sr->content->anchoredPosition().x;
    const float limit = 2.5f * m_width;
    bool moved = false;
    for (int guard = 0; guard < 8; ++guard) {
        auto first = m_ceilList.front(), last = m_ceilList.back();
        if (!first || !last) break;
        // With the content at -260 the cell at -1000 lies at -1260, beyond -1250, and moves by
        // five widths to 1500. The list is reordered along with it, and the guard limits one call
        // to eight moves.
        if (cx + first->anchoredPosition().x < -limit) {
            m_ceilList.erase(m_ceilList.begin());
            first->SetAnchoredPosition({first->anchoredPosition().x + 5.0f * m_width, 0});
            m_ceilList.push_back(first);
        } else if (cx + last->anchoredPosition().x > limit) {
            m_ceilList.pop_back();
            last->SetAnchoredPosition({last->anchoredPosition().x - 5.0f * m_width, 0});
            m_ceilList.insert(m_ceilList.begin(), last);
        } else {
            break;
        }
        moved = true;
    }
    if (moved) RefreshTextList();
}

void UtilsSkyMap::SetPoint(float x) {
    if (!m_point) return;
    // A quarter width turns the sine into a cosine: at x = 0 the marker stands at top / R * 90, at
    // half a width at bottom / R * 90. The cast drops fractions of a unit.
    const float quarter = float(int(x + m_width / 4));
    const float s = std::sin(quarter / m_width * float(kTwoPi));
    const float R = Global::SphereRadius;
    const float A = (m_alt.x - m_alt.y) / (2 * R) * 90;
    m_point->SetAnchoredPosition({0, A * s + (m_alt.x + m_alt.y) / (2 * R) * 90});
}

void UtilsSkyMap::UpdateTime(float x) {
    m_offsetTime = OffsetForScroll(x, m_xOffset, float(m_width));
    if (m_initial) {
        UtilsAstro::_TimeOffset = m_offsetTime;
    } else {
        // The first pass only finds where the present lies and leaves the sky's time alone. If
        // position 0 means +6 hours, x0 is 125, which cancels an m_xOffset of -125. The flag must
        // be set before the nested OnScroll, or that call would land here again.
        m_initial = true;
        const float x0 = float(std::fmod(m_offsetTime.TotalHours(), 24.0) * m_width / 24.0);
        m_sr->StopMovement();
        m_sr->content->SetAnchoredPosition({x0, 0});
        m_xOffset2 = x0;
        m_offsetTime2 = UtilsAstro::_Time;
        // Opened on purpose for one nested pass at the new position, then closed again because the
        // outer OnScroll is still running.
        inScroll_ = false;
        OnScroll();
        inScroll_ = true;
    }
    if (m_timeText) m_timeText->text = Global::UtcToLocal(CursorTime()).ToString("yyyy-MM-dd HH:mm:ss");
}

DateTime UtilsSkyMap::CursorTime() const {
    return UtilsAstro::_Time + m_offsetTime;
}

void UtilsSkyMap::RefreshTextList() {
    for (auto& text : m_textList) {
        if (!text) continue;
        auto* rt = text->rectTransform();
        float X = rt->anchoredPosition().x;
        if (auto* parent = engine::ui::RectOf(text->transform()->parent())) X += parent->anchoredPosition().x;
        // Labels count from the time and position stored at opening: with m_xOffset2 at 125, a
        // label at X = 0 shows 6 hours after it. X includes the cell's place, so recycled cells
        // need new texts.
        const DateTime t = m_offsetTime2 + TimeSpan::FromHours((m_xOffset2 + X) / m_width * 24.0);
        text->text = Global::UtcToLocal(t).ToString("HH:mm");
    }
}

engine::Task<> UtilsSkyMap::StartUpdate() {
    while (AppEntry::Alive()) {
        co_await engine::NextFrame(engine::Stage::BeforeUpdate);
        // Stops scroll events from steering the sky's time once the page is gone, even if
        // HidePanel was not called. The offset itself is left as it is.
        if (!DlgStarInfo::Instance().GetVisible()) m_State = false;
    }
}
