#include "app/ClientMain.h"

#include "engine/core/Prefs.h"

std::string ClientMain::GetUID() {
    using engine::Prefs;
    if (Prefs::HasKey("uid")) return std::to_string(Prefs::GetInt("uid"));
    if (Prefs::HasKey("tempUid")) return std::to_string(Prefs::GetInt("tempUid"));
    return "0";
}
