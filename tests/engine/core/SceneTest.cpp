/*
 * Loads small registered scenes and checks when their objects wake and die, what a failed build
 * leaves behind, which objects survive a change, and how templates are built. Scene builders run
 * inside the engine, so a tracking component reports through a static log that the tests read
 * after stepping frames. The order of its entries is itself under test.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Templates.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Tracker : public Component {
public:
    // Static, because the trackers are made inside scene builders and are gone after a scene
    // change, while the log has to outlast them.
    static inline std::vector<std::string> log;
    void Awake() override { log.push_back(name() + ".Awake"); }
    void OnDestroy() override { log.push_back(name() + ".OnDestroy"); }
};

class SceneTest : public testsupport::EngineTest {
protected:
    SceneTest() {
        // The log carries over from one test to the next, so each starts by emptying it.
        Tracker::log.clear();
        SceneManager::RegisterScene("TestA", [](Scene&) { GameObject::Create("a")->AddComponent<Tracker>(); });
        SceneManager::RegisterScene("TestB", [](Scene&) {
            GameObject* b = GameObject::Create("b");
            b->AddComponent<Tracker>();
            // The child has no tracker, so opening this scene adds one entry, b.Awake.
            GameObject* child = GameObject::Create("b-child");
            child->transform()->SetParent(b->transform());
        });
    }
};

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    std::vector<std::string> changes;
    auto c = SceneManager::activeSceneChanged().Subscribe(
        [&](const std::string& from, const std::string& to) { changes.push_back(from + ">" + to); });
    auto op = SceneManager::LoadSceneAsync("TestA");
    ASSERT_TRUE(op);
    // Set before any frame runs, so the load can't open the scene in between.
    op->allowSceneActivation = false;
    e.RunFrames(10);
    // Ten frames are enough to build the scene; progress then stays at 0.9 until activation is
    // allowed.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(Tracker::log.empty());  // built, but nothing wakes before activation
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "");
    op->allowSceneActivation = true;
    e.Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "TestA");
    EXPECT_EQ(Tracker::log, (std::vector<std::string>{"a.Awake"}));

    SceneManager::LoadScene("TestB");
    // The change takes place while frames run, not inside LoadScene.
    e.RunFrames(2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "TestB");
    // The old scene's objects are destroyed before the new ones wake.
    EXPECT_EQ(Tracker::log, (std::vector<std::string>{"a.Awake", "a.OnDestroy", "b.Awake"}));
    EXPECT_EQ(GameObject::Find("b/b-child")->name, "b-child");
    // The starting scene has an empty name, so the first change begins with nothing before the
    // arrow.
    EXPECT_EQ(changes, (std::vector<std::string>{">TestA", "TestA>TestB"}));
    // An unknown name yields null instead of an operation that fails later.
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nope"), nullptr);
    EXPECT_TRUE(ConsoleHas("Scene 'Nope' couldn't be loaded"));
}

TEST_F(SceneTest, ASceneWhoseBuildFailsDoesNotOpenAndTheActiveSceneStays) {
    SceneManager::RegisterScene("Broken", [](Scene&) {
        // Made before the throw, to show that a half-built scene is thrown away.
        GameObject::Create("half")->AddComponent<Tracker>();
        Engine::Current().BeginConstruction();  // left open by the throw
        throw std::runtime_error("ui/page.json: Page/Close: no action named 'Shut'");
    });
    // Gives the failed load an active scene that it must leave in place.
    SceneManager::LoadScene("TestA");
    e.RunFrames(2);
    auto op = SceneManager::LoadSceneAsync("Broken");
    ASSERT_TRUE(op);
    e.RunFrames(3);
    EXPECT_TRUE(op->failed());
    // The text of the exception becomes the operation's error and is also logged with the scene's
    // name.
    EXPECT_EQ(op->error(), "ui/page.json: Page/Close: no action named 'Shut'");
    EXPECT_LT(op->progress(), 0.9f);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "TestA");
    EXPECT_TRUE(
        ConsoleHas("Scene 'Broken' couldn't be loaded: ui/page.json: Page/Close: no action named 'Shut'"));
    EXPECT_EQ(GameObject::Find("half"), nullptr);
    // The half-built object neither woke nor reported its destruction, and the old scene's object
    // was not destroyed.
    EXPECT_EQ(Tracker::log, (std::vector<std::string>{"a.Awake"}));
    // The engine builds on as before: objects made now wake at once, and the next load opens.
    GameObject::Create("late")->AddComponent<Tracker>();
    EXPECT_EQ(Tracker::log.back(), "late.Awake");
    SceneManager::LoadScene("TestB");
    e.RunFrames(2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "TestB");
}

TEST_F(SceneTest, MarkedObjectsSurviveSceneChanges) {
    SceneManager::LoadScene("TestA");
    e.RunFrames(2);
    // Created while TestA is active, so without the mark it would go away with that scene.
    GameObject* keeper = GameObject::Create("keeper");
    keeper->AddComponent<Tracker>();
    DontDestroyOnLoad(keeper);
    // Ref turns false once its object is destroyed, whereas a raw pointer could not be tested
    // then.
    Ref<GameObject> a = GameObject::Find("a");
    SceneManager::LoadScene("TestB");
    e.RunFrames(2);
    EXPECT_FALSE(a);
    ASSERT_EQ(GameObject::Find("keeper"), keeper);
    // Marking moves the object into a scene of the engine's own that changes leave alone.
    EXPECT_EQ(keeper->scene(), e.dontDestroyScene());
}

TEST_F(SceneTest, TemplatesBuildFreshTreesThatWakeConfigured) {
    // Tells when Awake ran: 7 means after the builder had finished configuring, 0 means already
    // inside AddComponent, and -1 means not at all.
    struct Configured : Component {
        int value = 0;
        int seenInAwake = -1;
        void Awake() override { seenInAwake = value; }
    };
    Templates::Register("Test/Thing", [] {
        GameObject* root = GameObject::Create("Thing");
        root->AddComponent<Configured>()->value = 7;
        GameObject* part = GameObject::Create("Part");
        part->transform()->SetParent(root->transform());
        part->transform()->SetLocalPosition({0, 1, 0});
        return root;
    });
    EXPECT_EQ(Resources::Load("Test/Missing"), nullptr);
    const Template* t = Resources::Load("Test/Thing");
    ASSERT_NE(t, nullptr);
    GameObject* parent = GameObject::Create("Parent");
    // Away from the origin on purpose: if the position given to Instantiate were taken as local,
    // the copy would land at (11, 2, 3).
    parent->transform()->SetPosition({10, 0, 0});
    GameObject* one = Instantiate(*t, {1, 2, 3}, Quaternion::Euler(0, 90, 0), parent->transform());
    GameObject* two = Instantiate(*t, {0, 0, 0}, Quaternion::identity());
    // Each call runs the builder again, so the copies share no objects.
    EXPECT_NE(one, two);
    EXPECT_EQ(one->GetComponent<Configured>()->seenInAwake, 7);
    EXPECT_EQ(one->transform()->parent(), parent->transform());
    EXPECT_TRUE(Vector3::Approximately(one->transform()->position(), {1, 2, 3}));
    // The child's local offset (0,1,0) stays local: rotated about y it is still straight up.
    EXPECT_TRUE(Vector3::Approximately(one->transform()->Find("Part")->position(), {1, 3, 3}));
}

}  // namespace
