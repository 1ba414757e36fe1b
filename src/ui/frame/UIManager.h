#pragma once

// The dialog manager: opens the start-up dialogs and steps the dialogs' per-frame routines.

#include "app/Singleton.h"

class UIManager : public Singleton<UIManager> {
public:
    // The pointer is over a UI control (written by UGUIHover).
    bool IsHoverUI = false;

    // Shows, in order, the version check, background, time panel, search, home screen, compass
    // panel, menu, eyepiece simulator and 3D view; loads the account page and the pop-up window
    // hidden.
    void Start();
    // Time panel, name labels, compass panel, background, information page, test panel.
    void Update();
};
