#pragma once

// The side menu: what the back key needs of it (its position panel).

#include "ui/frame/DlgBase.h"

class DlgMenu : public DlgBase<DlgMenu> {
public:
    static constexpr const char* kClassName = "DlgMenu";
    Anchor anchor() const override { return Anchor::Full(); }

    bool GetPositionActive() const;
    void ShowPosition(bool show);
};
