#pragma once
// The log. Messages keep their colour mark-up ("<color=red>..</color>", also "<b>", "<i>",
// "<size=..>") as text: captured lines and the stored message hold it unchanged; the console
// shows it plainly (tags removed) or, on a terminal, as terminal colour.
//
//   engine::Log::Debug("ReadyUpdate");
//   engine::Log::Warning("missing {}", path);         // fmt patterns when arguments follow
//   engine::Log::Error("<color=red>failed</color>");
//
// Tests capture lines:
//   engine::LogCapture cap;                            // while alive, lines are recorded
//   ... ; EXPECT_TRUE(cap.Contains("failed"));
//
// Write may be called from any thread; captures are for the main thread's tests.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Warning, Error };

class Log {
public:
    static void Write(LogLevel level, std::string_view message);

    static void Debug(std::string_view m) { Write(LogLevel::Debug, m); }
    static void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
    static void Error(std::string_view m) { Write(LogLevel::Error, m); }
    // Logs the error the first time this text is seen in the run; later calls are silent
    // (a missing resource asked for every frame says so once).
    static void ErrorOnce(std::string_view m);

    template <class... A>
    static void Debug(fmt::format_string<A...> f, A&&... a) requires(sizeof...(A) > 0) {
        Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... a) requires(sizeof...(A) > 0) {
        Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... a) requires(sizeof...(A) > 0) {
        Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
    }

    // The message without mark-up tags ("<color=red>x</color>" -> "x").
    static std::string StripMarkup(std::string_view message);
    // The message with colour tags turned into terminal colour sequences.
    static std::string MarkupToAnsi(std::string_view message);

    // Console output: Auto (colour when stderr is a terminal), Plain, Ansi, or None (silent).
    enum class Console { Auto, Plain, Ansi, None };
    static void SetConsole(Console mode);
    // Lower levels than this are not printed (they are still captured). Default Debug.
    static void SetConsoleLevel(LogLevel level);
};

struct LogLine {
    LogLevel level;
    std::string text;  // mark-up kept
};

// Records every line written while it exists (nested captures each record).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    int Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    friend class Log;
    std::vector<LogLine> lines_;
};

}  // namespace engine
