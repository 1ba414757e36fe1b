/*
 * Starts a per-frame loop that moves the mask to the end of its parent's children whenever another
 * sibling is last; a new start ends the earlier loop.
 */
#include "view/DlgMask.h"

#include "app/base/AppEntry.h"

void DlgMask::Init2() {
    KeepOnTop().Forget();
}

engine::Task<> DlgMask::KeepOnTop() {
    // Each loop holds its own number, so a second Init2 makes the first loop stop at its next
    // check.
    const int run = ++run_;
    while (AppEntry::Alive() && run == run_) {
        if (UIAsset) {
            engine::Transform* t = UIAsset->transform();
            if (engine::Transform* parent = t->parent();
                parent && !parent->children().empty() && parent->children().back() != t)
                t->SetAsLastSibling();
        }
        co_await engine::NextFrame();
    }
}
