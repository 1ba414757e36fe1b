#pragma once

namespace engine {

// Process-wide run settings the app may change while it runs.
class Application {
public:
    // Frames per second the player paces to; -1 (default) means the player's choice: 60 in a
    // window, as fast as possible headless. The --fps option overrides what the app asks.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    // 0: no vertical sync (the default); 1: wait for the display's refresh at each present.
    static int vSyncCount();
    static void SetVSyncCount(int count);
    // Ends the run after the current frame.
    static void Quit();
    static bool quitRequested();
    static bool isHeadless();

    // The player's calls.
    static void ResetForRun(bool headless);
};

}  // namespace engine
