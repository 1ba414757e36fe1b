#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

// Keeps a UI element in the scene facing the world's forward (+z), upright, however its parents
// turn.
class UGUIBillboard : public engine::Behaviour<UGUIBillboard> {
public:
    engine::Ref<engine::ui::RectTransform> m_RectTransform;

    void Start() override;
    void Update() override;
};
