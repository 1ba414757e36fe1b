/*
 * Drives objects and components through frames on the fixture's manual clock and compares the
 * exact order of their lifecycle calls. Recorder appends its calls to a global list, and Take
 * returns that list and empties it, so an expectation covers what happened since the last Take.
 * Awake and OnEnable come at once when an object is active, while Start, Update and LateUpdate
 * need a Step. Destroy waits for the end of the frame, DestroyImmediate does not. Ref handles let
 * a test ask about an object after its death, when a raw pointer would dangle.
 */
#include "EngineFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

#include <stdexcept>

using namespace engine;

namespace {
std::vector<std::string> g_calls;

// Records every lifecycle call as "<tag>:<call>".
class Recorder : public Behaviour<Recorder> {
public:
    std::string tag = "r";
    Ref<GameObject> target;  // remapped by Instantiate
    void Awake() override { g_calls.push_back(tag + ":Awake"); }
    void OnEnable() override { g_calls.push_back(tag + ":OnEnable"); }
    void Start() override { g_calls.push_back(tag + ":Start"); }
    void Update() override { g_calls.push_back(tag + ":Update"); }
    void LateUpdate() override { g_calls.push_back(tag + ":LateUpdate"); }
    void OnDisable() override { g_calls.push_back(tag + ":OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tag + ":OnDestroy"); }
    // Instantiate copies fields first, so target still points into the source tree here. Map swaps
    // an object of that tree for its clone and gives back an outside object unchanged.
    void RemapReferences(const CloneMap& m) override { target = m.Map(target); }
};

class Thrower : public Behaviour<Thrower> {
public:
    void Update() override { throw std::runtime_error("boom in update"); }
};

// Has no per-frame calls; must never be listed for them.
class Still : public Behaviour<Still> {};

struct Lifecycle : EngineTest {
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
    }
    // On an inactive object Awake runs later, so it is recorded under the given tag instead of r.
    Recorder* Rec(GameObject* go, std::string tag) {
        auto* r = go->AddComponent<Recorder>();
        r->tag = std::move(tag);  // Awake already ran under the default tag when active
        return r;
    }
    std::vector<std::string> Take() { return std::exchange(g_calls, {}); }
};
using V = std::vector<std::string>;
}  // namespace

TEST_F(Lifecycle, OrderOverFrames) {
    GameObject* go = GameObject::Create("A");
    Rec(go, "a");
    EXPECT_EQ(Take(), (V{"r:Awake", "r:OnEnable"}));  // at once, active object
    Step();
    EXPECT_EQ(Take(), (V{"a:Start", "a:Update", "a:LateUpdate"}));
    Step();
    EXPECT_EQ(Take(), (V{"a:Update", "a:LateUpdate"}));
    go->SetActive(false);
    Step();
    EXPECT_EQ(Take(), (V{"a:OnDisable"}));
    go->SetActive(true);
    Step();
    EXPECT_EQ(Take(), (V{"a:OnEnable", "a:Update", "a:LateUpdate"}));  // Start only once
    Destroy(go);
    EXPECT_EQ(Take(), V{});  // not before the end of the frame
    Step();
    // Destroy had merely queued it: the object gets its whole last frame before OnDisable and
    // OnDestroy.
    EXPECT_EQ(Take(), (V{"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
}

TEST_F(Lifecycle, InactiveObjectWaitsForActivation) {
    GameObject* parent = GameObject::Create("P");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("C", parent->transform());
    Rec(child, "c")->tag = "c";
    Step();
    EXPECT_EQ(Take(), V{});  // no Awake, no per-frame calls while inactive in the hierarchy
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    // Activating the parent wakes the child at once, since the child's own flag was on all along.
    parent->SetActive(true);
    EXPECT_EQ(Take(), (V{"c:Awake", "c:OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (V{"c:Start", "c:Update", "c:LateUpdate"}));
    // Destroying an object never activated sends no OnDestroy.
    GameObject* never = GameObject::Create("N");
    // Turned off before the component is added, so Awake never runs, and without Awake there is no
    // OnDestroy to pair with it.
    never->SetActive(false);
    Rec(never, "n");
    DestroyImmediate(never);
    EXPECT_EQ(Take(), V{});
}

TEST_F(Lifecycle, DisabledComponentAwakesButDoesNotStart) {
    GameObject* go = GameObject::Create("A");
    // The object must be inactive while the component is added and disabled, or Awake and OnEnable
    // would run at once.
    go->SetActive(false);
    Recorder* r = Rec(go, "a");
    r->SetEnabled(false);
    go->SetActive(true);
    // Awake follows the object's activation; OnEnable and Start also need the component enabled.
    EXPECT_EQ(Take(), (V{"a:Awake"}));
    Step();
    EXPECT_EQ(Take(), V{});
    r->SetEnabled(true);
    EXPECT_EQ(Take(), (V{"a:OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (V{"a:Start", "a:Update", "a:LateUpdate"}));
    r->SetEnabled(false);
    EXPECT_EQ(Take(), (V{"a:OnDisable"}));
    EXPECT_FALSE(r->isActiveAndEnabled());
}

TEST_F(Lifecycle, DestroyAtEndOfFrameTakesChildrenAndHandlesTestAbsent) {
    GameObject* p = GameObject::Create("P");
    GameObject* c = GameObject::Create("C", p->transform());
    Recorder* rc = Rec(c, "c");
    Ref<GameObject> hp(p), hc(c);
    Ref<Recorder> hr(rc);
    Ref<Transform> ht(c->transform());
    Destroy(p);
    EXPECT_TRUE(hp && hc && hr);  // still there until the frame ends
    EXPECT_TRUE(p->IsDestroyQueued());
    Take();
    Step();
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hr);
    EXPECT_FALSE(ht);
    EXPECT_TRUE(hr == nullptr);
    EXPECT_EQ(hr.get(), nullptr);
    // Both objects are gone: destroying p took c with it.
    EXPECT_EQ(Scene::objectCount(), 0);
    EXPECT_EQ(GameObject::Find("C"), nullptr);
    // A copy of a dead handle is dead too; a fresh object does not revive it.
    Ref<GameObject> copy = hc;
    GameObject::Create("C");
    EXPECT_FALSE(copy);
}

TEST_F(Lifecycle, DestroyImmediateAndComponentDestroy) {
    GameObject* go = GameObject::Create("A");
    Recorder* r = Rec(go, "a");
    Ref<Recorder> h(r);
    // Uses up Start, so the calls expected below are those of one later frame.
    Step();
    Take();
    Destroy(r);  // a component alone
    Step();
    EXPECT_FALSE(h);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(Take(), (V{"a:Update", "a:LateUpdate", "a:OnDisable", "a:OnDestroy"}));
    Ref<GameObject> hg(go);
    // No Step here: the object is gone as soon as the call returns.
    DestroyImmediate(go->transform());  // the transform takes its object along
    EXPECT_FALSE(hg);
}

TEST_F(Lifecycle, DestroyDuringUpdateOfAnotherComponent) {
    struct Killer : Behaviour<Killer> {
        Ref<GameObject> victim;
        // The victim is already dead in the second Step, so get() gives null and DestroyImmediate
        // has to accept it.
        void Update() override { DestroyImmediate(victim.get()); }
    };
    GameObject* a = GameObject::Create("A");
    auto* killer = a->AddComponent<Killer>();  // listed first, so it updates first
    GameObject* b = GameObject::Create("B");
    Rec(b, "b");
    killer->victim = b;
    Step();  // b's Update would come after a's in this frame: it must simply not run
    V calls = Take();
    // Just Update is counted, because b may already have had its Start: a frame runs the Starts
    // before the first Update.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "b:Update"), 0);
    Step();
    EXPECT_FALSE(GameObject::Find("B"));
}

TEST_F(Lifecycle, ExceptionInUpdateIsLoggedAndOthersRun) {
    GameObject::Create("T")->AddComponent<Thrower>();
    Rec(GameObject::Create("R"), "r2");
    Step();
    EXPECT_EQ(Take(), (V{"r:Awake", "r:OnEnable", "r2:Start", "r2:Update", "r2:LateUpdate"}));
    EXPECT_TRUE(log.Contains("boom in update"));
    EXPECT_TRUE(log.Contains("Thrower"));
}

TEST_F(Lifecycle, PerFrameCallDetection) {
    GameObject* go = GameObject::Create("S");
    EXPECT_EQ(go->AddComponent<Still>()->PerFrameCalls(), 0);
    // Found from which methods the class overrides: Recorder has all three, Still none. Awake,
    // OnEnable and the other callbacks do not count.
    EXPECT_EQ(go->AddComponent<Recorder>()->PerFrameCalls(),
              Component::kUpdate | Component::kLateUpdate | Component::kStart);
    EXPECT_EQ(go->transform()->PerFrameCalls(), 0);
}

TEST_F(Lifecycle, InstantiateClonesTreeAndRemapsReferences) {
    GameObject* src = GameObject::Create("Tmpl");
    src->layer = 5;
    src->tag = "Star";
    src->transform()->SetLocalPosition({1, 2, 3});
    GameObject* child = GameObject::Create("Label", src->transform());
    child->transform()->SetLocalPosition({0, 1, 0});
    GameObject* off = GameObject::Create("Off", src->transform());
    off->SetActive(false);
    Recorder* r = Rec(src, "src");
    r->target = child;
    Ref<GameObject> outside(GameObject::Create("Outside"));
    // off is inactive, so this Recorder has not woken, and neither must its clone.
    Rec(off, "off");
    Take();

    GameObject* clone = Instantiate(src);
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->name, "Tmpl(Clone)");
    EXPECT_EQ(clone->layer, 5);
    EXPECT_EQ(clone->tag, "Star");
    EXPECT_EQ(clone->transform()->parent(), nullptr);
    EXPECT_EQ(clone->transform()->position(), glm::vec3(1, 2, 3));
    ASSERT_EQ(clone->transform()->childCount(), 2);
    GameObject* cl = clone->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(cl->name, "Label");
    // Label's local (0,1,0) on top of the root's (1,2,3).
    EXPECT_EQ(cl->transform()->position(), glm::vec3(1, 3, 3));
    EXPECT_FALSE(clone->transform()->GetChild(1)->gameObject()->activeSelf());
    auto* rc = clone->GetComponent<Recorder>();
    ASSERT_TRUE(rc);
    EXPECT_NE(rc, r);
    EXPECT_EQ(rc->tag, "src");        // fields copied
    EXPECT_EQ(rc->target.get(), cl);  // reference into the tree points at the clone
    // Awake/OnEnable ran once the tree was whole; the inactive child's component did not wake.
    EXPECT_EQ(Take(), (V{"src:Awake", "src:OnEnable"}));
    // A reference to outside the tree stays.
    r->target = outside;
    EXPECT_EQ(Instantiate(src)->GetComponent<Recorder>()->target.get(), outside.get());

    // Under a parent: local values by default, world values when asked.
    Transform* parent = GameObject::Create("Parent")->transform();
    parent->SetLocalPosition({100, 0, 0});
    // The local (1,2,3) is kept, so the parent at x = 100 moves the clone to 101.
    EXPECT_EQ(Instantiate(src, parent)->transform()->position(), glm::vec3(101, 2, 3));
    // With true the world position is kept instead, which under this parent means a local x of
    // -99.
    EXPECT_EQ(Instantiate(src, parent, true)->transform()->position(), glm::vec3(1, 2, 3));
    auto* placed = Instantiate(src, glm::vec3(5, 5, 5), Quat::Euler(0, 90, 0));
    EXPECT_EQ(placed->transform()->position(), glm::vec3(5, 5, 5));
    // Instantiate of a component gives the clone's matching component.
    Recorder* rc2 = Instantiate(r);
    EXPECT_NE(rc2, r);
    EXPECT_EQ(rc2->gameObject()->name, "Tmpl(Clone)");
}

TEST_F(Lifecycle, GetComponentByTypeBaseOrInterface) {
    // Not a component type, so it has to be found by casting the component, not through its
    // Behaviour chain.
    struct IClickable {
        virtual ~IClickable() = default;
        virtual int Id() const = 0;
    };
    struct Base : Behaviour<Base> {};
    // Naming Base as the second argument makes Derived count as a Base, hence the two results
    // below.
    struct Derived : Behaviour<Derived, Base>, IClickable {
        int Id() const override { return 7; }
    };
    GameObject* go = GameObject::Create("G");
    EXPECT_EQ(go->GetComponent<Base>(), nullptr);
    go->AddComponent<Base>();
    auto* d = go->AddComponent<Derived>();
    for (int round = 0; round < 2; ++round) {  // the second round answers from the remembered types
        EXPECT_EQ(go->GetComponents<Base>().size(), 2u);
        EXPECT_EQ(go->GetComponent<Derived>(), d);
        ASSERT_NE(go->GetComponent<IClickable>(), nullptr);
        EXPECT_EQ(go->GetComponent<IClickable>()->Id(), 7);
        // IClickable is a second base with its own address inside Derived, so the result must be
        // adjusted as this cast does, not merely reinterpreted.
        EXPECT_EQ(go->GetComponent<IClickable>(), static_cast<IClickable*>(d));
        EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
        EXPECT_EQ(go->GetComponent<Transform>(), go->transform());
        // Component matches any component, and the transform comes first on the object.
        EXPECT_EQ(go->GetComponent<Component>(), go->transform());
    }
}

TEST_F(Lifecycle, ComponentsFoundOnTheTree) {
    GameObject* p = GameObject::Create("P");
    GameObject* c = GameObject::Create("C", p->transform());
    GameObject* hid = GameObject::Create("H", p->transform());
    hid->SetActive(false);
    Rec(c, "c");
    Rec(hid, "h");
    EXPECT_EQ(p->GetComponentInChildren<Recorder>(), c->GetComponent<Recorder>());
    // H is inactive and is skipped unless true is passed.
    EXPECT_EQ(p->GetComponentsInChildren<Recorder>().size(), 1u);
    EXPECT_EQ(p->GetComponentsInChildren<Recorder>(true).size(), 2u);
    // The search starts at the object itself, so c's own transform wins over p's.
    EXPECT_EQ(c->GetComponentInParent<Transform>(), c->transform());
    EXPECT_EQ(Scene::FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(Scene::FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(c->GetComponent<Recorder>()->GetComponent<Transform>(), c->transform());
}

TEST_F(Lifecycle, SelfDestructionInsideCallbacksIsSafe) {
    struct SelfDestroyer : Behaviour<SelfDestroyer> {
        void Update() override { DestroyImmediate(gameObject()); }
    };
    struct AwakeDestroyer : Behaviour<AwakeDestroyer> {
        void Awake() override { DestroyImmediate(gameObject()); }
    };
    Ref<GameObject> a(GameObject::Create("A"));
    a->AddComponent<SelfDestroyer>();
    Rec(a.get(), "a");
    Rec(GameObject::Create("B"), "b");
    Take();
    Step();
    EXPECT_FALSE(a);
    // All Starts come before the first Update. SelfDestroyer was added before a's Recorder, so it
    // destroys the object in its Update and a:Update is never reached; b still gets its full
    // frame.
    EXPECT_EQ(Take(), (V{"a:Start", "b:Start", "a:OnDisable", "a:OnDestroy", "b:Update", "b:LateUpdate"}));
    GameObject* c = GameObject::Create("C");
    Ref<GameObject> hc(c);
    EXPECT_EQ(c->AddComponent<AwakeDestroyer>(), nullptr);  // gone before AddComponent returns
    EXPECT_FALSE(hc);
    // One more frame, to show that nothing of the destroyed object is still listed for calls.
    Step();
}

TEST_F(Lifecycle, InactiveTemplateGivesInactiveCloneThatWakesWhenActivated) {
    GameObject* src = GameObject::Create("Tmpl");
    src->SetActive(false);
    Rec(src, "t");
    GameObject* clone = Instantiate(src);
    EXPECT_FALSE(clone->activeSelf());
    Step();
    EXPECT_EQ(Take(), V{});
    clone->SetActive(true);
    // The tag t on Awake shows that fields are copied before the clone wakes. The template stays
    // asleep.
    EXPECT_EQ(Take(), (V{"t:Awake", "t:OnEnable"}));
    Step();
    EXPECT_EQ(Take(), (V{"t:Start", "t:Update", "t:LateUpdate"}));
}

namespace {
class PlainBase : public Behaviour<PlainBase> {};
// Derived without Behaviour<Self, PlainBase>: detection and copying cannot see it.
class Sliced : public PlainBase {
public:
    int updates = 0;
    void Update() override { ++updates; }
};
}  // namespace

TEST_F(Lifecycle, ClassDerivedWithoutItsOwnBehaviourStillUpdatesAndIsNotSliced) {
    GameObject* go = GameObject::Create("S");
    Sliced* s = go->AddComponent<Sliced>();
    Steps(2);
    // One update per Step, although detection works on PlainBase, which overrides nothing.
    EXPECT_EQ(s->updates, 2);
    GameObject* copy = Instantiate(go);
    // A copy made as PlainBase would lose the counter and the override, so the component is
    // dropped with a log message.
    EXPECT_EQ(copy->GetComponent<PlainBase>(), nullptr);  // left out, not copied as a PlainBase
    EXPECT_TRUE(log.Contains("cannot be copied"));
}
