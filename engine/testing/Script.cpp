/*
 * Reads a plain-text script of user actions and plays it against the program through App. Parsing
 * turns each line into a setting or a ScriptStep and gathers the first error of each bad line, so
 * one run can report several and the program is not started. Settings go into the player's options
 * before the App is made; the steps then run in order, stopping at the first failure. A LogCapture
 * opened before the App feeds the log checks. The result is an exit code: 0 passed, 1 a failed
 * start, step or screenshot, 2 a script with errors.
 */
#include "engine/testing/Script.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/player/DeviceClock.h"
#include "engine/player/Player.h"
#include "engine/render/Screen.h"
#include "engine/testing/App.h"

namespace engine::testing {
namespace {

bool IsBlank(char c) {
    // No '\n' here, as the text is already split into lines; '\r' counts, so files with CRLF line
    // ends read the same.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The next blank-separated word of `rest`, which loses it.
std::string_view NextWord(std::string_view& rest) {
    rest = Trim(rest);
    size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end])) ++end;
    std::string_view word = rest.substr(0, end);
    rest = Trim(rest.substr(end));
    return word;
}

std::optional<float> ParseFloat(std::string_view s) {
    float v = 0.0f;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole word must be used up, so '1.5x' fails. from_chars also accepts 'inf' and 'nan',
    // which are turned away here.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int> ParseInt(std::string_view s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Reads one line's words after the step's name; each failure becomes an error of that line.
class LineReader {
public:
    // The words are held as views and the error list as a reference, so the script text and the
    // list must outlive the reader.
    LineReader(std::string_view rest, std::string_view step, int line, std::vector<ScriptError>& errors)
        : rest_(rest), step_(step), line_(line), errors_(errors) {}

    bool failed() const { return failed_; }
    bool AtEnd() const { return rest_.empty(); }

    float Number(std::string_view what) {
        std::string_view w = Word(what);
        if (failed_) return 0.0f;
        if (auto v = ParseFloat(w)) return *v;
        return Fail(fmt::format("{}: '{}' is not a number", what, w)), 0.0f;
    }
    int Integer(std::string_view what, int lo, int hi) {
        std::string_view w = Word(what);
        if (failed_) return 0;
        auto v = ParseInt(w);
        if (!v) return Fail(fmt::format("{}: '{}' is not a whole number", what, w)), 0;
        // Both bounds are allowed values: 'size 10 20' gives 'size: width 10 is outside
        // 16..16384'.
        if (*v < lo || *v > hi) return Fail(fmt::format("{} {} is outside {}..{}", what, *v, lo, hi)), 0;
        return *v;
    }
    glm::vec2 Point(std::string_view what) {
        // A half-given point names its missing part: 'drag 10' reports 'drag: the start y is
        // missing', and the reads for the end point then do nothing.
        const float x = Number(fmt::format("{} x", what));
        const float y = Number(fmt::format("{} y", what));
        return {x, y};
    }
    std::string_view Word(std::string_view what) {
        if (failed_) return {};
        std::string_view w = NextWord(rest_);
        if (w.empty()) Fail(fmt::format("{} is missing", what));
        return w;
    }
    // Everything left on the line (words and blanks as written).
    std::string_view Rest(std::string_view what) {
        if (failed_) return {};
        std::string_view r = rest_;
        rest_ = {};
        if (r.empty()) Fail(fmt::format("{} is missing", what));
        return r;
    }
    void End() {
        if (!failed_ && !rest_.empty()) Fail(fmt::format("unexpected '{}' at the end", rest_));
    }
    void Fail(std::string message, bool namingTheStep = true) {
        // Only a line's first failure is kept. After it, reads return zero or empty values and add
        // no error, so ParseScript can read a step's values in a row and test failed() once.
        if (failed_) return;
        failed_ = true;
        errors_.push_back({line_, namingTheStep ? fmt::format("{}: {}", step_, message) : message});
    }

private:
    std::string_view rest_;
    std::string_view step_;
    int line_;
    std::vector<ScriptError>& errors_;
    bool failed_ = false;
};

// std::regex builds states for every repetition (nested ones multiply) and reads a count or a
// back-reference's number past 18 digits with a signed overflow: both are kept to what a log line
// can need.
constexpr double kMaxRepetitions = 100000;
constexpr size_t kMaxGroupDigits = 3;

// Estimates the size of the regex from its text, before std::regex sees it. The counts of all
// braces are multiplied, nested or not: '(a{100}){2000}' gives 200000, which is over the limit.
bool TooBigForRegex(std::string_view pattern) {
    double product = 1;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\') {
            size_t digits = 0;
            while (i + 1 + digits < pattern.size() && pattern[i + 1 + digits] >= '0' &&
                   pattern[i + 1 + digits] <= '9')
                ++digits;
            if (digits > kMaxGroupDigits) return true;
            // Skips what the backslash covers: all digits of a back-reference, otherwise one
            // character, so an escaped brace is not read as a count.
            i += std::max<size_t>(digits, 1);
            continue;
        }
        if (pattern[i] != '{') continue;
        double count = 0;
        for (size_t j = i + 1; j < pattern.size() && count <= kMaxRepetitions; ++j) {
            if (pattern[j] == ',') continue;  // the upper bound, when given, is the one that counts
            if (pattern[j] < '0' || pattern[j] > '9') break;
            // A digit right after the comma starts the count afresh: '{2,50}' goes 2, 5, 50, while
            // '{2,}' stays at 2.
            if (pattern[j - 1] == ',') count = 0;
            count = count * 10 + (pattern[j] - '0');
        }
        product *= std::max(count, 1.0);
        if (product > kMaxRepetitions) return true;
    }
    return false;
}

std::optional<std::regex> Compile(std::string_view pattern, LineReader& r) {
    if (TooBigForRegex(pattern)) {
        r.Fail(fmt::format("'{}' repeats more than {} times or names a group past {}", pattern,
                           kMaxRepetitions, 999));
        return std::nullopt;
    }
    try {
        return std::regex(pattern.begin(), pattern.end(), std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        r.Fail(fmt::format("'{}' is not a regular expression ({})", pattern, e.what()));
        return std::nullopt;
    }
}

// The most frames one step may ask for: at 60 fps a million frames are about 4.6 hours of program
// time.
constexpr int kMaxFrames = 1'000'000;

}  // namespace

ParsedScript ParseScript(std::string_view text, std::string name) {
    ParsedScript out;
    out.script.name = std::move(name);
    Script& s = out.script;
    int lineNo = 0;
    // Letting pos equal the size costs one extra empty line at most, which is skipped. In a text
    // of 'a', newline, 'b' the second line ends at 3, pos becomes 4 and the loop stops.
    for (size_t pos = 0; pos <= text.size();) {
        const size_t nl = std::min(text.find('\n', pos), text.size());
        const std::string_view line = Trim(text.substr(pos, nl - pos));
        pos = nl + 1;
        ++lineNo;
        // '#' starts a comment only as the first character of the trimmed line; later on it
        // belongs to an argument, such as a pattern or a text.
        if (line.empty() || line.front() == '#') continue;
        std::string_view rest = line;
        const std::string_view cmd = NextWord(rest);
        LineReader r(rest, cmd, lineNo, out.errors);
        ScriptStep st;
        st.line = lineNo;
        st.source = std::string(line);
        bool isStep = true;
        using K = ScriptStep::Kind;

        // Called before the value is read, so that a misplaced or repeated setting is what the
        // line's single error names.
        auto setting = [&](bool given) {
            isStep = false;
            if (!s.steps.empty())
                r.Fail("a setting must come before the first step");
            else if (given)
                r.Fail("given twice");
        };
        if (cmd == "clock") {
            setting(s.clock.has_value());
            std::string_view w = r.Word("the date-time");
            if (!r.failed()) {
                if (auto t = DeviceClock::ParseIso8601(w)) {
                    // Text and seconds are set together: RunScriptFile tests the seconds and then
                    // reads the text without a test of its own.
                    s.clock = std::string(w);
                    s.clockUnixSeconds = t;
                } else {
                    r.Fail(fmt::format("'{}' is not an ISO 8601 date-time", w));
                }
            }
        } else if (cmd == "size") {
            setting(s.size.has_value());
            const int w = r.Integer("width", 16, 16384);
            const int h = r.Integer("height", 16, 16384);
            if (!r.failed()) s.size = glm::ivec2(w, h);
        } else if (cmd == "fps") {
            setting(s.fps.has_value());
            const int f = r.Integer("frames per second", 1, 1000);
            if (!r.failed()) s.fps = f;
        } else if (cmd == "tap") {
            st.kind = K::Tap;
            st.from = r.Point("the point");
        } else if (cmd == "drag") {
            st.kind = K::Drag;
            st.from = r.Point("the start");
            st.to = r.Point("the end");
            st.frames = r.AtEnd() ? 10 : r.Integer("frames", 1, kMaxFrames);
        } else if (cmd == "wheel") {
            st.kind = K::Wheel;
            st.from = r.Point("the point");
            st.notches = r.Number("notches");
        } else if (cmd == "key") {
            st.kind = K::Key;
            const std::string w(r.Word("the key name"));
            if (!r.failed()) {
                const SDL_Keycode k = SDL_GetKeyFromName(w.c_str());
                if (k == SDLK_UNKNOWN) r.Fail(fmt::format("'{}' is not a key name", w));
                st.key = static_cast<KeyCode>(k);
            }
        } else if (cmd == "text") {
            st.kind = K::Text;
            st.text = r.Rest("the text");
        } else if (cmd == "wait") {
            st.kind = K::Wait;
            st.frames = r.Integer("frames", 0, kMaxFrames);
        } else if (cmd == "wait-log") {
            st.kind = K::WaitLog;
            // The frames come first because the pattern takes the rest of the line, blanks
            // included.
            st.frames = r.Integer("frames", 1, kMaxFrames);
            st.text = r.Rest("the pattern");
            if (!r.failed())
                if (auto re = Compile(st.text, r)) st.pattern = std::move(*re);
        } else if (cmd == "expect-log") {
            st.kind = K::ExpectLog;
            st.text = r.Rest("the pattern");
            if (!r.failed())
                if (auto re = Compile(st.text, r)) st.pattern = std::move(*re);
        } else if (cmd == "screenshot") {
            st.kind = K::Screenshot;
            st.text = r.Rest("the path");
        } else {
            r.Fail(fmt::format("unknown step '{}'", cmd), false);
        }
        // Runs for each kind of line, so surplus words are an error everywhere; after an earlier
        // failure it adds nothing.
        r.End();
        if (isStep && !r.failed()) s.steps.push_back(std::move(st));
    }
    return out;
}

ParsedScript LoadScript(const std::string& path) {
    const auto text = Paths::ReadFile(path);
    if (!text) {
        ParsedScript out;
        out.script.name = path;
        out.errors.push_back({0, "cannot be read"});
        return out;
    }
    return ParseScript(*text, path);
}

// Returns 0, or 1 at the first step that fails, after printing that step's line and source to
// stderr. The log must go on capturing while the app steps, as a wait-log step waits for lines to
// be added to it.
int RunScript(App& app, const Script& script, const LogCapture& log) {
    auto fail = [&](const ScriptStep& st, std::string_view message) {
        std::fprintf(stderr, "%s:%d: %s: %s\n", script.name.c_str(), st.line, st.source.c_str(),
                     std::string(message).c_str());
        return 1;
    };
    auto matches = [&](const ScriptStep& st, size_t i) {
        return std::regex_search(Log::StripMarkup(log.lines()[i].text), st.pattern);
    };
    size_t cursor = 0;  // wait-log looks at lines after the one its previous match found
    for (const ScriptStep& st : script.steps) {
        using K = ScriptStep::Kind;
        // What is logged and drawn stays readable after the program quit; input and frames do not.
        const bool needsFrames = st.kind != K::ExpectLog && st.kind != K::Screenshot;
        if (needsFrames && !app.player().running()) return fail(st, "the program has ended (it quit)");
        const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        // The edges count as inside, so x may equal the width. The flip below turns (100, 200) on
        // a 960 high screen into (100, 760), and App::ToWindow flips it back for SDL.
        auto inside = [&](glm::vec2 p) { return p.x >= 0 && p.y >= 0 && p.x <= w && p.y <= h; };
        // Script points are y down from the top; the harness takes y up from the bottom.
        auto toScreen = [&](glm::vec2 p) { return glm::vec2(p.x, h - p.y); };
        auto outside = [&](glm::vec2 p) {
            return fail(st, fmt::format("the point ({}, {}) is outside the {}x{} window", p.x, p.y,
                                        Screen::width(), Screen::height()));
        };
        switch (st.kind) {
            case K::Tap:
                if (!inside(st.from)) return outside(st.from);
                app.Click(toScreen(st.from));
                break;
            case K::Drag:
                if (!inside(st.from)) return outside(st.from);
                if (!inside(st.to)) return outside(st.to);
                // App steps two frames more than the moves, one after the press and one after the
                // release: 10 moves take 12 frames.
                app.Drag(toScreen(st.from), toScreen(st.to), st.frames);
                break;
            case K::Wheel:
                if (!inside(st.from)) return outside(st.from);
                // App::Wheel puts no position into its event, so the pointer is moved first; the
                // one Step then covers both events.
                app.MouseMove(toScreen(st.from));
                app.Wheel(st.notches);
                app.Step();
                break;
            case K::Key:
                app.PressKey(st.key);
                break;
            case K::Text:
                app.TypeText(st.text);
                app.Step();
                break;
            case K::Wait:
                app.Step(st.frames);
                break;
            case K::WaitLog: {
                bool found = false;
                // Lines already logged are looked at before the first frame and new ones after
                // each, so a limit of 3 means at most 3 frames and 4 looks.
                for (int frame = 0; !found; ++frame) {
                    // The increment still runs after a match, so cursor ends just past the matched
                    // line and a second identical wait-log needs another line. Lines passed over
                    // without a match are not looked at again by a later wait-log.
                    for (; cursor < log.lines().size() && !found; ++cursor) found = matches(st, cursor);
                    if (found || frame == st.frames) break;
                    app.Step();
                }
                if (!found)
                    return fail(st, fmt::format("no new log line matched within {} frames", st.frames));
                break;
            }
            case K::ExpectLog: {
                bool found = false;
                // Starts from the first captured line and leaves cursor alone, so it also finds
                // lines that a wait-log has passed.
                for (size_t i = 0; i < log.lines().size() && !found; ++i) found = matches(st, i);
                if (!found) return fail(st, "no log line matched");
                break;
            }
            case K::Screenshot:
                // No frame is stepped here, so the picture shows the state the previous step left.
                if (!app.SaveScreenshot(st.text)) return fail(st, "the screenshot was not written");
                break;
        }
    }
    return 0;
}

int RunScriptFile(const PlayerOptions& playerOptions, const AppHooks& hooks) {
    PlayerOptions options = playerOptions;
    const std::string& path = playerOptions.script;
    ParsedScript parsed = LoadScript(path);
    for (const ScriptError& e : parsed.errors) {
        if (e.line > 0)
            std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), e.line, e.message.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", path.c_str(), e.message.c_str());
    }
    if (!parsed.ok()) return 2;
    const Script& s = parsed.script;
    // The script's own settings win over the caller's options; the present time is used only when
    // neither gives a clock.
    if (s.clockUnixSeconds) {
        options.clock = *s.clock;
        options.clockUnixSeconds = s.clockUnixSeconds;
    } else if (!options.clockUnixSeconds) {
        // Still a fixed step per frame, from the present moment, so frames count as time.
        using namespace std::chrono;
        options.clockUnixSeconds =
            duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
    }
    if (s.size) {
        options.width = s.size->x;
        options.height = s.size->y;
    }
    if (s.fps) options.fps = *s.fps;

    LogCapture log;  // from before the start, so that start-up lines count
    // Declared after log, so it is destroyed first and the capture is still alive during shutdown.
    // This constructor runs headless whatever the options say.
    App app(options, hooks);
    if (!app.ok()) return 1;
    int code = RunScript(app, s, log);
    // Also taken after a failed step; a failure here turns a 0 into 1 but does not replace a code
    // already set.
    if (!options.screenshot.empty() && !app.SaveScreenshot(options.screenshot)) code = code ? code : 1;
    if (code == 0) std::fprintf(stderr, "%s: %zu steps passed\n", path.c_str(), s.steps.size());
    return code;
}

}  // namespace engine::testing
