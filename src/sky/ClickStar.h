#pragma once

// Touch picking on the sky background. This build registers the tap handler and closes the
// search panel on each tap; the sky's own issue adds the pick itself.

#include "app/base/Singleton.h"
#include "engine/ui/EventSystem.h"

class ClickStar : public Singleton<ClickStar> {
public:
    void Start();
    void Update() {}
    void OnClick(engine::ui::PointerEventData& eventData);
    void Cancel() {}
    int tapCount = 0;
};
