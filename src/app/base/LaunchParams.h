#pragma once

// Launch parameters the host hands over with setParams, sent with every server request.
// The expected text is "app_channel=<c>&versioncode=<v>[&app_version=<a>]".

#include <string>
#include <string_view>

struct LaunchParams {
    static inline std::string app_channel;
    static inline std::string versioncode;
    static inline std::string app_version;
    static inline bool paramsReceived = false;

    // Two or three parts, each recognised only in its own place; anything else changes nothing.
    // The parameters count as received in every case.
    static void setParams(std::string_view msg);
    static void Reset();
};
