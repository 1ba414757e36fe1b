#pragma once

// The sky background: taps on the sky, the black cover of start-up and the location tip.

#include <functional>
#include <vector>

#include "engine/ui/EventSystem.h"
#include "ui/frame/DlgBase.h"

class DlgBG : public DlgBase<DlgBG> {
public:
    static constexpr const char* kClassName = "DlgBG";
    Anchor anchor() const override { return Anchor::Full(); }
    void Init() override;
    // Behind every other dialog: it takes only the taps that no control above it takes.
    void Init2() override;

    void Update() {}
    using ClickHandler = std::function<void(engine::ui::PointerEventData&)>;
    // `handler` is called with each tap on the sky background, after those added before it. An
    // `owner` (a dialog) holds one listener: adding again, as a reloaded dialog does, replaces it.
    // Listeners stay through a reload of the background.
    void AddClickEventListener(ClickHandler handler, const void* owner = nullptr);
    size_t ClickListenerCount() const { return listeners_.size(); }
    void SetShowPermission2();
    // The tip drawn over the other controls of the canvas.
    void SetPermissionAsLast();
    // The end of start-up: only marks the sky as ready (Global::LoadReady).
    void HideBlackBg();
    // The pointer is over the sky background, not over a control of another dialog.
    bool IsPointerOverSky(int pointerId = 0) const;
    void SetHidePermission();
    void SetShowPermission1();

private:
    void OnClick(engine::ui::PointerEventData& eventData);
    struct Listener {
        const void* owner;
        ClickHandler handler;
    };
    std::vector<Listener> listeners_;
};
