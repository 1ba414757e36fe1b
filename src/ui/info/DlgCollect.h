#pragma once

// The favourites list: the back key hides it when visible.

#include "ui/frame/DlgBase.h"

class DlgCollect : public DlgBase<DlgCollect> {
public:
    static constexpr const char* kClassName = "DlgCollect";
    Anchor anchor() const override { return Anchor::Full(); }
};
