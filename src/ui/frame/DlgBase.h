#pragma once

// Base of every dialog: one lazily created instance per dialog class, whose template
// "UI/<folderName>/<fileName>" is loaded the first time it is shown, placed under the UI root
// by its Anchor and initialised. The first show runs, in order: load, SetUIAsset, Init, Init2,
// OnShow. A missing template leaves the dialog unprepared; each later show tries again.
//
// Declaring a dialog:
//     class DlgHomeNew : public DlgBase<DlgHomeNew> {
//     public:
//         static constexpr const char* kClassName = "DlgHomeNew";
//         void Init() override { ... find controls ... }
//     };
//     DlgHomeNew::Instance().SetVisible(true);

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"

// Placement of a dialog's root under the UI root (anchors, pivot, anchored position, size).
struct Anchor {
    glm::vec2 min{0.5f, 0.5f};
    glm::vec2 max{0.5f, 0.5f};
    glm::vec3 pivot{0.5f, 0.5f, 0.0f};  // x and y used
    glm::vec3 position{0.0f};           // x and y are the anchored position
    glm::vec2 sizeDelta{0.0f};

    // Stretched over the whole parent.
    static Anchor Full() { return Anchor{{0, 0}, {1, 1}, {0.5f, 0.5f, 0}, {0, 0, 0}, {0, 0}}; }
};

class DlgBaseCore {
public:
    DlgBaseCore() { All().push_back(this); }
    virtual ~DlgBaseCore() = default;
    DlgBaseCore(const DlgBaseCore&) = delete;
    DlgBaseCore& operator=(const DlgBaseCore&) = delete;

    // Every dialog instance made so far (the app's end of a run unloads them all).
    static std::vector<DlgBaseCore*>& All() {
        static std::vector<DlgBaseCore*> all;
        return all;
    }

    bool Prepared = false;
    std::string modeName;
    engine::Ref<engine::GameObject> UIAsset;
    bool m_bVisible = false;

    // Virtual operations, in slot order.
    virtual DlgBaseCore& GetSingle() = 0;
    virtual std::string fileName() const { return className(); }
    virtual std::string folderName() const { return className(); }
    virtual Anchor anchor() const { return Anchor{}; }
    virtual int layer() const { return 0; }
    virtual void OnShow() {}
    virtual void SetVisible(bool bIsVisible);
    virtual void OnRefresh() {}
    virtual engine::Transform* GetCanvas() const;  // the entry object's UI root
    virtual void LoadUI();
    virtual void CloseAndDestroyAsset();
    virtual void SetUIAsset();
    virtual void Init() {}
    virtual void Init2() {}

    bool IsVisible() const { return m_bVisible; }
    // The first object in t's subtree (t included, inactive included, depth first) named `name`.
    static engine::Transform* FindChildByName(engine::Transform* t, std::string_view name);
    // The same below this dialog's root; null when not loaded.
    engine::Transform* Find(std::string_view name) const {
        return UIAsset ? FindChildByName(UIAsset->transform(), name) : nullptr;
    }

    virtual const char* className() const = 0;

protected:
    // The dialogs' common inset for a display cut-out: their root's top edge lowered by it.
    void ApplyTopInset();
};

template <class T>
class DlgBase : public DlgBaseCore {
public:
    static T& Instance() {
        static T instance;
        return instance;
    }
    DlgBaseCore& GetSingle() override { return Instance(); }
    const char* className() const override { return T::kClassName; }
};
