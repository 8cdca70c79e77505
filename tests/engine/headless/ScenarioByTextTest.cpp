// Scenario lines that go by what a player sees: tapping a button by its caption, looking for shown
// texts, checking a stored record's field, and screenshots where something draws.
#include <gtest/gtest.h>

#include "engine/core/DateClock.h"
#include "engine/core/Settings.h"
#include "engine/headless/Scenario.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using namespace engine;

// Tests fill the screen with Button, then pass scenario text to Run and compare the failure text
// and the click log. The record reader and the screenshot taker start out empty, so a test that
// sets neither exercises the behaviour without them.
class ScenarioByTextTest : public testsupport::EngineTest {
  protected:
    ScenarioByTextTest() {
        root = CreateUIRoot();
        Frames(1);
    }
    // A button with a caption below it; a click writes its name to the log.
    GameObject* Button(const std::string& name, const std::string& caption, int depth, GameObject* parent = nullptr) {
        // Without a parent the button hangs directly under the UI root; with one, its position is
        // relative to that parent.
        GameObject* g = AddUIChild(parent ? parent : root, name);
        auto* face = g->AddComponent<UISprite>();
        face->depth = depth;
        g->AddComponent<UICollider>();
        // The name is copied into the handler because the argument is gone by the time a click
        // arrives.
        g->AddComponent<UIButton>()->onClick.push_back([this, name] { clicks.push_back(name); });
        AddUIChild(g, "Label")->AddComponent<UILabel>()->SetText(caption);
        return g;
    }
    // Runs a scenario of lines at time 0; the failure, or "" when every line passed.
    std::string Run(const std::string& lines) {
        // The name given here and the line's number open the failure messages the tests compare,
        // as in "t.scenario:1:".
        Scenario s = Scenario::Parse(lines, "t.scenario");
        // Empty callbacks are not installed, which keeps the scenario's own handling of a missing
        // reader or taker reachable.
        if (reader) s.SetRecordReader(reader);
        if (shots) s.SetScreenshotTaker(shots);
        return s.RunDue(e) ? "" : s.failure();
    }
    GameObject* root = nullptr;
    // Names in the order of the clicks, so the log shows a wrong target as well as a double click.
    std::vector<std::string> clicks;
    // Turns the stored text of a record into JSON; it reports unreadable text by throwing.
    Scenario::RecordReader reader;
    // Gets the file name, returns whether the picture was taken, and gives the reason for a
    // failure through its second argument.
    Scenario::ScreenshotTaker shots;
};

TEST_F(ScenarioByTextTest, TapTextTapsTheTopmostShownEnabledButtonWithThatCaption) {
    Button("Low", "Play", 1);
    Button("High", "Play", 7);
    // The three buttons that cannot be tapped sit at depth 9, above High at 7, so a missing check
    // for hidden, faded or disabled would send the tap to the wrong one.
    Button("Hidden", "Play", 9)->SetActive(false);
    Button("Faded", "Play", 9)->GetComponent<UISprite>()->SetAlpha(0);
    GameObject* off = Button("Off", "Play", 9);
    off->GetComponent<UIButton>()->SetEnabled(false);
    EXPECT_EQ(Run("0 tap-text Play\n"), "");
    EXPECT_EQ(clicks, std::vector<std::string>{"High"});
}

TEST_F(ScenarioByTextTest, TapTextNamesTheShownButtonsWhenNoneMatches) {
    // The buttons are placed apart so that none of them covers another and both taps below can
    // land.
    Button("Garage", "Garage", 1)->transform()->SetLocalPosition({-300, 0, 0});
    GameObject* list = Button("List", "Maps", 1);
    list->transform()->SetLocalPosition({300, 0, 0});
    // A button inside a button keeps its caption to itself.
    Button("Item", "Stone Ridge", 2, list)->transform()->SetLocalPosition({0, -150, 0});
    Button("Hidden", "Secret", 1)->SetActive(false);
    // The message lists the captions a player could have tapped, so the inactive "Secret" must be
    // absent from it.
    EXPECT_EQ(Run("0 tap-text \"Mud Valley\"\n"),
              "t.scenario:1: check failed: 0 tap-text \"Mud Valley\" (no shown button shows it; shown buttons: "
              "\"Garage\", \"Maps\", \"Stone Ridge\")");
    EXPECT_EQ(Run("0 tap-text Maps\n0 tap-text \"Stone Ridge\"\n"), "");
    // The tap on the nested button reaches Item alone; List must not log a second click for it.
    EXPECT_EQ(clicks, (std::vector<std::string>{"List", "Item"}));
}

TEST_F(ScenarioByTextTest, AButtonUnderAnotherWidgetCannotBeTappedThrough) {
    Button("Buy", "Buy", 1);
    GameObject* shade = AddUIChild(root, "Popup");
    // The panel's depth of 5 lifts the popup over the button at depth 1, and the sprite and
    // collider give it an area that takes the tap.
    shade->AddComponent<UIPanel>()->depth = 5;
    shade->AddComponent<UISprite>()->SetDimensions(1280, 720);
    shade->AddComponent<UICollider>();
    EXPECT_EQ(Run("0 tap-text Buy\n"),
              "t.scenario:1: check failed: 0 tap-text Buy (UI Root/Buy is covered by UI Root/Popup)");
    // A refused tap must have no side effect on the covered button.
    EXPECT_TRUE(clicks.empty());
}

TEST_F(ScenarioByTextTest, ExpectShownLooksAtLabelsAPlayerCanRead) {
    AddUIChild(root, "Coins")->AddComponent<UILabel>()->SetText("52,500");
    GameObject* hidden = AddUIChild(root, "Secret");
    hidden->AddComponent<UILabel>()->SetText("Level 99");
    hidden->SetActive(false);
    // The text only has to be contained in a label, so "2,5" matches "52,500".
    EXPECT_EQ(Run("0 expect shown 52,500\n0 expect shown \"2,5\"\n0 expect not-shown \"Level 99\"\n"), "");
    EXPECT_EQ(Run("0 expect not-shown 500\n"),
              "t.scenario:1: check failed: 0 expect not-shown 500 (UI Root/Coins shows \"52,500\")");
    // The only label containing 99 is inactive, so it counts neither as a match nor in the list of
    // shown texts.
    EXPECT_EQ(Run("0 expect shown 99\n"),
              "t.scenario:1: check failed: 0 expect shown 99 (no shown label contains it; shown: \"52,500\")");
}

TEST_F(ScenarioByTextTest, ExpectRecordComparesOneFieldNumbersAsNumbers) {
    testsupport::TempDir dir;
    PlayerPrefs::Open(dir.File("prefs.sqlite"));
    PlayerPrefs::SetString("LEVEL", "level-record");
    PlayerPrefs::SetString("BROKEN", "garbage");
    // Accepts one known text and throws for the others; the exception's message must turn up in
    // the failure of the BROKEN line below.
    reader = [](const std::string& stored) {
        if (stored != "level-record") throw std::runtime_error("not Base64");
        return nlohmann::json{{"record", "MyLevel"}, {"CurrentLevel", 7}, {"UpValue", 0.25}, {"LastUpGuidID", "gate"}};
    };
    // Compared as text, 7.0 and 0.250 would differ from the stored 7 and 0.25; a field holding a
    // string is still matched by its text.
    EXPECT_EQ(Run("0 expect record LEVEL CurrentLevel 7\n0 expect record LEVEL CurrentLevel 7.0\n"
                  "0 expect record LEVEL UpValue 0.250\n0 expect record LEVEL LastUpGuidID gate\n"),
              "");
    const std::pair<const char*, const char*> failures[] = {
        {"0 expect record LEVEL CurrentLevel 8\n", "it is 7"},
        {"0 expect record LEVEL CurrentLevel seven\n", "it is 7"},
        {"0 expect record LEVEL Coin 1\n", "the record has no field Coin"},
        {"0 expect record NOTHING Coin 1\n", "no record is stored under NOTHING"},
        {"0 expect record BROKEN Coin 1\n", "the record cannot be read: not Base64"},
    };
    // The second Run merely builds the message; running a line twice is harmless here because the
    // checks read the store without changing it.
    for (auto [line, why] : failures) EXPECT_NE(Run(line).find(why), std::string::npos) << line << Run(line);
    // With the reader cleared, Run installs none, and the check must fail instead of passing
    // unread.
    reader = nullptr;
    EXPECT_NE(Run("0 expect record LEVEL CurrentLevel 7\n").find("nothing reads records"), std::string::npos);
    // The store is closed while its temporary directory still exists, since dir is destroyed at
    // the end of the test.
    PlayerPrefs::Close();
}

TEST_F(ScenarioByTextTest, AScreenshotIsTakenWhereSomethingDrawsAndNotedElsewhere) {
    // With no taker the line passes and just leaves a note on the console, so the same scenario
    // can run where nothing draws.
    EXPECT_EQ(Run("0 screenshot garage.png\n"), "");
    EXPECT_TRUE(ConsoleHas("no screenshot garage.png"));
    std::vector<std::string> taken;
    shots = [&](const std::string& file, std::string& why) {
        taken.push_back(file);
        // A reason is set even on success; a.png must pass all the same, because the return value
        // decides.
        why = "disk full";
        return file != "full.png";
    };
    EXPECT_EQ(Run("0 screenshot a.png\n"), "");
    EXPECT_EQ(Run("0 screenshot full.png\n"),
              "t.scenario:1: check failed: 0 screenshot full.png (disk full)");
    EXPECT_EQ(taken, (std::vector<std::string>{"a.png", "full.png"}));
}

TEST_F(ScenarioByTextTest, TheClockLineMovesTheCalendarTheGameReads) {
    const LocalDateTime today = DateClock::Now();
    EXPECT_EQ(Run("0 clock days 2\n"), "");
    EXPECT_EQ(DateClock::DaysBetween(today, DateClock::Now()), 2);
    // The shift counts from the real day and does not add up: after +2, a shift of -1 gives
    // yesterday, not tomorrow.
    EXPECT_EQ(Run("0 clock days -1\n"), "");
    EXPECT_EQ(DateClock::DaysBetween(today, DateClock::Now()), -1);
    // Clears the settings so that nothing from this test carries over into the next one.
    Settings::UnsetAll();
}

// These lines must fail in Parse, before anything runs, so no engine is needed. They cover missing
// and surplus words, a unit other than days, a fraction and a number out of range.
TEST(ScenarioLines, TheNewCommandsAreCheckedWhenRead) {
    for (const char* bad : {"0 tap-text\n", "0 tap-text a b\n", "0 expect shown\n", "0 expect not-shown a b\n",
                            "0 expect record MCASE Coin\n", "0 screenshot\n", "0 clock days\n", "0 clock hours 2\n",
                            "0 clock days 1.5\n", "0 clock days 9999999\n"})
        EXPECT_THROW(Scenario::Parse(bad, "bad.scenario"), ScenarioError) << bad;
}

}  // namespace
