#pragma once

// Typed look-ups of a dialog's controls by node name, and the common text/click set-ups.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "ui/frame/DlgBase.h"

namespace UIFind {

template <class T>
T* Get(const DlgBaseCore& dlg, std::string_view name) {
    engine::Transform* t = dlg.Find(name);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

inline engine::GameObject* Node(const DlgBaseCore& dlg, std::string_view name) {
    engine::Transform* t = dlg.Find(name);
    return t ? t->gameObject() : nullptr;
}

// Sets the text of the Text on `name` (or on its first Text below it); false when there is none.
inline bool SetText(const DlgBaseCore& dlg, std::string_view name, const std::string& text) {
    engine::Transform* t = dlg.Find(name);
    if (!t) return false;
    auto* label = t->gameObject()->GetComponentInChildren<engine::ui::Text>(true);
    if (!label) return false;
    label->text = text;
    return true;
}

// By a path of names below `root` ("A/B": the child B of A), inactive objects included.
template <class T>
T* AtPath(engine::GameObject* root, std::string_view path) {
    if (!root) return nullptr;
    engine::Transform* t = root->transform()->Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}
inline engine::GameObject* NodeAtPath(engine::GameObject* root, std::string_view path) {
    if (!root) return nullptr;
    engine::Transform* t = root->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

inline bool OnClick(const DlgBaseCore& dlg, std::string_view name, std::function<void()> fn) {
    auto* b = Get<engine::ui::Button>(dlg, name);
    if (!b) return false;
    b->onClick.Add(std::move(fn));
    return true;
}

}  // namespace UIFind
