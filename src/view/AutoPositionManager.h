#pragma once

// The observer's place from the location service, once the host has granted the permission.

#include <functional>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "app/base/Singleton.h"
#include "engine/task/Task.h"

class AutoPositionManager : public Singleton<AutoPositionManager> {
public:
    // Starts the location set-up without waiting for it.
    void Start();
    // The location service's fix (latitude, longitude in degrees); none on a desktop without one.
    std::function<std::optional<glm::vec2>()> locationFix;

    // A location fix has been applied (the side menu shows it as its automatic-position toggle).
    bool DataState = false;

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
    // (116.38 is 116°22'48" E); E or N above 0, else W or S.
    static std::string GetLongitudeValue(float value);
    static std::string GetLatitudeValue(float value);
    // Whole degrees, minutes and seconds of |value| joined by "|".
    static std::string ChangeValue(float value);

private:
    engine::Task<> SetData();
};
