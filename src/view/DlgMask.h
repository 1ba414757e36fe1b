#pragma once

// The red night-mode mask: a translucent red layer over the whole screen that keeps itself above
// every other dialog while it lives. The home screen shows and hides it.

#include "engine/task/Task.h"
#include "ui/frame/DlgBase.h"

class DlgMask : public DlgBase<DlgMask> {
public:
    static constexpr const char* kClassName = "DlgMask";
    void Init2() override;

private:
    engine::Task<> KeepOnTop();
    int run_ = 0;
};
