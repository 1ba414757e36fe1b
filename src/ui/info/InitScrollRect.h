#pragma once

// The cell and data sources of the two pooled lists (search results, favourites): each keeps
// the cells handed back and reuses them last in, first out, and fills a cell through its dialog.

#include <stack>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/LoopScrollRect.h"
#include "engine/ui/ScrollRect.h"

template <class Self>
class InitScrollRectBase : public engine::Behaviour<Self>,
                           public engine::ui::LoopScrollPrefabSource,
                           public engine::ui::LoopScrollDataSource {
public:
    engine::Ref<engine::GameObject> item;  // the cell template
    int totalCount = 0;
    std::stack<engine::Ref<engine::GameObject>> pool;

    engine::GameObject* GetObject(int /*index*/) override {
        // A pooled cell destroyed with its dialog is skipped.
        while (!pool.empty()) {
            engine::GameObject* go = pool.top().get();
            pool.pop();
            if (!go) continue;
            go->SetActive(true);
            return go;
        }
        if (!item) return nullptr;
        engine::GameObject* copy = engine::Instantiate(item.get());
        copy->SetActive(true);  // the template itself stays hidden
        return copy;
    }
    void ReturnObject(engine::Transform* cell) override {
        cell->gameObject()->SetActive(false);
        cell->SetParent(this->transform(), false);
        pool.push(engine::Ref<engine::GameObject>(cell->gameObject()));
    }
    void Start() override {
        auto* list = this->gameObject()->template GetComponent<engine::ui::LoopVerticalScrollRect>();
        if (!list) return;
        list->prefabSource = this;
        list->dataSource = this;
        list->totalCount = totalCount;
        list->RefillCells();
    }
    void RemapReferences(const engine::CloneMap& map) override { item = map.Map(item.get()); }
};

class InitScrollRect_Serch : public InitScrollRectBase<InitScrollRect_Serch> {
public:
    void ProvideData(engine::Transform* cell, int idx) override;
};

class InitScrollRect_Collect : public InitScrollRectBase<InitScrollRect_Collect> {
public:
    static inline bool isReady = false;
    void ProvideData(engine::Transform* cell, int idx) override;
    void Start() override {
        isReady = true;
        InitScrollRectBase::Start();
    }
};

// Keeps a scroll view in a shared slot (nothing reads it; templates may carry it).
class ScrollRectController : public engine::Behaviour<ScrollRectController> {
public:
    static inline engine::Ref<engine::ui::ScrollRect> m_sr;
    static inline float m_normalY = -1;
    void Awake() override {
        m_sr = engine::Ref<engine::ui::ScrollRect>(gameObject()->GetComponent<engine::ui::ScrollRect>());
    }
    static engine::ui::ScrollRect* GetScrollRect() { return m_sr.get(); }
};

// Registers the three components by name for the templates.
void RegisterInfoComponents();
