#pragma once

// The version check; start-up shows it first.

#include "ui/frame/DlgBase.h"

class DlgUpdate : public DlgBase<DlgUpdate> {
public:
    static constexpr const char* kClassName = "DlgUpdate";
};
