#include "view/AutoPositionManager.h"

#include "app/base/AppEntry.h"
#include "app/base/DebugEx.h"
#include "astro/UtilsAstro.h"

void AutoPositionManager::Start() {
    SetData().Forget();
}

engine::Task<> AutoPositionManager::SetData() {
    co_await engine::WaitUntil([] { return AppEntry::PermissionSucceed || !AppEntry::Alive(); });
    if (!AppEntry::Alive()) co_return;
    const auto fix = locationFix ? locationFix() : std::nullopt;
    if (!fix) {
        LogInfo("No location fix: the stored place stays");
        co_return;
    }
    UtilsAstro::SetLatLon(fix->x, fix->y);
}
