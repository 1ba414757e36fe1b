/*
 * Connects the astronomy code to stored preferences and the sky's atmosphere, then steps the sky
 * clock each frame from a detached coroutine.
 */
#include "app/SystemManager.h"

#include "app/VorelEntry.h"
#include "app/base/Global.h"
#include "app/base/TimeManager.h"
#include "astro/UtilsAstro.h"
#include "engine/core/Prefs.h"
#include "sky/SkyAtmosphereManager.h"
#include "sky/SkyClock.h"
#include "ui/home/DlgTimePanel.h"

void SystemManager::Start() {
    AstroHooks hooks;
    hooks.LoadFloat = [](const std::string& key) -> std::optional<float> {
        // Lets the receiver tell a key that was never stored from a stored zero.
        if (!engine::Prefs::HasKey(key)) return std::nullopt;
        return engine::Prefs::GetFloat(key);
    };
    hooks.SaveFloat = [](const std::string& key, float value) { engine::Prefs::SetFloat(key, value); };
    hooks.PlaceChanged = [](float lat, float lon) { SkyAtmosphereManager::Instance().SetLatLon(lat, lon); };
    UtilsAstro::SetHooks(std::move(hooks));
    UtilsAstro::Init(Global::SphereRadius, Global::GetUtcNow());
    ObserverLoop().Forget();
    DlgTimePanel::Instance().curTime = Global::GetNow();
}

engine::Task<> SystemManager::ObserverLoop() {
    for (;;) {
        co_await engine::NextFrame();
        // Checked after each wait, so the loop ends without stepping once the entry object is
        // gone.
        if (!VorelEntry::Instance) co_return;
        const auto& panel = DlgTimePanel::Instance();
        // Stays empty unless the time panel has an offset set.
        std::optional<DateTime> travel;
        if (panel.StateOffsetTime) travel = TimeManager::Instance().GetOffsetData();
        SkyClock::Step(Global::GetUtcNow(), travel);
    }
}
