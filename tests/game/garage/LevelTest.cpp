// The player level: awards from gates and stations, arcade progress, and the map and garage views.
#include <gtest/gtest.h>

#include "GarageFixture.h"
#include "engine/ui/Widgets.h"
#include "game/data/DB.h"
#include "game/garage/LevelSystem.h"

namespace garagetest {
namespace {

using namespace engine;

// Checks the stored player level from both ends. A test writes a level with Store, raises it
// through the LevelSystem or a LevelUP, and reads the result back from DB or off a view. The
// stored record is the state they all share, and the fixture gives each test a fresh preferences
// store, so no level carries over. The LevelSystem is made through Build, so it has woken and run
// a frame before the first award reaches it.
class LevelTest : public GarageTest {
  protected:
    LevelTest() {
        system = Build([] { return GameObject::Create("LevelSystem")->AddComponent<LevelSystem>(); });
    }
    // Each call makes a new object, so two awards count as the same one through their id alone.
    // The table test relies on this: it never reuses a LevelUP, yet "A" after "A" still gets the
    // quarter.
    LevelUP* Award(const std::string& id, float value) {
        auto* a = GameObject::Create("Gate_" + id)->AddComponent<LevelUP>();
        a->_UpGuidID = id;
        a->_LevelUpVal = value;
        return a;
    }
    // Replaces the whole record, the last award included, so a test that goes on from an earlier
    // award has to pass its id.
    static void Store(int level, float progress, const std::string& last = "") {
        DB::SetLevel(Data::MyLevel{level, progress, last});
    }
    LevelSystem* system = nullptr;
};

TEST_F(LevelTest, ANewPlayerIsLevelOneWithAnEmptyBar) {
    EXPECT_EQ(system->CurrentLevel(), 1);
    auto* view = Build([] {
        GameObject* g = GameObject::Create("LevelView");
        auto* v = g->AddComponent<GarageLevelView>();
        v->LevelLB = GameObject::Create("Level")->AddComponent<UILabel>();
        v->LevelSlider = GameObject::Create("Bar")->AddComponent<UISprite>();
        return v;
    });
    EXPECT_EQ(view->LevelLB->text(), "1");
    EXPECT_EQ(view->LevelSlider->fillAmount(), 0);
    // Showing the level must not write it: level 1 and the empty bar come from reading a store
    // that has no level key.
    EXPECT_FALSE(PlayerPrefs::HasKey(Data::CURRENTLEVEL));
}

TEST_F(LevelTest, AwardsAddProgressAndAFullBarGivesOneLevel) {
    struct Case {
        const char* what;
        float progress;
        const char* last;
        const char* id;
        float value;
        int levels;
        float after;
    };
    // The sums behind the rows: a repeat adds 0.3 / 4 = 0.075 to 0.3 and gives 0.375. 0.9 + 0.35 =
    // 1.25 takes one level and leaves 0.25. 0.8 + 1.5 = 2.3 also takes just one level, so 1.3
    // stays stored and progress can lie above a full bar.
    const Case cases[] = {
        {"a first award", 0, "", "A", 0.3f, 0, 0.3f},
        {"the same award again gives a quarter", 0.3f, "A", "A", 0.3f, 0, 0.375f},
        {"another award gives the whole", 0.3f, "A", "B", 0.3f, 0, 0.6f},
        {"past a full bar: one level and the rest", 0.9f, "", "A", 0.35f, 1, 0.25f},
        {"exactly a full bar rolls over to empty", 0.75f, "", "A", 0.25f, 1, 0},
        {"more than a whole bar still gives one level", 0.8f, "", "A", 1.5f, 1, 1.3f},
    };
    for (const Case& c : cases) {
        Store(4, c.progress, c.last);
        system->OnUp(*Award(c.id, c.value));
        Data::MyLevel l = DB::GetLevel();
        EXPECT_EQ(l.CurrentLevel, 4 + c.levels) << c.what;
        EXPECT_NEAR(l.UpValue, c.after, 1e-6) << c.what;
        EXPECT_EQ(l.LastUpGuidID, std::optional<std::string>(c.id)) << c.what;
    }
    // The exact roll-over leaves exactly nothing.
    Store(4, 0.75f);
    // 0.75 and 0.25 are exact in binary, so their sum is exactly 1 and the remainder can be
    // compared without a tolerance.
    system->OnUp(*Award("A", 0.25f));
    EXPECT_EQ(DB::GetLevel().UpValue, 0.0f);
}

TEST_F(LevelTest, CrossingTheSameGateTwiceGivesAQuarterAndAnotherGateInBetweenRestoresTheWhole) {
    LevelUP* a = Award("gate-a", 0.2f);
    LevelUP* b = Award("gate-b", 0.1f);
    // The four crossings give 0.2, then 0.05 for the repeat, 0.1 for the other gate and 0.2 again,
    // 0.55 in all. That stays below a full bar, so no roll-over hides a part of the sum.
    for (LevelUP* g : {a, a, b, a}) g->OnLevelUP();
    EXPECT_NEAR(DB::GetLevel().UpValue, 0.2f + 0.05f + 0.1f + 0.2f, 1e-6);
}

TEST_F(LevelTest, ArcadeProgressIsAQuarterAndLeavesTheLastAwardAlone) {
    Store(2, 0.5f, "gate-a");
    system->ArcadeLevelUp();
    EXPECT_NEAR(DB::GetLevel().UpValue, 0.75f, 1e-6);
    // The second quarter brings 0.75 to exactly 1, so level 2 becomes 3 and the bar is empty. The
    // last award must still be gate-a, or arcade play would let the same gate pay in full again.
    system->ArcadeLevelUp();
    EXPECT_EQ(DB::GetLevel().CurrentLevel, 3);
    EXPECT_EQ(DB::GetLevel().UpValue, 0.0f);
    EXPECT_EQ(DB::GetLevel().LastUpGuidID, std::optional<std::string>("gate-a"));
}

TEST_F(LevelTest, AnAwardInASceneWithoutALevelSystemChangesNothingAndSaysSo) {
    Destroy(system->gameObject());
    // The frame lets the destruction take effect before the award looks for a system.
    Frames(1);
    Award("gate-a", 0.5f)->OnLevelUP();
    EXPECT_EQ(DB::GetLevel().UpValue, 0.0f);
    EXPECT_TRUE(ConsoleHas("has no LevelSystem"));
}

class LevelPanelTest : public LevelTest {
  protected:
    LevelPanelTest() {
        gui = Build([] {
            GameObject* g = GameObject::Create("LevelUPGui");
            auto* p = g->AddComponent<LevelUPGui>();
            GameObject* body = GameObject::Create("Body");
            // The body is a child, so hiding it leaves the panel's own object active to run the
            // delay and the slide.
            body->transform()->SetParent(g->transform(), false);
            p->Body = body;
            p->LevelNo = GameObject::Create("No")->AddComponent<UILabel>();
            p->LevelSlider = GameObject::Create("Bar")->AddComponent<UISprite>();
            p->LevelSlider->type = UISprite::Type::Filled;
            p->LevelSlider->SetFillAmount(0);
            body->SetActive(false);
            return p;
        });
    }
    LevelUPGui* gui = nullptr;
};

TEST_F(LevelPanelTest, ThePanelFollowsASecondLaterSlidesItsBarAndGoesTwoSecondsAfter) {
    Store(3, 0.6f);
    gui->ShowLevelView();
    // The checks fall at 0.9, 1.1, 2.8 and 3.1 seconds after the call: before the panel appears,
    // just after, shortly before it goes and just after. At 2.8 the bar is close to the stored 0.6
    // but still under it.
    Seconds(0.9);
    EXPECT_FALSE(gui->Body->activeSelf());
    Seconds(0.2);
    EXPECT_TRUE(gui->Body->activeSelf());
    EXPECT_EQ(gui->LevelNo->text(), "3");
    EXPECT_TRUE(gui->anmEn);
    float early = gui->LevelSlider->fillAmount();
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 0.15f);  // eases in, not a jump
    Seconds(1.7);
    float late = gui->LevelSlider->fillAmount();
    EXPECT_GT(late, 0.4f);
    EXPECT_LT(late, 0.6f);
    Seconds(0.3);
    EXPECT_FALSE(gui->Body->activeSelf());
    EXPECT_FALSE(gui->anmEn);
    float stopped = gui->LevelSlider->fillAmount();
    // Once the panel has gone the slide must have ended too, so half a second more may not move
    // the bar.
    Seconds(0.5);
    EXPECT_EQ(gui->LevelSlider->fillAmount(), stopped);
}

TEST_F(LevelPanelTest, AfterALevelUpTheBarStartsAgainFromEmpty) {
    gui->LevelSlider->SetFillAmount(0.9f);
    Store(5, 0.2f);  // just gone up from 0.9
    gui->ShowLevelView();
    // One second of delay and one frame of sliding. A bar that went on from 0.9 would still be far
    // above 0.05 here, so the low value shows that it restarted from empty.
    Seconds(1.0 + 1.0 / 60);
    EXPECT_EQ(gui->LevelNo->text(), "5");
    EXPECT_LT(gui->LevelSlider->fillAmount(), 0.05f);
    // A bar past full shows as full.
    Store(6, 1.3f);
    gui->ShowLevelView();
    // Three seconds cover the delay and the two seconds on show, so the bar is read where the
    // slide left it.
    Seconds(3);
    EXPECT_GT(gui->LevelSlider->fillAmount(), 0.9f);
}

}  // namespace
}  // namespace garagetest
