/*
 * Pins down what happens when an Event's subscriber list changes during a raise, when a handler
 * removes itself, and when the event dies before its Connection. The last test applies this to
 * components: a subscription made through Listen in OnEnable ends on disabling or destruction and
 * returns on re-enabling.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

TEST(Event, RaisesInSubscriptionOrderAndTakesChangesDuringARaise) {
    Event<void(int)> ev;
    std::vector<std::string> log;
    // Assigned only after the first handler is subscribed. The handler captures it by reference,
    // so it sees the live connection by the time of the raise.
    Connection second;
    Connection first = ev.Subscribe([&](int v) {
        log.push_back("first " + std::to_string(v));
        second.Disconnect();  // a later handler removed during the raise is not called
        ev.Subscribe([&](int w) { log.push_back("added " + std::to_string(w)); });
    });
    second = ev.Subscribe([&](int v) { log.push_back("second " + std::to_string(v)); });
    ev.Subscribe([&](int v) { log.push_back("third " + std::to_string(v)); });
    EXPECT_TRUE(ev);
    ev.Raise(1);
    // "added" is missing here because a handler subscribed during a raise waits for the next one.
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "third 1"}));
    first.Disconnect();
    log.clear();
    ev.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"third 2", "added 2"}));
}

TEST(Event, AHandlerMayRemoveItselfAndConnectionsOutliveTheEvent) {
    Connection c;
    {
        Event<void()> ev;
        int calls = 0;
        c = ev.Subscribe([&] {
            ++calls;
            c.Disconnect();
        });
        ev.Raise();
        ev.Raise();
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(ev);
        c = ev.Subscribe([] {});
    }
    c.Disconnect();  // the event is gone: nothing happens
    EXPECT_FALSE(c.Connected());
}

class Listener : public Component {
public:
    static inline Event<void(int)> Changed;
    int seen = 0;
    void OnEnable() override { Listen(Changed, [this](int v) { seen += v; }); }
};

class ComponentEvents : public testsupport::EngineTest {};

TEST_F(ComponentEvents, ListeningEndsWhenDisabledOrDestroyed) {
    auto* l = GameObject::Create("l")->AddComponent<Listener>();
    Listener::Changed.Raise(1);
    EXPECT_EQ(l->seen, 1);
    l->SetEnabled(false);
    Listener::Changed.Raise(10);
    EXPECT_EQ(l->seen, 1);
    l->SetEnabled(true);
    Listener::Changed.Raise(100);
    // 1 + 100: the 10 was raised while disabled. A leftover subscription from the first enable
    // would have made this 201.
    EXPECT_EQ(l->seen, 101);
    Destroy(l->gameObject());
    e.Frame();
    EXPECT_EQ(Listener::Changed.SubscriberCount(), 0u);
    Listener::Changed.Raise(5);  // a destroyed listener leaves nothing behind to call
}

}  // namespace
