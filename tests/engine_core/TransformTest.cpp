/*
 * Checks how Transform derives world values from local ones, along with matrix caching, lookup by
 * name, sibling order and the swap of a plain transform for a derived one. The cases build small
 * trees with GameObject::Create, change a link or a local value, then read world values back and
 * compare them with worked numbers or with a product of local matrices. MakeParent supplies a
 * parent with an offset, a turn and a scale, so that a missed or misordered step shows. The
 * expected vectors rest on a yaw of 90 degrees taking +z to +x and +x to -z.
 */
#include "EngineFixture.h"

#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {
// Compares axis by axis with non-fatal checks, so one failure still reports the other axes by
// name. The tolerance takes up float rounding from the trigonometry; callers widen it for angles
// in degrees.
void ExpectVec(const glm::vec3& got, const glm::vec3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol) << "x";
    EXPECT_NEAR(got.y, want.y, tol) << "y";
    EXPECT_NEAR(got.z, want.z, tol) << "z";
}

struct TransformTest : EngineTest {
    // Parent at (10,0,0), yawed 90 degrees, scale 2.
    Transform* MakeParent() {
        // A local point is scaled, then turned, then moved: (1,0,0) becomes (2,0,0), then
        // (0,0,-2), then (10,0,-2).
        Transform* p = GameObject::Create("Parent")->transform();
        p->SetLocalPosition({10, 0, 0});
        p->SetLocalEulerAngles({0, 90, 0});
        p->SetLocalScale({2, 2, 2});
        return p;
    }
};
}  // namespace

TEST_F(TransformTest, SetParentKeepsWorldPoseByDefault) {
    Transform* p = MakeParent();
    Transform* c = GameObject::Create("Child")->transform();
    c->SetLocalPosition({10, 0, 5});
    c->SetParent(p);
    // Hand-computed: (10,0,5) - (10,0,0) = (0,0,5), turned by -90 about y = (-5,0,0), / 2.
    ExpectVec(c->localPosition(), {-2.5f, 0, 0});
    // The child had no turn and unit scale in the world, so its local values undo the parent's: 0
    // - 90 reads back as 270, and 1 / 2 gives 0.5.
    ExpectVec(c->localEulerAngles(), {0, 270, 0}, 1e-3f);
    ExpectVec(c->localScale(), {0.5f, 0.5f, 0.5f});
    ExpectVec(c->position(), {10, 0, 5});
    ExpectVec(c->lossyScale(), {1, 1, 1});
    ExpectVec(c->forward(), {0, 0, 1});
    // Turning the parent a further 90 carries the child: (10,0,0) + R_y(180) (-5,0,0) = (15,0,0).
    p->Rotate({0, 90, 0});
    ExpectVec(c->position(), {15, 0, 0});
    // The child's yaw is 270 below a parent now at 180, 450 in all or 90 after a full turn, so
    // forward is +x.
    ExpectVec(c->forward(), {1, 0, 0});
    // Back to the root keeps the world pose again.
    c->SetParent(nullptr);
    ExpectVec(c->position(), {15, 0, 0});
    ExpectVec(c->localPosition(), {15, 0, 0});
    ExpectVec(c->eulerAngles(), {0, 90, 0}, 1e-3f);
}

TEST_F(TransformTest, SetParentWithoutKeepingWorldKeepsLocal) {
    Transform* p = MakeParent();
    Transform* c = GameObject::Create("Child")->transform();
    c->SetLocalPosition({10, 0, 5});
    // With false the same three numbers are now read in the parent's space, so the child jumps in
    // the world instead of being given new local values.
    c->SetParent(p, false);
    ExpectVec(c->localPosition(), {10, 0, 5});
    // (10,0,0) + R_y(90) (20,0,10) = (10,0,0) + (10,0,-20).
    ExpectVec(c->position(), {20, 0, -20});
    // (1,0,0) in the child is (11,0,5) in the parent; doubled and turned that is (10,0,-22), and
    // the parent's offset makes it (20,0,-22).
    ExpectVec(c->TransformPoint({1, 0, 0}), {20, 0, -22});
    ExpectVec(c->InverseTransformPoint({20, 0, -22}), {1, 0, 0});
    // A direction is only turned and keeps its length. A vector also takes the scale, hence the 2
    // below. Neither gets the offset.
    ExpectVec(c->TransformDirection({1, 0, 0}), {0, 0, -1});
    ExpectVec(c->TransformVector({1, 0, 0}), {0, 0, -2});
}

TEST_F(TransformTest, SetParentRefusesCycles) {
    Transform* a = GameObject::Create("A")->transform();
    Transform* b = GameObject::Create("B", a)->transform();
    // b already hangs below a, so this link would close a ring and a walk up the parents would
    // never reach a root. The call leaves both links as they were and logs the refusal.
    a->SetParent(b);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a);
    EXPECT_TRUE(log.Contains("descendant"));
}

TEST_F(TransformTest, WorldValuesAndLookAt) {
    Transform* t = GameObject::Create("T")->transform();
    t->SetPosition({1, 2, 3});
    // The target differs from the position only in z, so forward is +z; the next target differs
    // only in x.
    t->LookAt(glm::vec3{1, 2, 10});
    ExpectVec(t->forward(), {0, 0, 1});
    t->LookAt(glm::vec3{5, 2, 3});
    ExpectVec(t->forward(), {1, 0, 0});
    ExpectVec(t->right(), {0, 0, -1});
    ExpectVec(t->up(), {0, 1, 0});
    t->RotateAround({0, 2, 3}, Vec3::up, 90);  // (1,2,3) about (0,2,3): x offset 1 turns to z -1
    ExpectVec(t->position(), {0, 2, 2});
    // RotateAround turns the facing as well as the position: +x turned by 90 is -z.
    ExpectVec(t->forward(), {0, 0, -1});
    t->Translate({0, 0, 1});  // along its own forward
    ExpectVec(t->position(), {0, 2, 1});
    // The object faces -z, so a step along the world's +z takes back the step just made.
    t->Translate({0, 0, 1}, Space::World);
    ExpectVec(t->position(), {0, 2, 2});
}

TEST_F(TransformTest, WorldMatricesAreCachedUntilSomethingAboveChanges) {
    Transform* p = MakeParent();
    std::vector<Transform*> kids;
    for (int i = 0; i < 10; ++i) {
        kids.push_back(GameObject::Create("K", p)->transform());
        kids.back()->SetLocalPosition({float(i), 0, 0});
    }
    // The results are dropped: these reads fill the cached matrices, so the count taken next
    // starts with nothing stale.
    for (auto* k : kids) k->position();
    // The counter is a static running total, so only differences from this value mean anything.
    uint64_t before = Transform::matrixRecomputations();
    for (auto* k : kids) k->position();
    EXPECT_EQ(Transform::matrixRecomputations(), before);  // nothing changed: nothing recomputed
    p->Rotate({0, 10, 0});
    kids[3]->position();
    EXPECT_EQ(Transform::matrixRecomputations(), before + 2);  // the parent and the one read
    // Nine children were still stale, and 2 + 9 = 11; the parent and kids[3] are not computed
    // again.
    for (auto* k : kids) k->position();
    EXPECT_EQ(Transform::matrixRecomputations(), before + 11);
    // A change of one child leaves the parent and siblings alone.
    kids[0]->SetLocalPosition({0, 1, 0});
    for (auto* k : kids) k->position();
    EXPECT_EQ(Transform::matrixRecomputations(), before + 12);
    // Values follow the change, through two levels.
    Transform* g = GameObject::Create("G", kids[5])->transform();
    g->SetLocalPosition({0, 0, 1});
    // Reading g here gives it a cached value that the move of p, two levels up, has to make stale.
    // The parent's own turn and scale do not act on its offset, so 5 more in y arrives as exactly
    // 5.
    glm::vec3 old = g->position();
    p->SetLocalPosition({10, 5, 0});
    ExpectVec(g->position(), old + glm::vec3(0, 5, 0));
}

// A turning parent marks stale only the children read since its last turn; whatever is read,
// moved, reparented, destroyed or replaced in between, every child's world values stay right.
TEST_F(TransformTest, ATurningParentKeepsEveryChildRightWhicheverWereRead) {
    Transform* p = MakeParent();
    Transform* other = GameObject::Create("Other")->transform();
    std::vector<Transform*> kids;
    for (int i = 0; i < 60; ++i) {
        kids.push_back(GameObject::Create("K", p)->transform());
        kids.back()->SetLocalPosition({float(i), float(i % 7), 1});
        // Each child carries one grandchild, so a turn has to reach two levels down. checkAll
        // relies on it when it calls GetChild(0).
        GameObject::Create("G", kids.back())->transform()->SetLocalPosition({0, 1, 0});
    }
    // The reference value: multiplies local matrices from t up to the root, each parent on the
    // left, and takes the translation from column m[3]. It asks for no world value, so a stale one
    // cannot slip into the expectation.
    const auto expected = [&](Transform* t) {
        glm::mat4 m = t->localMatrix();
        for (Transform* a = t->parent(); a; a = a->parent()) m = a->localMatrix() * m;
        return glm::vec3(m[3]);
    };
    const auto checkAll = [&](const char* step) {
        // Walks the parent's present children rather than kids, so a destroyed child is not
        // touched.
        for (Transform* k : p->children()) {
            ExpectVec(k->position(), expected(k), 1e-3f);
            ExpectVec(k->GetChild(0)->position(), expected(k->GetChild(0)), 1e-3f);
        }
        SCOPED_TRACE(step);
    };
    // One row of the table. The numbers in read index p->children(), and an empty list adds no
    // reads before the turn.
    struct Step {
        const char* what;
        std::function<void()> between;  // done after the reads, before the turn
        std::vector<int> read;          // children read before it
    };
    // The rows run in order on one tree, so later rows see what earlier ones changed. The row that
    // destroys a child is the last; kids[11] must not be used after it.
    const std::vector<Step> steps = {
        {"none read", [] {}, {}},
        {"a few read", [] {}, {1, 5, 9}},
        {"more than are listed", [] {}, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34}},
        {"all but one", [] {},
         [] {
             // Lists 1 to 59, which leaves child 0 as the one not read.
             std::vector<int> v;
             for (int i = 1; i < 60; ++i) v.push_back(i);
             return v;
         }()},
        {"a read child moved",
         [&] {
             kids[5]->SetLocalPosition({3, 3, 3});
         },
         {5, 7}},
        {"a read child's child read", [&] { kids[8]->GetChild(0)->position(); }, {}},
        {"a read child reparented away and back",
         [&] {
             kids[9]->SetParent(other);
             // This read computes a world matrix under the other parent, which must not be taken
             // for current after the return to p.
             kids[9]->position();
             kids[9]->SetParent(p);
         },
         {9}},
        {"a read child destroyed", [&] { DestroyImmediate(kids[11]->gameObject()); }, {11, 13}},
    };
    float angle = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The indexes count the children p has now, hence the bounds check; kids stays in the
        // order of creation.
        for (int i : s.read)
            if (i < static_cast<int>(p->children().size())) p->children()[i]->position();
        s.between();
        // The yaw runs 17, 22, 34, 39 and so on, so each assignment is a real turn and not a
        // repeat of the last angle.
        angle += 17;
        p->SetLocalEulerAngles({0, angle, 0});
        checkAll(s.what);
        // All were read just now: the next turn must reach every one of them.
        p->SetLocalEulerAngles({0, angle + 5, 0});
        checkAll(s.what);
    }
}

TEST_F(TransformTest, FindByNameAndPath) {
    GameObject* root = GameObject::Create("UIRoot");
    GameObject* panel = GameObject::Create("Panel", root->transform());
    GameObject* button = GameObject::Create("Button", panel->transform());
    GameObject* hidden = GameObject::Create("Hidden", panel->transform());
    GameObject* deep = GameObject::Create("Deep", hidden->transform());
    // Deep keeps its own active flag and is inactive only through its parent.
    hidden->SetActive(false);

    // A bare name or a partial path may begin below a root, while a leading slash ties the first
    // name to a root. Each further name must be a direct child of the one before.
    EXPECT_EQ(GameObject::Find("Button"), button);
    EXPECT_EQ(GameObject::Find("UIRoot/Panel/Button"), button);
    EXPECT_EQ(GameObject::Find("/UIRoot/Panel/Button"), button);
    EXPECT_EQ(GameObject::Find("Panel/Button"), button);
    EXPECT_EQ(GameObject::Find("/Panel/Button"), nullptr);  // Panel is no root
    EXPECT_EQ(GameObject::Find("UIRoot/Button"), nullptr);
    // Inactive objects and what is under them: found by relative finds, never by the global one.
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    EXPECT_EQ(GameObject::Find("Deep"), nullptr);
    EXPECT_EQ(GameObject::Find("UIRoot/Panel/Hidden/Deep"), nullptr);
    EXPECT_EQ(root->transform()->Find("Panel/Hidden/Deep"), deep->transform());
    EXPECT_EQ(root->transform()->Find("Hidden"), nullptr);  // relative paths go child by child
    // FindDeep takes a single name and searches the whole subtree, where Find needs the path from
    // the direct children on.
    EXPECT_EQ(root->transform()->FindDeep("Deep"), deep->transform());
    EXPECT_EQ(root->transform()->FindDeep("UIRoot"), root->transform());  // itself included
    EXPECT_EQ(GameObject::Find("Nothing"), nullptr);
    // First match wins, roots in order, depth first.
    GameObject* second = GameObject::Create("Button");
    EXPECT_EQ(GameObject::Find("Button"), button);
    // Switching the panel off hides the first Button, so the search goes on to the one at the
    // root.
    panel->SetActive(false);
    EXPECT_EQ(GameObject::Find("Button"), second);
}

TEST_F(TransformTest, SiblingOrder) {
    Transform* p = GameObject::Create("P")->transform();
    Transform* a = GameObject::Create("A", p)->transform();
    Transform* b = GameObject::Create("B", p)->transform();
    Transform* c = GameObject::Create("C", p)->transform();
    EXPECT_EQ(c->GetSiblingIndex(), 2);
    // From A B C the order becomes C A B here, C B A once a goes last, and C A B again after b is
    // moved.
    c->SetAsFirstSibling();
    EXPECT_EQ(p->GetChild(0), c);
    EXPECT_EQ(p->GetChild(1), a);
    a->SetAsLastSibling();
    EXPECT_EQ(p->GetChild(2), a);
    // An index past the end is cut to the last place, here 2, and the number of children stays the
    // same.
    b->SetSiblingIndex(99);
    EXPECT_EQ(p->GetChild(2), b);
    EXPECT_EQ(p->childCount(), 3);
    EXPECT_TRUE(b->IsChildOf(p));
    EXPECT_FALSE(p->IsChildOf(b));
    EXPECT_EQ(b->root(), p);
}

namespace {
// A component that is itself a Transform, so adding it replaces the object's plain transform.
class WideTransform : public Behaviour<WideTransform, Transform> {
public:
    float width = 0;
    int parentChanges = 0;
    void OnTransformParentChanged() override { ++parentChanges; }
};
class ChildWatcher : public Behaviour<ChildWatcher> {
public:
    int changes = 0;
    void OnTransformChildrenChanged() override { ++changes; }
};
}  // namespace

TEST_F(TransformTest, DerivedTransformTakesThePlaceOfThePlainOne) {
    Transform* p = GameObject::Create("P")->transform();
    auto* watcher = p->gameObject()->AddComponent<ChildWatcher>();
    GameObject* go = GameObject::Create("X", p);
    EXPECT_EQ(watcher->changes, 1);
    GameObject::Create("Y", go->transform());
    go->transform()->SetLocalPosition({1, 2, 3});
    // A Ref turns false once its object is gone, which a raw pointer could not show.
    Ref<Transform> plain(go->transform());
    auto* wide = go->AddComponent<WideTransform>();  // the plain one still waits for its Start
    EXPECT_FALSE(plain);
    EXPECT_EQ(go->transform(), wide);
    EXPECT_EQ(go->GetComponent<Transform>(), wide);
    EXPECT_EQ(wide->parent(), p);
    EXPECT_EQ(p->GetChild(0), wide);
    // The links have to be mended in both directions: the child Y must name the new transform as
    // its parent, or it would point at the freed one.
    EXPECT_EQ(wide->GetChild(0)->parent(), wide);
    EXPECT_EQ(wide->localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(go->components().size(), 1u);
    Steps(2);  // the start queue no longer holds the freed transform
    wide->SetParent(nullptr);
    EXPECT_EQ(wide->parentChanges, 1);
    // One change from creating X and one from detaching it; neither the swap nor the creation of Y
    // below X was reported to P.
    EXPECT_EQ(watcher->changes, 2);
    auto* copy = Instantiate(go);
    // The copy keeps the derived type and brings the child Y along.
    EXPECT_TRUE(dynamic_cast<WideTransform*>(copy->transform()));
    EXPECT_EQ(copy->transform()->childCount(), 1);
}
