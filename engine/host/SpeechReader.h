#pragma once
// Reads a text aloud sentence by sentence through the espeak-ng program, when installed.
// Each sentence is one child process started with an argument vector (never a shell), so
// nothing in the text can act as a command or an option. Pausing stops the child process
// and continuing resumes it.
#include <sys/types.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The sentences of `text` in order, each with its closing mark, trimmed; empty ones dropped.
// A sentence ends at "。！？；!?;", at a "." followed by a blank or the end, or at a line break.
std::vector<std::string> SplitSentences(std::string_view text);

// The argument vector that reads `sentence`: program, "-v", a Mandarin voice when the text
// holds Chinese characters (else English), "--", sentence.
std::vector<std::string> BuildSpeechArgv(std::string_view program, std::string_view sentence);

class SpeechReader {
public:
    // `onSentence` hears each sentence as its reading begins, and "" once the text is done.
    explicit SpeechReader(std::string program = "espeak-ng",
                          std::function<void(std::string)> onSentence = {});
    ~SpeechReader();
    SpeechReader(const SpeechReader&) = delete;
    SpeechReader& operator=(const SpeechReader&) = delete;

    // Whether the program can be found (on PATH, or as given when it holds a "/").
    bool Available() const;

    // Starts `text` from its beginning, ending whatever was being read.
    void Play(std::string_view text);
    void Pause();
    void Continue();
    // Ends the reading without a further report.
    void Stop();

    // Once per frame: notices a finished sentence and starts the next.
    void Update();

    bool Speaking() const { return child_ > 0 || !queue_.empty(); }
    bool Paused() const { return paused_; }

private:
    bool StartNext();
    void EndChild();

    std::string program_;
    std::function<void(std::string)> onSentence_;
    std::deque<std::string> queue_;
    pid_t child_ = -1;
    bool paused_ = false;
    mutable int available_ = -1;  // unknown until asked
};

}  // namespace engine
