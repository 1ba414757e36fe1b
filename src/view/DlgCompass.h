#pragma once

// The compass panel; start-up shows it, the frame loop steps it.

#include "ui/frame/DlgBase.h"

class DlgCompass : public DlgBase<DlgCompass> {
public:
    static constexpr const char* kClassName = "DlgCompass";
    void Update() {}
    // The panel's compass switch is on (the attitude mode was switched on here).
    bool m_compassState = false;
};
