#pragma once

// The eyepiece simulator; start-up shows it.

#include "ui/frame/DlgBase.h"

class DlgRuler2 : public DlgBase<DlgRuler2> {
public:
    static constexpr const char* kClassName = "DlgRuler2";
};
