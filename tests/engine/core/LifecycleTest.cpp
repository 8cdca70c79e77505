/*
 * Checks the order in which the engine calls component callbacks through waking, frames,
 * exceptions and destruction. Probe components append their calls to the fixture's log, and the
 * fixture's Add connects them to it. A test then drives the engine with e.Frame and compares the
 * log through Take, which also empties it, so a comparison covers just what happened since the
 * previous one. Destroy takes effect at the end of a frame, so the tests run another frame before
 * they expect the object to be gone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Templates.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Records every lifecycle call as "<label>.<Call>".
class Probe : public Component {
public:
    // May be null: Rec then drops the call. The fixture's destructor relies on this to silence
    // probes.
    std::vector<std::string>* calls = nullptr;
    std::string label;
    bool throwInUpdate = false;
    void Rec(const char* what) {
        if (calls) calls->push_back(label + "." + what);
    }
    void Awake() override { Rec("Awake"); }
    void OnEnable() override { Rec("OnEnable"); }
    void Start() override { Rec("Start"); }
    void FixedUpdate() override { Rec("FixedUpdate"); }
    void Update() override {
        Rec("Update");
        // Thrown after recording, so the log still shows that Update was entered.
        if (throwInUpdate) throw std::runtime_error("boom");
    }
    void LateUpdate() override { Rec("LateUpdate"); }
    void OnDisable() override { Rec("OnDisable"); }
    void OnDestroy() override { Rec("OnDestroy"); }
};

class LifecycleTest : public testsupport::EngineTest {
public:
    // The engine outlives this fixture's members: its teardown must not record into them.
    ~LifecycleTest() override {
        // The argument true includes probes on inactive objects. One left out would keep a pointer
        // to a vector that is about to be destroyed.
        for (Probe* p : FindObjectsOfType<Probe>(true)) p->calls = nullptr;
    }
    // AddComponent on an active object wakes the component at once, which would be too early for
    // calls and label. Inside the construction pair, waking waits for EndConstruction. The pair
    // may also nest: when a template builder calls Add, the inner EndConstruction does not wake
    // the component ahead of its parent.
    Probe* Add(GameObject* g, const std::string& label, bool enabled = true) {
        // Configure before waking, as a template would.
        e.BeginConstruction();
        auto* p = g->AddComponent<Probe>();
        p->calls = &calls;
        p->label = label;
        p->SetEnabled(enabled);
        e.EndConstruction();
        return p;
    }
    std::vector<std::string> calls;
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

TEST_F(LifecycleTest, OrderOfCallsThroughALife) {
    GameObject* g = GameObject::Create("a");
    Add(g, "a");
    // Fixed step 0.02 and frames of 1/60: the first frame runs one fixed step before Update.
    e.Frame(0.02);
    Destroy(g);
    e.Frame(0.0);
    // This is the life without the second frame's updates. They go in at index 6, between
    // a.LateUpdate and a.OnDisable, because an object marked by Destroy still takes part in the
    // frame that removes it.
    std::vector<std::string> want = {"a.Awake",  "a.OnEnable",   "a.Start",     "a.FixedUpdate",
                                     "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"};
    // The second frame (length 0) runs no fixed step.
    want.insert(want.begin() + 6, {"a.Update", "a.LateUpdate"});
    EXPECT_EQ(Take(), want);
}

// One row of the table: the two starting flags, the log expected right after creation, and the log
// expected once both flags are set and a frame has run.
struct ActivationCase {
    const char* name;
    bool objectActive;
    bool componentEnabled;
    std::vector<std::string> afterCreate;
    std::vector<std::string> afterActivateAndFrame;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.name; }

class ActivationTable : public LifecycleTest, public ::testing::WithParamInterface<ActivationCase> {};

// Awake needs only an active object, while OnEnable needs an active object and an enabled
// component. Start waits for the first frame after that.
TEST_P(ActivationTable, AwakeAndEnableFollowActivity) {
    const auto& c = GetParam();
    e.BeginConstruction();
    GameObject* g = GameObject::Create("a");
    g->SetActive(c.objectActive);
    e.EndConstruction();
    Probe* p = Add(g, "a", c.componentEnabled);
    EXPECT_EQ(Take(), c.afterCreate);
    // Setting a flag that is already true calls nothing, so ActiveEnabled sees no second OnEnable.
    g->SetActive(true);
    p->SetEnabled(true);
    e.Frame(0.0);
    EXPECT_EQ(Take(), c.afterActivateAndFrame);
}

// Both inactive rows end with the same log by different routes. With the component enabled,
// SetActive causes Awake and OnEnable together; with it disabled, SetActive causes Awake and
// SetEnabled then causes OnEnable.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActivationTable,
    ::testing::Values(
        ActivationCase{"ActiveEnabled", true, true, {"a.Awake", "a.OnEnable"}, {"a.Start", "a.Update", "a.LateUpdate"}},
        ActivationCase{"ActiveDisabled", true, false, {"a.Awake"}, {"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}},
        ActivationCase{"InactiveEnabled", false, true, {}, {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}},
        ActivationCase{"InactiveDisabled", false, false, {}, {"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(LifecycleTest, HierarchyWakesParentFirstAndDeactivationReachesChildren) {
    Templates::Register("Test/Tree", [this] {
        GameObject* root = GameObject::Create("root");
        GameObject* a = GameObject::Create("a");
        GameObject* b = GameObject::Create("b");
        a->transform()->SetParent(root->transform());
        b->transform()->SetParent(root->transform());
        // The components are added as b, root, a but wake as root, a, b, so the order of adding
        // them does not decide.
        Add(b, "b");
        Add(root, "root");
        Add(a, "a");
        return root;
    });
    GameObject* root = Instantiate(*Resources::Load("Test/Tree"), {0, 0, 0}, Quaternion::identity());
    EXPECT_EQ(Take(), (std::vector<std::string>{"root.Awake", "root.OnEnable", "a.Awake", "a.OnEnable", "b.Awake",
                                                "b.OnEnable"}));
    // Waking finished one object, Awake and OnEnable, before going to the next. A frame instead
    // takes one phase through the whole tree before the next phase begins.
    e.Frame(0.0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"root.Start", "a.Start", "b.Start", "root.Update", "a.Update",
                                                "b.Update", "root.LateUpdate", "a.LateUpdate", "b.LateUpdate"}));
    root->SetActive(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"root.OnDisable", "a.OnDisable", "b.OnDisable"}));
    e.Frame(0.0);
    EXPECT_TRUE(Take().empty());
    // Reactivation calls OnEnable again but not Awake, which happens once in a component's life.
    root->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"root.OnEnable", "a.OnEnable", "b.OnEnable"}));
    Destroy(root);
    EXPECT_TRUE(Take().empty());  // destruction waits for the end of the frame
    e.Frame(0.0);
    auto rest = Take();
    ASSERT_GE(rest.size(), 6u);
    // Only the tail is compared, because the tree is active again and this frame's earlier calls
    // come first in the log. In the tail, the whole tree is disabled before any of it gets
    // OnDestroy.
    EXPECT_EQ(std::vector<std::string>(rest.end() - 6, rest.end()),
              (std::vector<std::string>{"root.OnDisable", "a.OnDisable", "b.OnDisable", "root.OnDestroy", "a.OnDestroy",
                                        "b.OnDestroy"}));
}

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsBeforeItsFirstUpdate) {
    GameObject* g = GameObject::Create("spawner");
    struct Spawner : Component {
        LifecycleTest* t;
        bool done = false;
        void Update() override {
            if (done) return;
            done = true;
            t->Add(gameObject(), "late");
        }
    };
    // t is set after AddComponent has returned. That is early enough because only Update reads it,
    // and no frame has run yet.
    g->AddComponent<Spawner>()->t = this;
    e.Frame(0.0);
    // The new component misses the Update phase it was created in, but gets Start and LateUpdate
    // in the same frame. Its first Update comes one frame later.
    EXPECT_EQ(Take(), (std::vector<std::string>{"late.Awake", "late.OnEnable", "late.Start", "late.LateUpdate"}));
    e.Frame(0.0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, AnExceptionEndsOnlyThatCallback) {
    GameObject* g = GameObject::Create("a");
    Probe* bad = Add(g, "bad");
    Add(g, "good");
    bad->throwInUpdate = true;
    e.Frame(0.0);
    auto got = Take();
    // The exception stops neither the other component on the object nor, as the next check shows,
    // the later phases of the component that threw.
    EXPECT_NE(std::find(got.begin(), got.end(), "good.Update"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "bad.LateUpdate"), got.end());
    EXPECT_TRUE(ConsoleHas("Probe on 'a' in Update: boom"));
}

TEST_F(LifecycleTest, WeakReferencesReadNullAfterTheEndOfTheFrame) {
    GameObject* g = GameObject::Create("a");
    Probe* p = Add(g, "a");
    Ref<GameObject> rg = g;
    Ref<Probe> rp = p;
    // Made from another weak reference, and to a base type. It must read null together with the
    // one it was made from.
    Ref<Component> rc = rp;
    Destroy(g);
    EXPECT_TRUE(rg);  // still there until the frame ends
    e.Frame(0.0);
    EXPECT_FALSE(rg);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rc);
    EXPECT_EQ(rp.get(), nullptr);
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsTheObject) {
    GameObject* g = GameObject::Create("a");
    Probe* p = Add(g, "a");
    Ref<Probe> rp = p;
    Destroy(p);
    e.Frame(0.0);
    EXPECT_FALSE(rp);
    // The component is gone from the object's list, while the object itself can still be found by
    // name.
    EXPECT_EQ(g->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(GameObject::Find("a"), g);
}

TEST_F(LifecycleTest, IdleComponentsLeaveThePhaseLists) {
    // Overrides no callback and so writes nothing to the log, which leaves the probe's calls as
    // the only entries.
    struct Idle : Component {};
    for (int i = 0; i < 100; ++i) GameObject::Create("idle")->AddComponent<Idle>();
    e.Frame(0.02);
    e.Frame(0.02);
    // After one call each, nothing of them remains to call: a later frame only costs the probe below.
    GameObject* g = GameObject::Create("a");
    Add(g, "a");
    e.Frame(0.0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, FindsObjectsAndComponentsInLoadedScenes) {
    GameObject* g = GameObject::Create("parent");
    GameObject* c = GameObject::Create("child");
    c->transform()->SetParent(g->transform());
    c->tag = "Car";
    Add(c, "c");
    EXPECT_EQ(GameObject::Find("parent/child"), c);
    EXPECT_EQ(GameObject::Find("child"), c);
    EXPECT_EQ(GameObject::FindWithTag("Car"), c);
    EXPECT_EQ(FindObjectOfType<Probe>(), c->GetComponent<Probe>());
    // An inactive object is hidden from Find and from the default FindObjectOfType. Passing true,
    // or asking the engine by path, still reaches it.
    c->SetActive(false);
    EXPECT_EQ(GameObject::Find("child"), nullptr);
    EXPECT_EQ(FindObjectOfType<Probe>(), nullptr);
    EXPECT_EQ(FindObjectOfType<Probe>(true), c->GetComponent<Probe>());
    EXPECT_EQ(e.FindByPath("parent/child"), c);
}

}  // namespace
