/*
 * Checks that an address is http or https and passes it to the launcher if one is set, otherwise
 * to xdg-open through setsid. The check comes first, so a launcher sees only addresses that passed
 * it.
 */
#include "engine/host/SystemBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {

bool IsWebAddress(std::string_view url) {
    auto starts = [&](std::string_view p) {
        if (url.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c != p[i]) return false;
        }
        return true;
    };
    return starts("http://") || starts("https://");
}

bool OpenInSystemBrowser(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Warning("Not an http or https address: not opened in the browser");
        return false;
    }
    if (auto& launch = SystemBrowserLauncher()) return launch(url);
    // Named strings, because argv needs writable character pointers.
    std::string setsid = "setsid", fork = "-f", open = "xdg-open", address = url;
    char* argv[] = {setsid.data(), fork.data(), open.data(), address.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "setsid", nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("xdg-open cannot be started: the page is not opened in the browser");
        return false;
    }
    // Reaps setsid itself, which exits as soon as it has forked.
    int status = 0;
    (void)::waitpid(pid, &status, 0);
    return true;
}

}  // namespace engine
