/*
 * Resets the element's rotation every frame, so a turning parent cannot tilt it for more than one
 * frame.
 */
#include "sky/UGUIBillboard.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

void UGUIBillboard::Start() {
    m_RectTransform = GetComponent<engine::ui::RectTransform>();
}

void UGUIBillboard::Update() {
    engine::Transform* t = transform();
    t->LookAt(t->position() + glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
}
