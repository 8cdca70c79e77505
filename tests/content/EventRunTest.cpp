// A timed event on Stone Ridge as a player meets it: the driving bot drives to the race's start
// marker and answers the question; the checks read what the screen shows and tap the buttons by
// their captions. A race left standing runs out of time and shows the time-out panel; a pause stops
// the clock and continue starts it again, and the finish pays what the result panel shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/input/Input.h"
#include "engine/ui/Localization.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"
#include "game/controls/DrivingBot.h"
#include "game/data/DB.h"
#include "game/events/GameEventManager.h"
#include "game/flow/FlowFixture.h"
#include "game/vehicle/DamageSystem.h"

namespace {

using engine::GameObject;
using engine::Localization;
using engine::UIButton;
using engine::UILabel;

class EventRunTest : public flowtest::FlowTest {
  protected:
    void SetUp() override {
        bot = DrivingBot::Spawn()->GetComponent<DrivingBot>();
        bot->RunEvent(Vardo::GameMode::RACING);
        Open("Map_02");
        ASSERT_TRUE(e.RunUntil(
            [] { return GameEventManager::Instance && GameEventManager::Instance->TimerisActive; }, 120))
            << "the bot reached the race's start, started it and passed the time start gate";
        manager = GameEventManager::Instance.get();
    }
    static bool Visible(const engine::Component* c) {
        auto* w = c->GetComponent<engine::UIWidget>();
        return c->gameObject()->activeInHierarchy() && (!w || w->isVisible());
    }
    // Some shown label reads the text.
    bool Shown(const std::string& text) const {
        for (UILabel* l : engine::FindObjectsOfType<UILabel>())
            if (Visible(l) && l->text() == text) return true;
        return false;
    }
    // The label shown under the one reading the caption's row: the value beside a caption.
    std::string Beside(const std::string& caption) const {
        for (UILabel* l : engine::FindObjectsOfType<UILabel>())
            if (Visible(l) && l->text() == caption) {
                engine::Transform* row = l->transform()->parent();
                const std::string name = l->gameObject()->name;
                const std::string value = name.substr(0, name.find("Caption"));
                if (engine::Transform* v = row->Find(value))
                    if (auto* vl = v->gameObject()->GetComponent<UILabel>()) return vl->text();
            }
        return "<nothing beside " + caption + ">";
    }
    // Taps the shown button whose caption reads the text, the topmost when several do.
    bool Tap(const std::string& text) {
        auto depth = [](const engine::Component* c) {
            for (engine::Transform* t = c->transform(); t; t = t->parent())
                if (auto* p = t->gameObject()->GetComponent<engine::UIPanel>()) return p->depth;
            return 0;
        };
        UIButton* best = nullptr;
        for (UIButton* b : engine::FindObjectsOfType<UIButton>())
            if (Visible(b) && b->isEnabled())
                for (UILabel* l : b->GetComponentsInChildren<UILabel>())
                    if (l->text() == text && (!best || depth(b) > depth(best))) best = b;
        if (!best || !engine::UICamera::Tap(best->gameObject())) return false;
        Frames(1);
        return true;
    }
    static std::string Text(const char* key) { return Localization::Get(key); }

    DrivingBot* bot = nullptr;
    GameEventManager* manager = nullptr;
};

TEST_F(EventRunTest, ARaceLeftStandingRunsOutOfTimeAndShowsTheTimeOutPanel) {
    // The player lets go of the controls.
    bot->SetEnabled(false);
    engine::InputSystem::Current().SetAxis("Vertical", 0);
    EXPECT_FALSE(Shown(Text("TIME_OUT")));
    ASSERT_TRUE(e.RunUntil([&] { return Shown(Text("TIME_OUT")); }, 115)) << "the time-out panel";
    EXPECT_EQ(manager->currentTime, 0);
    EXPECT_TRUE(manager->eventisActive);
    EXPECT_EQ(DB::Get_Coin().Coin, 50000) << "nothing paid";
    EXPECT_FALSE(Shown(Text("SUCCESS")));

    // Restart from the panel: the clock is loaded again and waits for the gate.
    ASSERT_TRUE(Tap(Text("RESTART")));
    Frames(2);
    EXPECT_FALSE(Shown(Text("TIME_OUT")));
    EXPECT_EQ(manager->currentTime, 110);
    EXPECT_FALSE(manager->TimerisActive);
    EXPECT_TRUE(manager->eventisActive);
    // Or leave the event after another time-out: the markers of every kind are back.
    bot->SetEnabled(true);
    ASSERT_TRUE(e.RunUntil([&] { return manager->TimerisActive; }, 10));
    bot->SetEnabled(false);
    engine::InputSystem::Current().SetAxis("Vertical", 0);
    ASSERT_TRUE(e.RunUntil([&] { return Shown(Text("TIME_OUT")); }, 115));
    ASSERT_TRUE(Tap(Text("EXIT_EVENT")));
    EXPECT_FALSE(manager->eventisActive);
    EXPECT_FALSE(Shown(Text("TIME_OUT")));
    for (auto kind : {Vardo::GameMode::HILLCLIMBING, Vardo::GameMode::ROCKCLIMBING, Vardo::GameMode::RACING})
        EXPECT_TRUE(manager->GetEventTransform(kind)->activeInHierarchy()) << Vardo::ToString(kind);
}

TEST_F(EventRunTest, PauseStopsTheClockContinueStartsItAndTheFinishPaysWhatThePanelShows) {
    Seconds(2.5);
    ASSERT_TRUE(Tap(Text("PAUSE_BUTTON")));
    EXPECT_TRUE(Shown(Text("PAUSE")));
    EXPECT_TRUE(Shown(Text("EXIT_EVENT"))) << "an event runs: it can be left from the pause";
    const int left = manager->currentTime;
    Seconds(5);
    EXPECT_EQ(manager->currentTime, left) << "the clock stands while paused";
    ASSERT_TRUE(Tap(Text("CONTINUE")));
    EXPECT_FALSE(Shown(Text("PAUSE")));
    Seconds(2.05);
    EXPECT_EQ(manager->currentTime, left - 2) << "and runs again";
    // A knock on the way shows what it costs: the race's 20 coins for each unit.
    DamageSystem::CarOnDamage.Raise(3, "Damage");
    Frames(1);
    EXPECT_TRUE(Shown("-060"));

    ASSERT_TRUE(e.RunUntil([&] { return Shown(Text("SUCCESS")); }, 110)) << "the bot reaches the finish";
    const std::string total = Beside(Text("TOTAL"));
    EXPECT_EQ(DB::Get_Coin().Coin - 50000, int(std::trunc(std::stod(total)))) << total;
    EXPECT_GT(DB::GetLevel().UpValue, 0);
    EXPECT_TRUE(Shown(Text("NEXT_LEVEL")));
    // Next level: the result goes, the car is driven again and the course is back at rest.
    ASSERT_TRUE(Tap(Text("NEXT_LEVEL")));
    EXPECT_FALSE(Shown(Text("SUCCESS")));
    EXPECT_FALSE(manager->eventisActive);
    EXPECT_EQ(DB::LoadInt("Racing2"), 0) << "the only race comes round again";
}

}  // namespace
