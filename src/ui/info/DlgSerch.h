#pragma once

// The search dialog: what start-up and touch picking need of it.

#include "ui/frame/DlgBase.h"

class DlgSerch : public DlgBase<DlgSerch> {
public:
    static constexpr const char* kClassName = "DlgSerch";
    Anchor anchor() const override { return Anchor::Full(); }
    // Closes the search panel (every tap on the sky begins with it).
    void ClosePanel();
};
