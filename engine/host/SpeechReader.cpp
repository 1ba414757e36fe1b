/*
 * Splits a text into sentences, queues them and reads them one child process at a time. Play fills
 * the queue and starts the first sentence; Update, called once per frame, notices that the child
 * has exited and starts the next. Pause and Continue signal the running child, and Stop empties
 * the queue and ends it. At most one child exists at a time, and child_ holds its process id, or
 * -1 when there is none.
 */
#include "engine/host/SpeechReader.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/core.h>

#include "engine/core/Log.h"

extern char** environ;

namespace engine {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

// Code points from the CJK radicals up to the end of the compatibility ideographs, and the
// full-width forms: enough to tell a Chinese text from a Latin one.
bool HasChinese(std::string_view text) {
    // Decodes UTF-8 by hand: the lead byte gives the length, and each following byte adds six
    // bits. E4 B8 AD becomes 0x4000 + 0xE00 + 0x2D = 0x4E2D, which is in the first range below. A
    // branch is taken only when the bytes it reads are there, so a cut-off character cannot read
    // past the end.
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t cp = c;
        size_t len = 1;
        if (c >= 0xF0 && i + 3 < text.size()) {
            cp = ((c & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) |
                 (text[i + 3] & 0x3Fu);
            len = 4;
        } else if (c >= 0xE0 && i + 2 < text.size()) {
            cp = ((c & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
            len = 3;
        } else if (c >= 0xC0 && i + 1 < text.size()) {
            cp = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
            len = 2;
        }
        if ((cp >= 0x2E80 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
            (cp >= 0x20000 && cp <= 0x3FFFF))
            return true;
        i += len;
    }
    return false;
}

bool FindProgram(const std::string& program) {
    if (program.empty()) return false;
    // A name with a slash is a path and is not searched for in PATH.
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        // An empty PATH entry stands for the current directory.
        const std::string candidate = fmt::format("{}/{}", dir.empty() ? "." : dir, program);
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return false;
}

}  // namespace

std::vector<std::string> SplitSentences(std::string_view text) {
    static constexpr std::string_view kMarks[] = {"。", "！", "？", "；", "!", "?", ";", "\n"};
    std::vector<std::string> out;
    size_t start = 0;
    // Cuts from the last end up to this one; a piece that is blank after trimming is dropped, but
    // start still moves on.
    auto emit = [&](size_t end) {
        if (std::string s = Trim(text.substr(start, end - start)); !s.empty()) out.push_back(std::move(s));
        start = end;
    };
    for (size_t i = 0; i < text.size();) {
        size_t markLen = 0;
        for (std::string_view m : kMarks)
            if (text.substr(i, m.size()) == m) {
                markLen = m.size();
                break;
            }
        // The blank after the dot keeps numbers whole: "Hi. Pi is 3.14!" gives "Hi." and "Pi is
        // 3.14!".
        if (!markLen && text[i] == '.' && (i + 1 == text.size() || IsBlank(text[i + 1]))) markLen = 1;
        if (markLen) {
            emit(i + markLen);
            i += markLen;
        } else {
            ++i;
        }
    }
    emit(text.size());
    return out;
}

std::vector<std::string> BuildSpeechArgv(std::string_view program, std::string_view sentence) {
    return {std::string(program), "-v", HasChinese(sentence) ? "cmn" : "en", "--", std::string(sentence)};
}

SpeechReader::SpeechReader(std::string program, std::function<void(std::string)> onSentence)
    : program_(std::move(program)), onSentence_(std::move(onSentence)) {}

SpeechReader::~SpeechReader() {
    EndChild();
}

bool SpeechReader::Available() const {
    // The search runs once per reader, so a program installed later is not noticed by this one.
    if (available_ < 0) available_ = FindProgram(program_) ? 1 : 0;
    return available_ == 1;
}

void SpeechReader::Play(std::string_view text) {
    Stop();
    if (!Available()) {
        Log::Debug("{} is not installed; the introduction is not read aloud", program_);
        return;
    }
    // A blank text queues nothing, and StartNext then reports "" at once.
    for (auto& s : SplitSentences(text)) queue_.push_back(std::move(s));
    StartNext();
}

void SpeechReader::Pause() {
    if (paused_ || !Speaking()) return;
    paused_ = true;
    if (child_ > 0) ::kill(child_, SIGSTOP);
}

void SpeechReader::Continue() {
    if (!paused_) return;
    paused_ = false;
    if (child_ > 0) ::kill(child_, SIGCONT);
}

void SpeechReader::Stop() {
    queue_.clear();
    paused_ = false;
    EndChild();
}

void SpeechReader::EndChild() {
    // This guard matters: kill with -1 or 0 would signal a whole set of processes instead of one
    // child.
    if (child_ <= 0) return;
    ::kill(child_, SIGTERM);
    ::kill(child_, SIGCONT);  // a stopped child only acts on the termination once resumed
    // Blocks until the child is gone, so that no zombie is left; a wait interrupted by a signal is
    // repeated.
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
}

bool SpeechReader::StartNext() {
    if (queue_.empty()) {
        if (onSentence_) onSentence_("");
        return false;
    }
    std::string sentence = std::move(queue_.front());
    queue_.pop_front();

    const std::vector<std::string> args = BuildSpeechArgv(program_, sentence);
    std::vector<char*> argv;
    // The pointers refer into args, which must stay alive and unchanged until the spawn returns.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets /dev/null for its standard streams, so it neither reads the app's input nor
    // writes to its terminal.
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = -1;
    const int err = ::posix_spawnp(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself. The rest of the queue is dropped, since Update
    // would not continue it without a child.
    if (err != 0) {
        Log::Warning("Cannot start {} to read the introduction: {}", program_, std::strerror(err));
        queue_.clear();
        if (onSentence_) onSentence_("");
        return false;
    }
    // Set before the report, so that a callback that pauses or stops the reader finds the new
    // child.
    child_ = pid;
    if (onSentence_) onSentence_(std::move(sentence));
    return true;
}

void SpeechReader::Update() {
    if (child_ <= 0 || paused_) return;
    int status = 0;
    const pid_t r = ::waitpid(child_, &status, WNOHANG);
    // Zero means the child is still running.
    if (r == 0) return;
    // The child is reaped or cannot be waited for, so its id must not be signalled again.
    child_ = -1;
    // After a failed sentence the others are dropped; StartNext then finds an empty queue and
    // reports "" as at a normal end.
    if (r > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        Log::Warning("{} could not read the introduction aloud (status {})", program_,
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        queue_.clear();
    }
    StartNext();
}

}  // namespace engine
