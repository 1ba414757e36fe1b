#include "engine/render/TextureStreamer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

namespace engine {

struct TextureStreamerAccess {
    static void Accept(Texture2D& t, std::optional<PixelBuffer> pixels) {
        t.AcceptDecoded(std::move(pixels));
    }
    static void Release(Texture2D& t) { t.ReleaseGpu(); }
    static void SetLastUsed(Texture2D& t, double when) { t.lastUsed_ = when; }
    static void StopLoading(Texture2D& t) { t.loading_ = false; }
};

namespace {

// Decoded bytes made into textures per frame: a burst of pictures coming into view spreads over
// a few frames instead of stalling one.
constexpr size_t kUploadBytesPerFrame = 24u << 20;

// One file to decode. Workers touch only `file`, `pixels` and `done` (under the pool's mutex).
struct Job {
    std::string file;
    std::optional<PixelBuffer> pixels;
    bool done = false;
};

class DecodePool {
public:
    ~DecodePool() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

    void Push(std::shared_ptr<Job> job) {
        {
            std::lock_guard lock(mutex_);
            if (threads_.empty()) {
                const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
                const unsigned n = std::clamp(cores / 4, 1u, 4u);
                for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { Run(); });
            }
            queue_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    // Drops the job if no worker has taken it yet.
    bool Cancel(const Job& job) {
        std::lock_guard lock(mutex_);
        const auto it =
            std::find_if(queue_.begin(), queue_.end(), [&](const auto& j) { return j.get() == &job; });
        if (it == queue_.end()) return false;
        queue_.erase(it);
        return true;
    }

    // Jobs not yet started are dropped; a running one finishes into its (then unowned) job.
    void Clear() {
        std::lock_guard lock(mutex_);
        queue_.clear();
    }

    bool IsDone(const Job& job) {
        std::lock_guard lock(mutex_);
        return job.done;
    }

    // Waits until every job in `jobs` is done or the deadline passes.
    void WaitAll(const std::vector<std::shared_ptr<Job>>& jobs,
                 std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        finished_.wait_until(lock, deadline, [&] {
            return std::all_of(jobs.begin(), jobs.end(), [](const auto& j) { return j->done; });
        });
    }

private:
    void Run() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
                if (stop_) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            auto pixels = LoadPixelsFile(job->file);
            {
                std::lock_guard lock(mutex_);
                job->pixels = std::move(pixels);
                job->done = true;
            }
            finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::thread> threads_;
    bool stop_ = false;
};

struct Loading {
    Ref<Texture2D> texture;
    std::shared_ptr<Job> job;
};

struct State {
    std::map<std::string, Ref<Texture2D>, std::less<>> cache;
    std::vector<Loading> loading;
    std::vector<Ref<Texture2D>> resident;
    std::vector<std::pair<int, std::function<void(Texture2D&)>>> listeners;
    int nextListener = 1;
    size_t budget = TextureStreamer::kDefaultBudgetBytes;
    TextureStreamer::Stats counts;
    size_t freedSinceTrim = 0;  // bytes of pictures released or dropped since the last trim
    double lastTrim = -1e9;
};

State& S() {
    static State s;
    return s;
}

DecodePool& Pool() {
    static DecodePool pool;
    return pool;
}

// Makes the texture of one finished decode; true when a texture was made.
bool Finish(Loading& l) {
    Texture2D* tex = l.texture.get();
    if (!tex) return false;
    TextureStreamerAccess::Accept(*tex, std::move(l.job->pixels));
    if (tex->failed()) {
        ++S().counts.failed;
        return false;
    }
    if (!GraphicsDevice::Current()) return false;  // uploaded on first use then
    const double asked = tex->lastUsed();
    tex->NativeTexture();  // uploads and frees the decoded pixels
    // Idle from when it was last wanted, not from the upload: a picture that came after its
    // object left the view may go again at once.
    TextureStreamerAccess::SetLastUsed(*tex, asked);
    S().resident.push_back(l.texture);
    ++S().counts.uploaded;
    // A copy: a listener may add or remove listeners.
    const auto listeners = S().listeners;
    for (const auto& [id, fn] : listeners)
        if (fn && l.texture) fn(*tex);
    return true;
}

bool Idle(const Texture2D& t, double now) {
    return now - t.lastUsed() >= TextureStreamer::kIdleSeconds;
}

size_t ResidentBytes() {
    auto& s = S();
    std::erase_if(s.resident, [](const Ref<Texture2D>& t) { return !t || !t->streamed() || !t->resident(); });
    size_t total = 0;
    for (const auto& t : s.resident) total += t->gpuBytes();
    return total;
}

// Decodes nobody asked for within the idle time are dropped: those not started yet, and over
// the budget the finished ones too (they would only be released again). Asked for again, they
// are queued anew.
void DropUnwanted(size_t residentBytes) {
    auto& s = S();
    const double now = Time::unscaledTime();
    const bool over = residentBytes > s.budget;
    std::erase_if(s.loading, [&](Loading& l) {
        Texture2D* tex = l.texture.get();
        if (!tex) return true;
        if (!Idle(*tex, now)) return false;
        if (!Pool().Cancel(*l.job)) {
            if (!over || !Pool().IsDone(*l.job)) return false;
            s.freedSinceTrim += l.job->pixels ? l.job->pixels->bytes() : 0;
        }
        TextureStreamerAccess::StopLoading(*tex);
        ++s.counts.dropped;
        return true;
    });
}

void ReleaseIdle(size_t total) {
    auto& s = S();
    if (total <= s.budget) return;
    std::vector<Texture2D*> order;
    order.reserve(s.resident.size());
    for (const auto& t : s.resident) order.push_back(t.get());
    std::sort(order.begin(), order.end(),
              [](const Texture2D* a, const Texture2D* b) { return a->lastUsed() < b->lastUsed(); });
    const double now = Time::unscaledTime();
    for (Texture2D* t : order) {
        if (total <= s.budget || !Idle(*t, now)) break;
        total -= t->gpuBytes();
        s.freedSinceTrim += t->gpuBytes();
        TextureStreamerAccess::Release(*t);
        ++s.counts.released;
    }
    std::erase_if(s.resident, [](const Ref<Texture2D>& t) { return !t->resident(); });
}

// Pictures freed in numbers leave holes in the allocator's heaps (the driver's smaller copies,
// the decoders' buffers) that stay resident; after enough of them the free pages are given back,
// at most once a second.
void GiveBackFreedMemory() {
    constexpr size_t kTrimAfterBytes = 8u << 20;
    auto& s = S();
    const double now = Time::unscaledTime();
    if (s.freedSinceTrim < kTrimAfterBytes || now - s.lastTrim < 1.0) return;
    s.freedSinceTrim = 0;
    s.lastTrim = now;
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace

Texture2D* TextureStreamer::Load(std::string_view resourcePath) {
    auto& cache = S().cache;
    if (auto it = cache.find(resourcePath); it != cache.end()) {
        if (it->second) return it->second.get();
        cache.erase(it);
    }
    auto file = Resources::FindFile(resourcePath, {".png", ".jpg", ".jpeg"});
    if (!file) return nullptr;
    Texture2D* tex = Texture2D::Streamed(file->string());
    tex->name = std::string(resourcePath);
    cache.emplace(std::string(resourcePath), Ref<Texture2D>(tex));
    return tex;
}

int TextureStreamer::AddUploadListener(std::function<void(Texture2D&)> listener) {
    const int id = S().nextListener++;
    S().listeners.emplace_back(id, std::move(listener));
    return id;
}

void TextureStreamer::RemoveUploadListener(int id) {
    std::erase_if(S().listeners, [id](const auto& e) { return e.first == id; });
}

void TextureStreamer::SetBudgetBytes(size_t bytes) {
    S().budget = bytes;
}

size_t TextureStreamer::budgetBytes() {
    return S().budget;
}

void TextureStreamer::Enqueue(Texture2D* texture) {
    auto job = std::make_shared<Job>();
    job->file = texture->file_;
    S().loading.push_back({Ref<Texture2D>(texture), job});
    Pool().Push(std::move(job));
}

void TextureStreamer::BeginFrame() {
    auto& s = S();
    if (!s.loading.empty()) DropUnwanted(ResidentBytes());
    if (!s.loading.empty()) {
        size_t budget = kUploadBytesPerFrame;
        std::vector<Loading> still;
        for (auto& l : s.loading) {
            if (!l.texture) continue;
            if (budget == 0 || !Pool().IsDone(*l.job)) {
                still.push_back(std::move(l));
                continue;
            }
            const size_t bytes = l.job->pixels ? l.job->pixels->bytes() : 0;
            Finish(l);
            budget -= std::min(budget, bytes);
        }
        s.loading = std::move(still);
    }
    if (!s.resident.empty()) ReleaseIdle(ResidentBytes());
    GiveBackFreedMemory();
}

int TextureStreamer::FinishPending(double timeoutSeconds) {
    auto& s = S();
    std::vector<std::shared_ptr<Job>> jobs;
    for (const auto& l : s.loading)
        if (l.texture) jobs.push_back(l.job);
    Pool().WaitAll(jobs, std::chrono::steady_clock::now() +
                             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(timeoutSeconds)));
    int made = 0;
    std::vector<Loading> still;
    for (auto& l : s.loading) {
        if (!l.texture) continue;
        if (!Pool().IsDone(*l.job)) {
            still.push_back(std::move(l));
            continue;
        }
        if (Finish(l)) ++made;
    }
    s.loading = std::move(still);
    if (!s.loading.empty())
        Log::Warning("{} pictures were still loading after {} s", s.loading.size(), timeoutSeconds);
    return made;
}

TextureStreamer::Stats TextureStreamer::stats() {
    auto& s = S();
    Stats out = s.counts;
    for (const auto& l : s.loading)
        if (l.texture) ++out.loading;
    for (const auto& t : s.resident)
        if (t && t->streamed() && t->resident()) {
            ++out.resident;
            out.residentBytes += t->gpuBytes();
        }
    return out;
}

void TextureStreamer::Reset() {
    auto& s = S();
    Pool().Clear();
    for (auto& l : s.loading)
        if (Texture2D* t = l.texture.get()) t->loading_ = false;
    s.loading.clear();
    s.resident.clear();
    s.cache.clear();
    s.listeners.clear();
    s.counts = {};
}

}  // namespace engine
