/*
 * Checks the lifetime of a system that an Engine creates on demand and owns. System creates it on
 * first use and returns the same one afterwards, while FindSystem only looks. Entries in g_log
 * show the order of frame and teardown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"

using namespace engine;

namespace {

// The engine constructs Recorder without arguments, so it reports through this global, which the
// test clears first.
std::vector<std::string> g_log;

class Recorder : public EngineSystem {
  public:
    ~Recorder() override { g_log.push_back("destroyed"); }
    void BeginFrame() override { g_log.push_back("begin"); }
};

class Watcher : public Component {
  public:
    void OnDestroy() override {
        // Objects are torn down while the engine's systems still exist.
        g_log.push_back(Engine::Current().FindSystem<Recorder>() ? "object sees system" : "object sees none");
    }
};

TEST(OwnedSystem, CreatedOnceJoinsTheFrameAndGoesWithItsEngine) {
    g_log.clear();
    {
        Engine e;
        EXPECT_EQ(e.FindSystem<Recorder>(), nullptr);
        Recorder& r = e.System<Recorder>();
        EXPECT_EQ(&e.System<Recorder>(), &r);
        GameObject::Create("w")->AddComponent<Watcher>();
        e.Frame();
        EXPECT_EQ(g_log, (std::vector<std::string>{"begin"}));
    }
    // Leaving the scope destroys the object first and the system after it.
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin", "object sees system", "destroyed"}));

    // A later engine starts without it.
    Engine e2;
    EXPECT_EQ(e2.FindSystem<Recorder>(), nullptr);
}

}  // namespace
