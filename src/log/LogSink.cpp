/*
 * Sends each line to one process-wide sink, which starts as the stderr writer until Set replaces
 * it.
 */
#include "log/LogSink.h"

#include <cstdio>
#include <utility>

namespace LogSink {
namespace {

void WriteStderr(Level level, std::string_view line) {
    const char* tag = level == Level::Error ? "error" : level == Level::Warning ? "warning" : "info";
    // The precision bounds the output, since a string_view need not be null-terminated.
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(line.size()), line.data());
}

Sink& Current() {
    static auto* sink = new Sink(WriteStderr);  // never destroyed: destructors at exit may still log
    return *sink;
}

}  // namespace

void Set(Sink sink) {
    Current() = sink ? std::move(sink) : Sink(WriteStderr);
}

void Write(Level level, std::string_view line) {
    Current()(level, line);
}

}  // namespace LogSink
