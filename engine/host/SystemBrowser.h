#pragma once
// Opening a web address outside the app, in the desktop's browser: `xdg-open` with the address
// as its one argument (an argument vector, never a shell), through `setsid -f`, which returns at
// once, so nothing is left to reap and the frame does not wait for the browser. Only http and
// https addresses are opened.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Whether `url` starts with "http://" or "https://" (the scheme in any letter case) and has more.
bool IsWebAddress(std::string_view url);

// False, with a log line, when the address is not http(s) or xdg-open cannot be started.
bool OpenInSystemBrowser(const std::string& url);

// What OpenInSystemBrowser starts; tests put a recorder here (empty: xdg-open).
inline std::function<bool(const std::string& url)>& SystemBrowserLauncher() {
    static std::function<bool(const std::string&)> launcher;
    return launcher;
}

}  // namespace engine
