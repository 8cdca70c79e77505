// The countdowns: deadlines set once per installation, the time left shown as hours:minutes:seconds,
// and the button shown from the second start on.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Widgets.h"
#include "game/events/Countdowns.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using engine::GameObject;
using engine::PlayerPrefs;
using namespace std::chrono;

// Two clocks run apart here: Frames() and Seconds() advance the engine, while the date that the
// countdowns see is the member now, which moves when a test changes it.
class CountdownTest : public testsupport::EngineTest {
  protected:
    CountdownTest() {
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
        now = *CountdownClock::Parse("2026-03-01 12:00:00");
        CountdownClock::now = [this] { return now; };
    }
    ~CountdownTest() override {
        // The lambda set in the constructor captures this, so it has to be replaced before the
        // fixture is gone.
        CountdownClock::now = [] { return system_clock::now(); };
        PlayerPrefs::Close();
    }
    CarTimeSelected* View(const std::string& key) {
        e.BeginConstruction();
        auto* view = GameObject::Create("View")->AddComponent<CarTimeSelected>();
        // The key and the label are set before EndConstruction(), so they are in place when the
        // view wakes; the frame after it lets the text be worked out.
        view->KEY = key;
        view->outStr = view->gameObject()->AddComponent<engine::UILabel>();
        e.EndConstruction();
        Frames(1);
        return view;
    }
    testsupport::TempDir dir;
    CountdownClock::TimePoint now;
};

TEST_F(CountdownTest, TheTimeLeftShowsAsHoursMinutesAndSecondsAndTheViewGoesWhenItRunsOut) {
    // The spaces around the date must not spoil the parsing. Hours are not folded into days: 49
    // hours stay 49.
    PlayerPrefs::SetString("CAR_A",
                           "  " + CountdownClock::Format(now + hours(49) + minutes(5) + seconds(9)) + " ");
    CarTimeSelected* view = View("CAR_A");
    EXPECT_EQ(view->outStr->text(), "49:05:09");
    EXPECT_TRUE(view->gameObject()->activeSelf());
    now += seconds(10);
    // The label catches up within 0.55 s of engine time: 49:05:09 less ten seconds is 49:04:59.
    Seconds(0.55);
    EXPECT_EQ(view->outStr->text(), "49:04:59");
    now += hours(50);
    Seconds(0.55);
    EXPECT_TRUE(view->complete);
    EXPECT_FALSE(view->gameObject()->activeSelf());
}

TEST_F(CountdownTest, ADeadlineThatIsNotADateCountsAsPassed) {
    // Each text fails differently: empty, a day February lacks, a one-digit month, a word, and a T
    // in place of the space.
    for (const char* text :
         {"", "2026-02-30 10:00:00", "2026-3-01 12:00:00", "tomorrow", "2026-03-01T12:00:00"}) {
        PlayerPrefs::SetString("CAR_B", text);
        CarTimeSelected* view = View("CAR_B");
        EXPECT_TRUE(view->complete) << '"' << text << '"';
        EXPECT_FALSE(view->gameObject()->activeSelf());
    }
}

TEST_F(CountdownTest, DeadlinesAreSetOncePerInstallation) {
    e.BeginConstruction();
    auto* control = GameObject::Create("Control")->AddComponent<CarTimeControl>();
    control->KEYS = {"CAR_A", "CAR_B"};
    // Hours pair with keys by index, so CAR_A is due 24 hours after now.
    control->HOURS = {24, 72};
    GameObject* shown = GameObject::Create("Timer");
    shown->SetActive(false);
    control->timeObjs.emplace_back(shown);
    // CAR_B already has a deadline, so its 72 hours must not replace it.
    PlayerPrefs::SetString("CAR_B", "2026-01-01 00:00:00");
    e.EndConstruction();
    // Nothing is written at 1.9 s, and at 2.1 s it is done.
    Seconds(1.9);
    EXPECT_EQ(PlayerPrefs::GetString("CAR_A", ""), "");
    Seconds(0.2);
    EXPECT_EQ(PlayerPrefs::GetString("CAR_A", ""), "2026-03-02 12:00:00");
    EXPECT_EQ(PlayerPrefs::GetString("CAR_B", ""), "2026-01-01 00:00:00");
    EXPECT_TRUE(shown->activeSelf());
}

TEST_F(CountdownTest, TheButtonShowsFromTheSecondStartOn) {
    // The rounds share one preferences file, which is how the second round knows of the first.
    for (bool expected : {false, true, true}) {
        e.BeginConstruction();
        auto* button = GameObject::Create("TimeButton")->AddComponent<TimeButton>();
        button->Key = "GIFT";
        button->Button = GameObject::Create("Button");
        e.EndConstruction();
        Frames(1);
        EXPECT_EQ(button->Button->activeSelf(), expected);
    }
    EXPECT_NE(PlayerPrefs::GetString("GIFTDate", "00.00.0000"), "00.00.0000");
}

}  // namespace
