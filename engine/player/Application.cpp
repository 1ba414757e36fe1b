/*
 * Holds the run's settings in plain file-wide values, without a lock; Quit only raises a flag for
 * others to read.
 */
#include "engine/player/Application.h"

namespace engine {
namespace {
int g_targetFrameRate = -1;
bool g_quit = false;
bool g_headless = false;
int g_vsync = 0;
}  // namespace

int Application::targetFrameRate() {
    return g_targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    // 0 and negative rates are all stored as -1.
    g_targetFrameRate = fps <= 0 ? -1 : fps;
}
int Application::vSyncCount() {
    return g_vsync;
}
void Application::SetVSyncCount(int count) {
    g_vsync = count > 0 ? 1 : 0;
}
void Application::Quit() {
    g_quit = true;
}
bool Application::quitRequested() {
    return g_quit;
}
bool Application::isHeadless() {
    return g_headless;
}
void Application::ResetForRun(bool headless) {
    g_targetFrameRate = -1;
    // A quit asked for in an earlier run would otherwise still be set in the new one.
    g_quit = false;
    g_headless = headless;
    g_vsync = 0;
}

}  // namespace engine
