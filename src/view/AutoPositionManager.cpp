#include "view/AutoPositionManager.h"

#include "app/DebugEx.h"
#include "app/VorelEntry.h"
#include "astro/UtilsAstro.h"

void AutoPositionManager::Start() {
    SetData().Forget();
}

engine::Task<> AutoPositionManager::SetData() {
    co_await engine::WaitUntil([] { return VorelEntry::PermissionSucceed || !VorelEntry::Instance; });
    if (!VorelEntry::Instance) co_return;
    const auto fix = locationFix ? locationFix() : std::nullopt;
    if (!fix) {
        LogInfo("No location fix: the stored place stays");
        co_return;
    }
    UtilsAstro::SetLatLon(fix->x, fix->y);
}
