#pragma once

#include "app/base/Singleton.h"

// Created and called by the start-up sequence; holds no settings of its own.
class ConfigSetting : public Singleton<ConfigSetting> {
public:
    void Settting() {}
};
