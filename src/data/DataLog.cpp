/*
 * Passes each message, with its level, to one replaceable sink that starts as stderr.
 */
#include "data/DataLog.h"

#include <cstdio>

namespace DataLog {
namespace {

void WriteStderr(Level level, const std::string& message) {
    const char* tag = level == Level::Error ? "error" : level == Level::Warning ? "warning" : "info";
    std::fprintf(stderr, "[data %s] %s\n", tag, message.c_str());
}

Sink& CurrentSink() {
    // A local static, so messages logged during static initialisation already find a sink.
    static Sink sink = WriteStderr;
    return sink;
}

void Emit(Level level, const std::string& message) {
    if (CurrentSink()) CurrentSink()(level, message);
}

}  // namespace

void SetSink(Sink sink) {
    // An empty sink restores stderr output, so passing one does not silence the log.
    CurrentSink() = sink ? std::move(sink) : Sink(WriteStderr);
}
void Info(const std::string& message) {
    Emit(Level::Info, message);
}
void Warning(const std::string& message) {
    Emit(Level::Warning, message);
}
void Error(const std::string& message) {
    Emit(Level::Error, message);
}

}  // namespace DataLog
