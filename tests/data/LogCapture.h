#pragma once
// Collects the data layer's log lines for the duration of a test.
#include <string>
#include <vector>

#include "data/DataLog.h"

struct LogCapture {
    std::vector<std::string> lines;
    LogCapture() {
        DataLog::SetSink([this](DataLog::Level, const std::string& m) { lines.push_back(m); });
    }
    ~LogCapture() { DataLog::SetSink(nullptr); }
    bool Contains(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};
