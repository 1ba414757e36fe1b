#pragma once

#include "app/base/Singleton.h"
#include "engine/task/Task.h"

// Starts the observer frame and steps it once per frame while the entry object lives.
class SystemManager : public Singleton<SystemManager> {
public:
    void Start();

private:
    engine::Task<> ObserverLoop();
};
