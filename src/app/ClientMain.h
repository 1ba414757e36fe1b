#pragma once
#include <string>
#include "app/Singleton.h"
class ClientMain : public Singleton<ClientMain> {
public:
    static inline int bindState = 0;
    static std::string GetUID();
};
