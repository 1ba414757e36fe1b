#pragma once

// The developer test panel: the host's getFocus text on its first button.

#include <string>

#include "ui/frame/DlgBase.h"

class DlgTest : public DlgBase<DlgTest> {
public:
    static constexpr const char* kClassName = "DlgTest";
    Anchor anchor() const override { return Anchor::Full(); }
    void Update() {}
    void SetClickButtonTips(const std::string& tips);
    std::string clickButtonTips;
};
