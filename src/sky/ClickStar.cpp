#include "sky/ClickStar.h"

#include "sky/SkyLinks.h"

void ClickStar::Start() {
    if (SkyLinks::addSkyTapListener)
        SkyLinks::addSkyTapListener([this](engine::ui::PointerEventData& e) { OnClick(e); });
}

void ClickStar::OnClick(engine::ui::PointerEventData& eventData) {
    if (eventData.dragging) return;
    if (SkyLinks::closeSearchPanel) SkyLinks::closeSearchPanel();
    if (SkyLinks::FieldOfView() > 100) return;
    ++tapCount;
}
