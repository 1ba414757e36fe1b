#pragma once

// The account page: what start-up needs of it (the system settings from the server).

#include <optional>
#include <string>
#include <vector>

#include "app/base/LoginURL.h"
#include "engine/task/Task.h"
#include "ui/frame/DlgBase.h"

class DlgVIP : public DlgBase<DlgVIP> {
public:
    static constexpr const char* kClassName = "DlgVIP";
    Anchor anchor() const override { return Anchor::Full(); }

    // Graphics-processor state: 0 until the settings arrive, 1 allowed, 2 in the block list.
    static inline int32_t gpuState = 0;
    // Weather profile index; the settings' arrival sets it to 1.
    static inline int weather = 0;
    static inline std::string aboutUsUrl;
    static inline std::string contactUrl, userAgreementUrl, privateAgreementUrl;
    // 1 hides the settings page's login row; 1 until the settings arrive.
    static inline int tempOpenLogin = 1;
    static inline std::optional<LoginURL::StarInfo> starInfo;
    // Version of the special-star data; 0 until the settings arrive.
    static inline int32_t starUpdateVersion = 0;
    // The server's settings have been applied in this run.
    static inline bool settingsApplied = false;

    // The account record of the last login, in memory only.
    std::optional<LoginURL::ShippingInfo> shippingInfo;
    int shippingStatus = 0;
    bool needShowGetStar = false;
    bool needExpressAddress = false;
    // Log-out: forgets the own star and the delivery record.
    void ClearAccount();

    // The system settings, as the server sent them.
    LoginURL::SystemData settings;

    // Takes the settings over later frames; nothing is checked of `code`.
    void SetData(const LoginURL::StarSystem& system);
    // Whether `gpuName` is one of the blocked names.
    static bool IsGpuBlocked(const std::string& gpuName, const std::vector<std::string>& shieldGpu);

private:
    engine::Task<> SetDataAsync(LoginURL::StarSystem system);
};
