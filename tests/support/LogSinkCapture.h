#pragma once
// Collects the lines of the layers below the engine (LogSink) for the duration of a test; the
// stderr default comes back after it. (Above the engine, engine::LogCapture does the same.)
#include <string>
#include <string_view>
#include <vector>

#include "log/LogSink.h"

struct LogSinkCapture {
    std::vector<std::string> lines;
    LogSinkCapture() {
        LogSink::Set([this](LogSink::Level, std::string_view line) { lines.emplace_back(line); });
    }
    ~LogSinkCapture() { LogSink::Set(nullptr); }
    LogSinkCapture(const LogSinkCapture&) = delete;
    LogSinkCapture& operator=(const LogSinkCapture&) = delete;
    bool Contains(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};
