#pragma once
// Pictures that are loaded when they are first needed (Texture2D::Streamed): their files are
// read and decoded on worker threads, and the textures are made on the main thread at the start
// of the next frame drawn, so that no frame waits on a decode. The decoded pixels are freed once
// uploaded. When the streamed pictures on the GPU exceed the budget, those not drawn for a while
// are released (least recently drawn first) and loaded again when they are next drawn.
//
// Only the file reading and decoding run on other threads; every texture, handle and GL call
// stays on the main thread.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Texture2D;

class TextureStreamer {
public:
    // The streamed picture for a resource path without extension ("Nebula/m42"), looked up with
    // ".png", ".jpg", ".jpeg" in the resource folders and cached by path; null when no file.
    static Texture2D* Load(std::string_view resourcePath);

    // GPU bytes the streamed pictures may hold before idle ones are released [64 MiB]. Pictures
    // drawn or asked for within the last idleSeconds are never released, so the budget can be
    // exceeded by what is in view. Decodes not asked for within that time are dropped before
    // they start (and, over the budget, before their upload).
    static void SetBudgetBytes(size_t bytes);
    static size_t budgetBytes();
    static constexpr size_t kDefaultBudgetBytes = 64u << 20;
    static constexpr double kIdleSeconds = 0.5;  // unscaled time since last drawn or asked for

    // Main thread, once per frame before drawing (RenderPipeline::RenderFrame calls it): makes
    // the textures of finished decodes (at most a share of bytes per frame) and releases idle
    // pictures over the budget.
    static void BeginFrame();
    // Blocks until every picture asked for is decoded (or `timeoutSeconds` passed), then makes
    // all their textures. Returns how many were made. For screenshots and tests.
    static int FinishPending(double timeoutSeconds = 30.0);

    // Called on the main thread after a streamed picture's texture was made (for owners that
    // show something else until then). Returns an id for RemoveUploadListener.
    static int AddUploadListener(std::function<void(Texture2D&)> listener);
    static void RemoveUploadListener(int id);

    struct Stats {
        int loading = 0;           // asked for, not yet uploaded
        int resident = 0;          // streamed pictures on the GPU
        size_t residentBytes = 0;  // their GPU bytes
        long long uploaded = 0;    // since start (or Reset)
        long long released = 0;    // GPU copies released under the budget
        long long failed = 0;      // files that could not be decoded
        long long dropped = 0;     // decodes dropped, no longer asked for
    };
    static Stats stats();

    // Forgets the cache, the queue and the listeners (the player's shutdown). Workers finish the file at
    // hand.
    static void Reset();

private:
    friend class Texture2D;
    static void Enqueue(Texture2D* texture);
};

}  // namespace engine
