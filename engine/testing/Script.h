#pragma once
// Scripted runs of the whole program: a plain text file of steps run headless on the harness.
// One step a line; '#' starts a comment; blank lines are skipped. Points are screen pixels with
// (0, 0) at the top-left, as in a screenshot.
//
//   clock 2025-01-01T20:00:00Z      settings: before the first step
//   size 540 960
//   fps 60
//   wait-log 600 Start finished     frames at most, then a regex searched in each new log line
//   tap 270 480
//   drag 100 500 400 500 10         from, to, frames of movement [10]
//   wheel 270 480 -2                at a point, notches (> 0 forward)
//   key Escape                      SDL key name
//   text Orion                      the rest of the line
//   wait 30
//   screenshot sky.png
//   expect-log ^ReadyUpdate$        a line logged since the run began
//
//   orvanta --script steps.txt      exits 0 when every step passed, 1 at the first failed
//                                   expectation, 2 when the script cannot be read
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/Input.h"

namespace engine {
struct AppHooks;
struct PlayerOptions;
class LogCapture;
}  // namespace engine

namespace engine::testing {

class App;

struct ScriptStep {
    enum class Kind { Tap, Drag, Wheel, Key, Text, Wait, WaitLog, ExpectLog, Screenshot };
    Kind kind = Kind::Wait;
    int line = 0;        // 1-based line of the script
    std::string source;  // the line as written, for messages
    glm::vec2 from{0.0f}, to{0.0f};
    float notches = 0.0f;
    int frames = 0;
    KeyCode key = KeyCode::None;
    std::string text;  // typed text, screenshot path or the pattern as written
    std::regex pattern;
};

struct Script {
    std::string name;  // for messages, usually the file's path
    std::optional<std::string> clock;
    std::optional<double> clockUnixSeconds;
    std::optional<glm::ivec2> size;
    std::optional<int> fps;
    std::vector<ScriptStep> steps;
};

struct ScriptError {
    int line = 0;  // 0: the file as a whole
    std::string message;
};

// Every malformed line is reported; `script.steps` holds the well-formed ones.
struct ParsedScript {
    Script script;
    std::vector<ScriptError> errors;
    bool ok() const { return errors.empty(); }
};

ParsedScript ParseScript(std::string_view text, std::string name = "script");
ParsedScript LoadScript(const std::string& path);

// Runs the steps on a started App. `log` must have been capturing since before the App started,
// so that start-up lines count. Returns 0, or 1 at the first failing step (reported on stderr
// with the script's line).
int RunScript(App& app, const Script& script, const LogCapture& log);

// The player's --script (RunPlayer's ScriptRunner): reads the file `options.script`, applies its
// settings over the options, runs the program headless in a harness App and writes the
// --screenshot at the end. Returns the exit code.
int RunScriptFile(const PlayerOptions& options, const AppHooks& hooks);

}  // namespace engine::testing
