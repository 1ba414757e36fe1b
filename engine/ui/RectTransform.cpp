/*
 * Keeps two descriptions of an element's position in step: the anchored position and the
 * transform's local position. Setters first call Sync, which absorbs a local position written from
 * outside, then change their fields and call Apply, which writes the local position back and walks
 * down through the child rectangles. The synced fields remember the parent, anchor reference and
 * local position of the last agreement, and Sync compares against them to tell what changed.
 */
#include "engine/ui/RectTransform.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/mat4x4.hpp>

#include <cmath>

namespace engine::ui {

RectTransform::RectTransform(const RectTransform& o)
    : Behaviour<RectTransform, Transform>(o),
      anchorMin_(o.anchorMin_),
      anchorMax_(o.anchorMax_),
      pivot_(o.pivot_),
      anchoredPosition_(o.anchoredPosition()),
      sizeDelta_(o.sizeDelta_),
      keepAnchored_(true) {}

Rect RectTransform::ParentRect(const Transform* t) {
    const Transform* p = t ? t->parent() : nullptr;
    if (auto* prt = RectOf(p)) return prt->rect();
    // Without a rectangular parent the anchors collapse onto the origin, and the element's size is
    // just its size delta.
    return {};
}

glm::vec2 RectTransform::AnchorReference() const {
    return AnchorReferenceIn(ParentRect(this));
}

glm::vec2 RectTransform::AnchorReferenceIn(const Rect& pr) const {
    const glm::vec2 aMin = pr.min() + anchorMin_ * pr.size();
    const glm::vec2 aMax = pr.min() + anchorMax_ * pr.size();
    return aMin + (aMax - aMin) * pivot_;
}

void RectTransform::Sync() const {
    const glm::vec2 local(localPosition());
    // A fresh copy trusts its anchored position, not its local one. The current local position is
    // only noted as a baseline, and the next Apply overwrites it.
    if (keepAnchored_) {
        keepAnchored_ = false;
        syncedParent_ = parent();
        syncedRef_ = AnchorReference();
        syncedLocal_ = local;
        synced_ = true;
    } else if (!synced_ || syncedParent_ != parent()) {
        // First use, or moved to another parent: the anchored position is what the local position means
        // there.
        syncedParent_ = parent();
        syncedRef_ = AnchorReference();
        anchoredPosition_ = local - syncedRef_;
        syncedLocal_ = local;
        synced_ = true;
    } else if (local != syncedLocal_) {
        // The remembered reference is used, not a new one, so a parent resized in the meantime is
        // not mistaken for a move. With reference 50, a local x changed from 60 to 80 turns
        // anchored 10 into 30.
        anchoredPosition_ = local - syncedRef_;
        syncedLocal_ = local;
    }
}

void RectTransform::Apply() {
    ApplyIn(ParentRect(this));
}

// The parent's rectangle handed down the walk: each element's is worked out once, not again
// for each element below it.
void RectTransform::ApplyIn(const Rect& parentRect) {
    // Sync must run before syncedRef_ is replaced, because it subtracts the old reference from a
    // local position written from outside.
    Sync();
    syncedRef_ = AnchorReferenceIn(parentRect);
    const glm::vec2 want = syncedRef_ + anchoredPosition_;
    const glm::vec3 cur = localPosition();
    if (cur.x != want.x || cur.y != want.y) SetLocalPosition({want.x, want.y, cur.z});
    // Recording the written position keeps the next Sync from taking it for an outside change.
    syncedLocal_ = want;
    const Rect mine = RectIn(parentRect);
    for (Transform* c : children())
        if (auto* rc = RectOf(c)) rc->ApplyIn(mine);
}

void RectTransform::RefreshLayout() {
    Apply();
}

void RectTransform::OnTransformChildrenChanged() {
    // A copy instantiated under this element has not been placed by its anchors yet.
    for (Transform* c : children())
        if (auto* rc = RectOf(c); rc && (rc->keepAnchored_ || !rc->synced_)) rc->RefreshLayout();
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    // Sync comes before the field changes, in this and the other setters, since a first sync
    // derives the anchored position from the current anchors and pivot.
    Sync();
    anchorMin_ = v;
    Apply();
}
void RectTransform::SetAnchorMax(glm::vec2 v) {
    Sync();
    anchorMax_ = v;
    Apply();
}
void RectTransform::SetPivot(glm::vec2 v) {
    // Changing the pivot moves the rectangle (as in the usual engine: the pivot point stays).
    Sync();
    pivot_ = v;
    Apply();
}
void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    Sync();
    anchoredPosition_ = v;
    Apply();
}
void RectTransform::SetSizeDelta(glm::vec2 v) {
    Sync();
    sizeDelta_ = v;
    Apply();
}

void RectTransform::SetLayout(glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pv, glm::vec2 pos, glm::vec2 delta) {
    Sync();
    anchorMin_ = aMin;
    anchorMax_ = aMax;
    pivot_ = pv;
    anchoredPosition_ = pos;
    sizeDelta_ = delta;
    Apply();
}

glm::vec2 RectTransform::offsetMin() const {
    return anchoredPosition() - sizeDelta_ * pivot_;
}
glm::vec2 RectTransform::offsetMax() const {
    return anchoredPosition() + sizeDelta_ * (glm::vec2(1) - pivot_);
}

void RectTransform::SetOffsetMin(glm::vec2 v) {
    const glm::vec2 offset = v - offsetMin();
    Sync();
    sizeDelta_ -= offset;
    // Moving the pivot by this share keeps the upper-right corner still. With anchored 10, delta
    // 100 and pivot 0.5 the offsets are -40 and 60; setting the minimum to -20 gives delta 80,
    // anchored 20 and a maximum still at 60.
    anchoredPosition_ += offset * (glm::vec2(1) - pivot_);
    Apply();
}

void RectTransform::SetOffsetMax(glm::vec2 v) {
    const glm::vec2 offset = v - offsetMax();
    Sync();
    sizeDelta_ += offset;
    // The mirror case, holding the lower-left corner: from the same start, a maximum of 80 gives
    // delta 120, anchored 20 and a minimum still at -40.
    anchoredPosition_ += offset * pivot_;
    Apply();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    const Rect pr = ParentRect(this);
    glm::vec2 d = sizeDelta_;
    // The anchors already supply part of the size: in a parent 300 wide with anchors 0 to 1, a
    // width of 250 needs a delta of -50.
    d[i] = size - pr.size()[i] * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(d);
}

Rect RectTransform::rect() const {
    return RectIn(ParentRect(this));
}

Rect RectTransform::RectIn(const Rect& pr) const {
    const glm::vec2 size = pr.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    const Rect r = rect();
    const glm::mat4& m = localToWorldMatrix();
    auto w = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0, 1)); };
    return {w(r.xMin(), r.yMin()), w(r.xMin(), r.yMax()), w(r.xMax(), r.yMax()), w(r.xMax(), r.yMin())};
}

Rect RectTransform::WorldRect() const {
    const auto c = GetWorldCorners();
    glm::vec2 mn(c[0]), mx(c[0]);
    // All four corners are needed, because under rotation any of them can be the extreme one.
    for (auto& p : c) {
        mn = glm::min(mn, glm::vec2(p));
        mx = glm::max(mx, glm::vec2(p));
    }
    return Rect::MinMax(mn, mx);
}

bool ScreenPointToLocalPointInRectangle(const RectTransform* rt, glm::vec2 screenPoint,
                                        glm::vec2& localPoint) {
    if (!rt) return false;
    // A ray straight into the screen (along +z) meets the element's plane.
    const glm::mat4& m = rt->localToWorldMatrix();
    const glm::vec3 origin(m[3]);
    // The matrix's third column is the element's local z axis in world space, which is the normal
    // of its plane.
    const glm::vec3 normal = glm::normalize(glm::vec3(m[2]));
    const glm::vec3 dir(0, 0, 1);
    const float denom = glm::dot(normal, dir);
    // Catches a plane parallel to the ray, and the non-finite normal that a zero scale along z
    // produces. localPoint is written only on success.
    if (std::fabs(denom) < 1e-6f || !std::isfinite(denom)) return false;
    const glm::vec3 from(screenPoint, 0);
    const float t = glm::dot(origin - from, normal) / denom;
    const glm::vec3 hit = from + dir * t;
    const glm::vec3 local = rt->InverseTransformPoint(hit);
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    localPoint = glm::vec2(local);
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform* rt, glm::vec2 screenPoint) {
    glm::vec2 p;
    if (!ScreenPointToLocalPointInRectangle(rt, screenPoint, p)) return false;
    const Rect r = rt->rect();
    // All four edges count as inside, unlike Rect::Contains, which leaves out the right and top
    // edges.
    return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

}  // namespace engine::ui
