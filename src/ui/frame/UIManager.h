#pragma once

// The dialog manager: opens the start-up dialogs and steps the dialogs' per-frame routines.
// The dialogs live in the layers above it, so the app hands it the two lists at start-up
// (ClientMain::WireNeighbours); unset, there is nothing to open or step.

#include <functional>

#include "app/base/Singleton.h"

class UIManager : public Singleton<UIManager> {
public:
    // The pointer is over a UI control (written by UGUIHover).
    bool IsHoverUI = false;

    // Shows, in order, the version check, background, time panel, search, home screen, compass
    // panel, menu, eyepiece simulator and 3D view; loads the account page and the pop-up window
    // hidden.
    void Start() {
        if (startDialogs) startDialogs();
    }
    // Time panel, name labels, compass panel, background, information page, test panel.
    void Update() {
        if (updateDialogs) updateDialogs();
    }

    std::function<void()> startDialogs, updateDialogs;
};
