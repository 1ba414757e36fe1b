#pragma once

// The settings page: the back key hides it when visible.

#include "ui/frame/DlgBase.h"

class DlgSetting : public DlgBase<DlgSetting> {
public:
    static constexpr const char* kClassName = "DlgSetting";
    Anchor anchor() const override { return Anchor::Full(); }
};
