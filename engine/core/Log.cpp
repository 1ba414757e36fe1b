/*
 * Delivers log messages: Write first appends the raw text to the living captures, then, if console
 * mode and level allow, prints it to stderr through an spdlog logger made on first use. For the
 * console, mark-up is either removed or turned into terminal colour sequences, both with the help
 * of ParseTag. One mutex guards the capture list and the set of texts ErrorOnce has seen.
 */
#include "engine/core/Log.h"

#include "engine/core/Event.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>

namespace engine {

namespace {
std::vector<LogCapture*>& Captures() {
    static auto* c = new std::vector<LogCapture*>();  // never destroyed, like the logger
    return *c;
}
Log::Console g_console = Log::Console::Auto;
LogLevel g_consoleLevel = LogLevel::Debug;

std::shared_ptr<spdlog::logger>& Logger() {
    // Never destroyed, so that destructors running at exit can still log.
    static auto* l = new std::shared_ptr<spdlog::logger>([] {
        auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
        auto lg = std::make_shared<spdlog::logger>("orvanta", sink);
        lg->set_pattern("[%H:%M:%S.%e] [%l] %v");
        // Lets everything through, because Write has already applied g_consoleLevel.
        lg->set_level(spdlog::level::trace);
        lg->flush_on(spdlog::level::warn);
        return lg;
    }());
    return *l;
}

// A mark-up tag at the start of `s`: its length, and for colour tags the colour text.
struct Tag {
    size_t length = 0;
    enum Kind { Color, EndColor, Bold, EndBold, Italic, EndItalic, Size, EndSize } kind;
    std::string_view value;
};

// Recognises a tag only at the very start of s: "<color=red>x" gives length 11 and value "red".
// Unknown tags and a '<' without a later '>' give nullopt, and callers then copy the '<' as text.
// value points into s, so it must not outlive it.
std::optional<Tag> ParseTag(std::string_view s) {
    auto close = s.find('>');
    if (s.empty() || s[0] != '<' || close == std::string_view::npos) return std::nullopt;
    std::string_view body = s.substr(1, close - 1);
    Tag t;
    t.length = close + 1;
    auto starts = [&](std::string_view p) { return body.substr(0, p.size()) == p; };
    if (starts("color=")) {
        t.kind = Tag::Color;
        t.value = body.substr(6);
        if (!t.value.empty() && (t.value.front() == '"' || t.value.front() == '\'')) t.value.remove_prefix(1);
        // Tested for empty again, since a value of one lone quote is used up by the line above.
        if (!t.value.empty() && (t.value.back() == '"' || t.value.back() == '\'')) t.value.remove_suffix(1);
    } else if (body == "/color")
        t.kind = Tag::EndColor;
    else if (body == "b")
        t.kind = Tag::Bold;
    else if (body == "/b")
        t.kind = Tag::EndBold;
    else if (body == "i")
        t.kind = Tag::Italic;
    else if (body == "/i")
        t.kind = Tag::EndItalic;
    else if (starts("size="))
        t.kind = Tag::Size;
    else if (body == "/size")
        t.kind = Tag::EndSize;
    else
        return std::nullopt;
    return t;
}

// Names must match exactly, in lower case. Hex colours use the first six digits and ignore what
// follows: "#FF8000FF" gives 255;128;0. Anything else gives an empty string, so the text keeps its
// current colour.
std::string AnsiColor(std::string_view c) {
    struct Named {
        std::string_view name;
        int r, g, b;
    };
    static const Named names[] = {
        {"red", 255, 0, 0},       {"green", 0, 128, 0},    {"blue", 0, 0, 255},     {"yellow", 255, 255, 0},
        {"white", 255, 255, 255}, {"black", 0, 0, 0},      {"cyan", 0, 255, 255},   {"magenta", 255, 0, 255},
        {"orange", 255, 165, 0},  {"grey", 128, 128, 128}, {"gray", 128, 128, 128}, {"lime", 0, 255, 0},
        {"purple", 128, 0, 128},  {"brown", 165, 42, 42},  {"aqua", 0, 255, 255},   {"silver", 192, 192, 192},
    };
    for (auto& n : names)
        if (n.name == c) return fmt::format("\x1b[38;2;{};{};{}m", n.r, n.g, n.b);
    if (c.size() >= 7 && c[0] == '#') {
        auto hex = [&](size_t i) {
            return static_cast<int>(std::strtol(std::string(c.substr(i, 2)).c_str(), nullptr, 16));
        };
        return fmt::format("\x1b[38;2;{};{};{}m", hex(1), hex(3), hex(5));
    }
    return {};
}

bool UseAnsi() {
    switch (g_console) {
        case Log::Console::Ansi:
            return true;
        case Log::Console::Auto:
            return isatty(STDERR_FILENO) != 0;
        default:
            return false;
    }
}
}  // namespace

std::string Log::StripMarkup(std::string_view m) {
    std::string out;
    out.reserve(m.size());
    // Only recognised tags are skipped: "<b>1</b> < 2" becomes "1 < 2".
    for (size_t i = 0; i < m.size();) {
        if (m[i] == '<')
            if (auto t = ParseTag(m.substr(i))) {
                i += t->length;
                continue;
            }
        out += m[i++];
    }
    return out;
}

std::string Log::MarkupToAnsi(std::string_view m) {
    std::string out;
    std::vector<std::string> colours;
    bool bold = false;
    // The reset sequence ends bold and colour together, so whatever is still open must be sent
    // again. In "<color=red>a<color=blue>b</color>c" the closing tag pops blue, resets and sends
    // red, so c is red.
    auto restore = [&] {
        out += "\x1b[0m";
        if (bold) out += "\x1b[1m";
        if (!colours.empty()) out += colours.back();
    };
    for (size_t i = 0; i < m.size();) {
        if (m[i] == '<')
            if (auto t = ParseTag(m.substr(i))) {
                i += t->length;
                switch (t->kind) {
                    case Tag::Color:
                        // Pushed even when empty, so that the matching end tag pops this entry and
                        // not an outer colour.
                        colours.push_back(AnsiColor(t->value));
                        out += colours.back();
                        break;
                    case Tag::EndColor:
                        if (!colours.empty()) colours.pop_back();
                        restore();
                        break;
                    case Tag::Bold:
                        bold = true;
                        out += "\x1b[1m";
                        break;
                    case Tag::EndBold:
                        bold = false;
                        restore();
                        break;
                    // Italic and size tags are dropped without output.
                    default:
                        break;
                }
                continue;
            }
        out += m[i++];
    }
    // Tags left open must not colour later terminal output.
    if (!colours.empty() || bold) out += "\x1b[0m";
    return out;
}

std::mutex& LogMutex() {
    static auto* m = new std::mutex();
    return *m;
}

void Log::Write(LogLevel level, std::string_view message) {
    std::lock_guard<std::mutex> lock(LogMutex());  // the one worker thread of the app may log too
    // Captures come before the console checks, so they also record lines that are not printed.
    for (LogCapture* c : Captures()) c->lines_.push_back({level, std::string(message)});
    if (g_console == Console::None || level < g_consoleLevel) return;
    std::string text = UseAnsi() ? MarkupToAnsi(message) : StripMarkup(message);
    auto lvl = level == LogLevel::Error     ? spdlog::level::err
               : level == LogLevel::Warning ? spdlog::level::warn
                                            : spdlog::level::info;
    // The text is passed as an argument, so braces in a message are not read as a format pattern.
    Logger()->log(lvl, "{}", text);
}

void Log::ErrorOnce(std::string_view message) {
    static auto* seen = new std::set<std::string, std::less<>>();
    {
        // Lookup and insert share one lock, so of two threads with the same text only one logs it.
        // The block ends before Write, which takes the same non-recursive mutex and would
        // otherwise deadlock.
        std::lock_guard<std::mutex> lock(LogMutex());
        if (seen->find(message) != seen->end()) return;
        seen->emplace(message);
    }
    Write(LogLevel::Error, message);
}

void Log::SetConsole(Console mode) {
    g_console = mode;
}
void Log::SetConsoleLevel(LogLevel level) {
    g_consoleLevel = level;
}

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(LogMutex());
    Captures().push_back(this);
}
LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(LogMutex());
    auto& c = Captures();
    // Removes by address, so captures may end in any order, and Write no longer reaches this one.
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}
bool LogCapture::Contains(std::string_view f) const {
    return Count(f) > 0;
}
// Counts matching lines, not occurrences: "a" in the single line "aa" counts once. An empty
// fragment matches every line.
int LogCapture::Count(std::string_view f) const {
    return static_cast<int>(std::count_if(
        lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text.find(f) != std::string::npos; }));
}
int LogCapture::Count(LogLevel level) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

// Defined here so that Event.h needs only the declaration and does not include the log.
void detail::LogEventHandlerError(std::string_view what) {
    Log::Error("Exception in event handler: {}", what);
}

}  // namespace engine
