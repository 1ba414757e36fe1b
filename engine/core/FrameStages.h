#pragma once

// The resume points of frame-stepped tasks, as the frame order (Frame.h) runs them. The task
// scheduler (engine/task) sits above core and registers itself here, so that core's frame driver
// can run it without including it.

#include <cstdint>

namespace engine {

enum class Stage : uint8_t { BeforeUpdate, Update, EndOfUpdate, AfterLateUpdate };
inline constexpr int kStageCount = 4;

struct FrameStages {
    // Set by the task scheduler when it is linked in; null means no task can be waiting.
    static inline void (*runStage)(Stage) = nullptr;
    static inline void (*cancelAll)() = nullptr;

    static void Run(Stage s) {
        if (runStage) runStage(s);
    }
    static void CancelAll() {
        if (cancelAll) cancelAll();
    }
};

}  // namespace engine
