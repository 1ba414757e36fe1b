#pragma once
// Clipping of a subtree to a rectangle. Both clip drawing and raycasts of everything below them to their
// rectangle (its screen bounding box); Mask may hide its own graphic (showMaskGraphic = false).

#include "engine/core/Component.h"

namespace engine::ui {

class Mask : public Behaviour<Mask> {
public:
    bool showMaskGraphic = true;
};

class RectMask2D : public Behaviour<RectMask2D> {};

// Whether `go` clips its children (an enabled Mask or RectMask2D).
bool ClipsChildren(const engine::GameObject* go);

}  // namespace engine::ui
