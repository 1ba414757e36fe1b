#pragma once

// What the search, favourites and information screens need of their peers (the home screen,
// the account and web pages), wired by the app at start-up in ClientMain::WireNeighbours. An
// unset link means that neighbour is absent: the call is skipped, or the stated fallback stands in.

#include <functional>
#include <string>

struct InfoLinks {
    // Home screen: its time panel row, side menu, the time-travel editor.
    static inline std::function<void(bool)> timePanelActive;
    static inline std::function<void(bool)> menuVisible;
    static inline std::function<void()> closeTimeEditor;
    // Home screen: the constellation layer on, and the landscape (shown?, switch it off).
    static inline std::function<void()> openConstellation;
    static inline std::function<bool()> landscapeShown;
    static inline std::function<void()> toggleLandscape;
    // Home screen's audio panel: shown with a text (play button), shown playing, its text, play/pause state.
    static inline std::function<void(bool, const std::string&)> setAudioPanel;
    static inline std::function<void()> setAudioPanelTrue;
    static inline std::function<void(const std::string&)> setAudioText;
    static inline std::function<void(bool)> setAudioPlayOrPause;
    // Pop-up message with one button.
    static inline std::function<void(const std::string& text, const std::string& button)> showPop;
    // Account page: the encyclopedia address prefix, the encyclopedia entry, the settings page hidden.
    static inline std::function<std::string()> tagDetailUrl;
    static inline std::function<void()> openBaike;
    static inline std::function<void()> hideSettings;
    // Satellites have been loaded (their kind button is shown).
    static inline std::function<bool()> satellitesLoaded;
};
