#pragma once

// The observer's place from the location service, once the host has granted the permission.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/base/Singleton.h"
#include "engine/task/Task.h"

class AutoPositionManager : public Singleton<AutoPositionManager> {
public:
    // Waiting for the permission is the user's affair and has no end; after this long the log
    // says once why there is no fix yet.
    static constexpr double kPermissionNoticeSeconds = 30.0;

    // Starts the location set-up (engine/device's location service) without waiting for it.
    void Start();
    void GetAutoPosition() { Start(); }

    // A location fix has been applied (the side menu shows it as its automatic-position toggle).
    bool DataState = false;
    // A service that has the permission but does not run within this many seconds gives no fix.
    double serviceWaitSeconds = 30.0;
    // Why the last location set-up gave no fix (empty while waiting or after a fix).
    std::string noFixReason;

    // The side menu's position panel (the only screen of the observer's place), wired by the app.
    struct PanelHooks {
        std::function<void(bool)> setToggleState;
        std::function<void(const std::string& lon, const std::string& lat)> setPositionString;
        std::function<void(float lon, float lat)> setPointPosition;
    };
    PanelHooks panel;
    // The panel opened: its toggle, texts and point from the present state and place.
    void OnOpenPanel();
    void SetPositionString();

    // Degrees, minutes and seconds of the value as seven significant decimal digits give them
    // (116.38 is 116°22'48" E); E or N from 0 up, else W or S. Not finite: the empty text.
    static std::string GetLongitudeValue(float value);
    static std::string GetLatitudeValue(float value);
    // Whole degrees, minutes and seconds of |value| joined by "|".
    static std::string ChangeValue(float value);
    // ChangeValue's three parts.
    static std::vector<std::string> LgetValid(float value);
    // Degrees + minutes / 60 + seconds / 3600; none when a part is not a number.
    static std::optional<double> TimeToValue(const std::string& Degrees, const std::string& Minutes,
                                             const std::string& Seconds);

private:
    engine::Task<> SetData();
    void NoFix(std::string reason);
};
