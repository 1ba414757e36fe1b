#include "view/AutoPositionManager.h"

#include "app/base/AppEntry.h"
#include "astro/UtilsAstro.h"
#include "engine/core/Log.h"

void AutoPositionManager::Start() {
    SetData().Forget();
}

engine::Task<> AutoPositionManager::SetData() {
    co_await engine::WaitUntil([] { return AppEntry::PermissionSucceed || !AppEntry::Alive(); });
    if (!AppEntry::Alive()) co_return;
    const auto fix = locationFix ? locationFix() : std::nullopt;
    if (!fix) {
        engine::Log::Debug("No location fix: the stored place stays");
        co_return;
    }
    UtilsAstro::SetLatLon(fix->x, fix->y);
}
