#pragma once

namespace engine {

// Size of the screen (the window's drawable area) in pixels; the player keeps it current.
// Before a window exists it reads the default window size.
class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height);  // the player's and harness's call
};

}  // namespace engine
