#pragma once

// The compass panel; start-up shows it, the frame loop steps it.

#include "ui/frame/DlgBase.h"

class DlgCompass : public DlgBase<DlgCompass> {
public:
    static constexpr const char* kClassName = "DlgCompass";
    void Update() {}
};
