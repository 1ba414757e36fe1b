#include "net/DlgVIP.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/render/GraphicsDevice.h"
#include "sky/SkyAtmosphereManager.h"

bool DlgVIP::IsGpuBlocked(const std::string& gpuName, const std::vector<std::string>& shieldGpu) {
    return std::find(shieldGpu.begin(), shieldGpu.end(), gpuName) != shieldGpu.end();
}

void DlgVIP::SetData(const LoginURL::StarSystem& system) {
    SetDataAsync(system).Forget();
}

engine::Task<> DlgVIP::SetDataAsync(LoginURL::StarSystem system) {
    co_await engine::NextFrame();
    settings = system.data;
    aboutUsUrl = settings.aboutUsUrl;
    contactUrl = settings.contactUrl;
    userAgreementUrl = settings.userAgreementUrl;
    privateAgreementUrl = settings.privateAgreementUrl;
    tempOpenLogin = settings.openLogin;
    starUpdateVersion = settings.starUpdateVersion;
    settingsApplied = true;
    gpuState = IsGpuBlocked(engine::GraphicsDevice::Caps().renderer, settings.shieldGpu) ? 2 : 1;
    weather = 1;  // the answer's own weather number is not used
    SkyAtmosphereManager::Instance().SetWeather(weather);
    engine::Log::Debug(fmt::format("设置天气:{}", weather));
}

void DlgVIP::ClearAccount() {
    starInfo.reset();
    shippingInfo.reset();
    shippingStatus = 0;
    needShowGetStar = false;
    needExpressAddress = false;
}
