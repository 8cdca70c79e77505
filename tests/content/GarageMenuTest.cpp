// The garage menu as a player meets it: one page at a time, the back key, the camera points, the map
// selection with its sub-list, and the map list's own checks.
#include <gtest/gtest.h>

#include "content/maps/MapList.h"
#include "engine/core/DataFile.h"
#include "engine/core/Transform.h"
#include "engine/headless/Scenario.h"
#include "engine/input/Input.h"
#include "game/flow/FlowFixture.h"
#include "engine/render/Light.h"
#include "game/data/RecordCodec.h"
#include "game/garage/MainGUI.h"
#include "game/garage/MainSetting.h"

namespace {

using namespace engine;

// Plays the garage menu in a running engine and checks what a player would see and press. A menu
// test starts in the main scene after 2.1 seconds of running; it then taps through scenario lines,
// presses the back key, and reads page state and camera position between these steps. Time moves
// only when a test asks for it, so delayed changes are checked by running frames or seconds first.
// The setting rules and the map list are checked by direct calls, without a scene.
class GarageMenuTest : public flowtest::FlowTest {
  protected:
    GarageMenuTest() {
        Open(SCENES::MAIN);
        Seconds(2.1);
    }
    // Gives an empty text on success and the scenario's failure text otherwise, so comparing with
    // "" prints the reason. The lines run in a single RunDue call with no frames added here;
    // whatever a tap starts over time needs Seconds or Frames before the next call.
    std::string See(const std::string& lines) {
        Scenario s = Scenario::Parse(lines, "menu.scenario");
        return s.RunDue(e) ? "" : s.failure();
    }
    // The frame between down and up lets the menu's update see the key held, and the one after the
    // release makes a following BackKey count as a new press.
    void BackKey() {
        InputSystem::Current().KeyDown(KeyCode::Escape);
        Frames(1);
        InputSystem::Current().KeyUp(KeyCode::Escape);
        Frames(1);
    }
    Vector3 Rig() { return At("GarageCam")->transform()->localPosition(); }
};

TEST_F(GarageMenuTest, APageOpensAloneAndTheBackKeyClosesItWithTheOverlay) {
    EXPECT_EQ(See("0 expect shown Play\n0 tap-text Cars\n"), "");
    EXPECT_EQ(MainGUI::Instance->PageIndex, Vardo::MainGuiPageIndex::CARSELECT);
    EXPECT_TRUE(Active("UI Root/CarSelectPage"));
    for (const char* group : {"BottomBar", "RightBar", "PowerGraph", "CenterCarSelectV3"})
        EXPECT_FALSE(Active(std::string("UI Root/") + group)) << group;
    // The coins stay: the car selection spends them.
    EXPECT_TRUE(Active("UI Root/Coins"));
    // Both sides are local positions, so the check compares the rig with the camera point as each
    // lies under its own parent.
    EXPECT_EQ(Rig(), At("CamPoints/CarSelect")->transform()->localPosition());

    BackKey();
    // Closing happens in two steps. The page index, the page, the overlay and the camera change by
    // the time the key is released, while the home page's bars are still hidden; they are back
    // half a second later.
    EXPECT_EQ(MainGUI::Instance->PageIndex, Vardo::MainGuiPageIndex::MAINGUI);
    EXPECT_FALSE(Active("UI Root/CarSelectPage"));
    EXPECT_TRUE(Active("UI Root/Loading/Body"));
    EXPECT_EQ(Rig(), Vector3::zero());
    EXPECT_FALSE(Active("UI Root/BottomBar"));
    Seconds(0.5);
    EXPECT_TRUE(Active("UI Root/BottomBar"));
    EXPECT_TRUE(Active("UI Root/CenterCarSelectV3"));
}

TEST_F(GarageMenuTest, TheBackKeyOnTheHomePageAsksBeforeLeaving) {
    BackKey();
    EXPECT_TRUE(Active("UI Root/ExitPopup"));
    // The question covers the home page.
    EXPECT_NE(See("0 tap-text Play\n").find("is covered by UI Root/ExitPopup/Shade"), std::string::npos);
    EXPECT_EQ(See("0 tap-text No\n"), "");
    EXPECT_FALSE(Active("UI Root/ExitPopup"));
    EXPECT_FALSE(e.quitRequested());
    // The question is asked a second time because No has closed it; only this round may end in a
    // quit request.
    BackKey();
    EXPECT_EQ(See("0 tap-text Yes\n"), "");
    Frames(1);
    EXPECT_TRUE(e.quitRequested());
}

TEST_F(GarageMenuTest, TheSmallMapsListStepsBackBeforeThePageCloses) {
    EXPECT_EQ(See("0 tap-text Play\n0 expect shown \"Stone Ridge\"\n0 tap-text \"Small maps\"\n"), "");
    // The tapped category needs a moment before its list replaces the top one, so the cards are
    // looked for after 0.3 seconds.
    Seconds(0.3);
    EXPECT_EQ(See("0 expect shown \"Mud Valley\"\n0 expect not-shown \"Stone Ridge\"\n"), "");
    BackKey();
    // Back to the top list; the page stays open, without the closing overlay.
    EXPECT_EQ(MainGUI::Instance->PageIndex, Vardo::MainGuiPageIndex::MAPSELECT);
    EXPECT_FALSE(Active("UI Root/Loading/Body"));
    EXPECT_EQ(See("0 expect shown \"Stone Ridge\"\n0 expect not-shown \"Mud Valley\"\n"), "");
    BackKey();
    EXPECT_EQ(MainGUI::Instance->PageIndex, Vardo::MainGuiPageIndex::MAINGUI);
    EXPECT_FALSE(Active("UI Root/MapSelectPage"));
}

// Each category opens its own list: the snow list holds the winter map and not the small maps, and
// the small maps' list, opened after it, holds no winter map.
TEST_F(GarageMenuTest, TheSnowCategoryListsTheWinterMapAlone) {
    EXPECT_EQ(See("0 tap-text Play\n0 tap-text Snow\n"), "");
    Seconds(0.3);
    EXPECT_EQ(See("0 expect shown \"Frozen Lake\"\n0 expect not-shown \"Mud Valley\"\n"
                  "0 expect not-shown \"Stone Ridge\"\n"),
              "");
    BackKey();
    EXPECT_EQ(See("0 expect shown \"Stone Ridge\"\n0 expect not-shown \"Frozen Lake\"\n"
                  "0 tap-text \"Small maps\"\n"),
              "");
    Seconds(0.3);
    EXPECT_EQ(See("0 expect shown \"Mud Valley\"\n0 expect not-shown \"Frozen Lake\"\n"
                  "0 tap-text \"Mud Valley\"\n"),
              "");
    ASSERT_TRUE(e.RunUntil([&] { return ActiveScene() == SCENES::LOADER; }, 1));
    EXPECT_EQ(SCENES::OPEN_NAME, "Mud_Valley");
}

TEST_F(GarageMenuTest, AMapCardOpensItsSceneThroughTheLoaderAQuarterSecondLater) {
    EXPECT_EQ(See("0 tap-text Play\n0 tap-text \"Small maps\"\n"), "");
    Seconds(0.3);
    EXPECT_EQ(See("0 tap-text \"Mud Valley\"\n"), "");
    // 0.2 seconds is still short of the quarter second, so the garage must be the active scene;
    // the loader then has one more second to appear.
    Seconds(0.2);
    EXPECT_EQ(ActiveScene(), SCENES::MAIN);
    ASSERT_TRUE(e.RunUntil([&] { return ActiveScene() == SCENES::LOADER; }, 1));
    EXPECT_EQ(SCENES::OPEN_NAME, "Mud_Valley");
}

TEST_F(GarageMenuTest, SavedSettingsReachTheMixerAndTheSun) {
    Scenario s = Scenario::Load(std::string(RUTMARK_SOURCE_DIR) + "/tests/content/scenarios/settings.txt");
    // The scenario compares saved records as JSON: the stored text goes from base64 to a record
    // and then to JSON. A text that decodes to no record throws instead of being compared as
    // empty.
    s.SetRecordReader([](const std::string& stored) {
        auto record = RecordCodec::Decode(RecordCodec::FromBase64(stored));
        if (!record) throw RecordCodec::RecordError("the stream holds no save record");
        return nlohmann::json::parse(RecordCodec::ToJson(*record));
    });
    bool ok = true;
    // Stops at the first failed step or at the end of the scenario, within 10 seconds. Running out
    // of time leaves ok true, which is why Finished is asserted separately.
    e.RunUntil([&] { return !(ok = s.RunDue(e)) || s.Finished(); }, 10);
    ASSERT_TRUE(ok) << s.failure();
    ASSERT_TRUE(s.Finished());
    float db = 0;
    ASSERT_TRUE(content::GameMixer()->GetFloat("Sfx", db));
    // A saved volume of 0.8 gives 0.8 * 40 - 40 = -8 dB.
    EXPECT_NEAR(db, 0.8f * 40 - 40, 1e-4);
    EXPECT_EQ(At("Sun")->GetComponent<Light>()->shadows, LightShadows::None);
    // The shadow levels the sun knows, and the one it leaves alone.
    auto* sun = At("Sun")->GetComponent<QualitySettingOperator>();
    sun->Apply(0.3f);
    EXPECT_EQ(QualitySettings::shadowDistance(), 20);
    EXPECT_EQ(At("Sun")->GetComponent<Light>()->shadows, LightShadows::Hard);
    // 0.5 must leave the distance as it was: the 20 here is the one set by 0.3, so the order of
    // these calls matters.
    sun->Apply(0.5f);
    EXPECT_EQ(QualitySettings::shadowDistance(), 20);
    sun->Apply(1.0f);
    EXPECT_EQ(QualitySettings::shadowDistance(), 30);
}

TEST(SettingRulesTest, VolumesAndResolutionFollowTheirRules) {
    EXPECT_EQ(SoundSetting::VolumeDb(0), -80);
    EXPECT_EQ(SoundSetting::VolumeDb(0.5f), -20);
    EXPECT_EQ(SoundSetting::VolumeDb(1), 0);
    int w = 0, h = 0;
    ResulationSetting::Resolution(2340, 1080, 0.8f, w, h);
    // The height keeps the screen's shape: 1168 * 1080 / 2340 is about 539.1, so 539 whole pixels.
    EXPECT_EQ(w, 1168);
    EXPECT_EQ(h, 539);
    // Below 720 wide the screen keeps its own width whatever the quality.
    ResulationSetting::Resolution(640, 360, 0.2f, w, h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
}

TEST(MapListTest, EveryMapIsListedOnceAndABrokenListSaysWhere) {
    const content::MapList& list = content::GameMapList();
    EXPECT_EQ(list.top.front().map, "Map_02");
    struct Case {
        const char* text;
        const char* fault;
    };
    // Each text breaks one rule, and fault is a piece of the message it must give. The second
    // entry is well formed by itself but leaves other maps out of the list.
    const Case cases[] = {
        {R"({"top": [{"map": "Map_03", "title": "T", "color": [1, 1, 1]}]})", "no map of that name"},
        {R"({"top": [{"map": "Map_02", "title": "T", "color": [1, 1, 1]}]})", "is not listed"},
        {R"({"top": [{"category": "Mini", "title": "T", "color": [1, 1, 1]}]})", "no such category"},
        {R"({"top": [{"map": "Map_02", "category": "Mini", "title": "T", "color": [1, 1, 1]}]})", "either"},
        {R"({"top": [{"map": "Map_02", "title": "T", "color": [1, 1, 1]}, {"map": "Map_02", "title": "T", "color": [1, 1, 1]}]})",
         "listed twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            content::ParseMapList(c.text, "map_list.json");
            // Reached only when the parser accepts a broken list; without it such a case would
            // pass silently.
            ADD_FAILURE() << "read without a fault";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}

}  // namespace
