#pragma once

// The 3D view of a body: while it is open only its per-frame routine runs.

#include "ui/frame/DlgBase.h"

class Dlg3DView : public DlgBase<Dlg3DView> {
public:
    static constexpr const char* kClassName = "Dlg3DView";
    Anchor anchor() const override { return Anchor::Full(); }
    static inline bool Is3DViewVisible = false;

    // The orbit camera follows the touches and the mouse while the view is open.
    void Update();
    int updateCount = 0;
    // Back to the sky view: the 3D root off, the flag cleared, the field of view 60.
    void RestoreState();
};
