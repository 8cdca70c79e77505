// The coins, the level and the popups as the scenes build them from their layout files: what the
// player reads, taps and gets back.
#include <gtest/gtest.h>

#include "engine/core/Templates.h"
#include "engine/headless/Scenario.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widgets.h"
#include "game/data/DB.h"
#include "game/flow/FlowFixture.h"
#include "game/garage/CoinLabel.h"
#include "game/garage/Dialog.h"
#include "game/garage/GuiWidgets.h"
#include "game/garage/LevelSystem.h"
#include "game/garage/MoneyManager.h"
#include "game/vehicle/DamageSystem.h"

namespace {

using namespace engine;

// Each test opens a real scene through the fixture, lets game time pass so that pages and popups
// can appear, and then reads the screen as a player would, by object path or by shown text. See
// runs scenario lines against that same running engine and hands back the failure text, so a test
// can ask for success or for one particular refusal. Coins, level and popups are driven through
// the scene's own Instance objects, which exist once the scene is open. Answers from popups come
// back through static events that a test subscribes to before it taps.
class PlayerStatusTest : public flowtest::FlowTest {
  protected:
    // Runs scenario lines due now; the failure, or "" when all passed.
    std::string See(const std::string& lines) {
        // The callers start every line with time 0, so all of them are due at once and no game
        // time passes here.
        Scenario s = Scenario::Parse(lines, "status.scenario");
        return s.RunDue(e) ? "" : s.failure();
    }
};

TEST_F(PlayerStatusTest, TheGarageShowsANewPlayersCoinsAndLevelAndFollowsEveryChange) {
    Open(SCENES::MAIN);
    // The home page shows two seconds after the garage opens.
    Seconds(2.1);
    EXPECT_EQ(See("0 expect shown 50,000\n"), "");
    EXPECT_EQ(Text("UI Root/LevelView/Level"), "1");
    EXPECT_EQ(At("UI Root/LevelView/Bar/Fill")->GetComponent<UISprite>()->fillAmount(), 0);
    ASSERT_TRUE(MoneyManager::Instance);
    MoneyManager::Instance->AddMoney(2500);
    EXPECT_EQ(Text("UI Root/Coins/Label"), "52,500");
    // Spends the whole balance, 50,000 + 2,500 = 52,500, to reach the empty case, which the label
    // writes as 00.000 and not as a single 0.
    MoneyManager::Instance->SpendMoney(52500);
    EXPECT_EQ(See("0 expect shown 00.000\n0 expect not-shown 52,500\n"), "");
    // Not enough for something: the label blinks red and comes back to its own green.
    UILabel* coins = At("UI Root/Coins/Label")->GetComponent<UILabel>();
    // Kept as 8-bit channels, so the comparison after the blink isn't upset by tiny float
    // differences left by the fade.
    Color32 green = coins->color;
    EXPECT_EQ(green, Color32(130, 245, 54, 255));
    LowCoinAnimation::Instance->BlinkError();
    // No frame runs between the call and this check, so BlinkError itself has to turn the label
    // red.
    EXPECT_EQ(coins->color, Color::red());
    Seconds(1.05);
    EXPECT_EQ(Color32(coins->color), green);
    EXPECT_EQ(coins->transform()->localScale(), Vector3(1, 1, 1));
}

TEST_F(PlayerStatusTest, APopupOpenedByAPageIsAnsweredByTappingItsButton) {
    Open(SCENES::MAIN);
    Seconds(2.1);
    ASSERT_TRUE(Dialog::Instance);
    std::vector<std::pair<Vardo::PopupResult, std::string>> answers;
    // The event is static and outlives the test, while the lambda writes to a local vector. The
    // connection is declared after that vector, so it is dropped first and no late answer can
    // reach a dead one.
    ScopedConnection c = MessageYesNo::yesNoResult.Subscribe(
        [&](Vardo::PopupResult r, const std::string& key) { answers.emplace_back(r, key); });
    // The last argument is a key that comes back unchanged with the answer, which tells a listener
    // what the question was about.
    Ref<GameObject> popup = Dialog::Instance->YesNoOpen("CONFIRM_PURCHASE", "CONFIRM", "Lada_Niva_1990");
    ASSERT_TRUE(popup);
    Frames(1);
    EXPECT_EQ(See("0 expect shown \"" + Localization::Get("CONFIRM_PURCHASE") + "\"\n"), "");
    // The shade keeps the page's buttons from being tapped through the popup.
    EXPECT_NE(See("0 tap-text Play\n").find("is covered by UI Root/YesNo/Shade"), std::string::npos);
    // The refused tap on Play must not have started a scene change either.
    EXPECT_EQ(ActiveScene(), SCENES::MAIN);
    EXPECT_EQ(See("0 tap-text No\n"), "");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_pair(Vardo::PopupResult::NO, std::string("Lada_Niva_1990")));
    Seconds(0.3);
    // The Ref turns false once its object is destroyed, so this shows that the popup is gone and
    // not merely hidden.
    EXPECT_FALSE(popup);

    std::vector<Vardo::PopupResult> confirmed;
    ScopedConnection cc =
        MessageConfirm::confirmResult.Subscribe([&](Vardo::PopupResult r) { confirmed.push_back(r); });
    Dialog::Instance->ConfirmOpen("FUEL_TANK", "CONFIRM");
    Frames(1);
    EXPECT_EQ(See("0 tap-text Confirm\n"), "");
    EXPECT_EQ(confirmed, std::vector<Vardo::PopupResult>{Vardo::PopupResult::CONFIRM});
}

TEST_F(PlayerStatusTest, NoticesShowTheirTextForASecond) {
    Open(SCENES::MAP_02);
    Frames(2);
    std::vector<std::string> off;
    ScopedConnection c = MessageNagative::onMessageBoxOff.Subscribe([&](const std::string& k) { off.push_back(k); });
    // Only this notice gets a key; it is what onMessageBoxOff reports when the notice goes away.
    Dialog::Instance->NegativeOpen("NOT_ENOUGH_COINS", "", "fuel");
    Dialog::Instance->PozitiveOpen("TANK_FULL", "");
    Frames(1);
    EXPECT_EQ(See("0 expect shown \"" + Localization::Get("NOT_ENOUGH_COINS") + "\"\n0 expect shown \"" +
                  Localization::Get("TANK_FULL") + "\"\n"),
              "");
    Seconds(1.05);
    EXPECT_EQ(See("0 expect not-shown \"" + Localization::Get("NOT_ENOUGH_COINS") + "\"\n"), "");
    // Exactly one entry: the notice about the full tank adds nothing to this event.
    EXPECT_EQ(off, std::vector<std::string>{"fuel"});
}

TEST_F(PlayerStatusTest, OnAMapAnAwardShowsTheLevelPanelAndAKnockItsPrice) {
    Open(SCENES::MAP_02);
    Frames(2);
    EXPECT_EQ(Text("UI Root/Coins/Label"), "50,000");
    ASSERT_TRUE(LevelSystem::UP && LevelUPGui::Instance && DamagePopup::Instance);
    // The gate is built by hand and OnLevelUP called directly, so no car has to be driven to the
    // finish.
    auto* gate = GameObject::Create("FinishGate")->AddComponent<LevelUP>();
    gate->_UpGuidID = "Map_02-hill";
    gate->_LevelUpVal = 0.4f;
    gate->OnLevelUP();
    LevelUPGui::Instance->ShowLevelView();
    // The panel opens with a delay: still hidden right after the call, visible 1.1 seconds later
    // and hidden again after 3.1.
    EXPECT_FALSE(Active("UI Root/LevelPanel/Body"));
    Seconds(1.1);
    EXPECT_TRUE(Active("UI Root/LevelPanel/Body"));
    EXPECT_EQ(Text("UI Root/LevelPanel/Body/Level"), "1");
    Seconds(2);
    EXPECT_FALSE(Active("UI Root/LevelPanel/Body"));
    // The award of 0.4 is stored as progress, while the panel above still reads level 1.
    EXPECT_NEAR(DB::GetLevel().UpValue, 0.4f, 1e-6);

    DamagePopup::Instance->ShowDamage(7.6f);
    // The price is rounded and padded to three digits: 7.6 becomes 8 and reads -008, where cutting
    // the fraction off would give -007.
    EXPECT_EQ(See("0 expect shown -008\n"), "");
    Seconds(1.25);
    EXPECT_EQ(See("0 expect not-shown -008\n"), "");
}


TEST_F(PlayerStatusTest, TheLanguageButtonsSwitchEveryTextAndRememberTheChoice) {
    Open(SCENES::MAIN);
    Seconds(2.1);
    const Template* t = Resources::Load("UI/Widgets/LanguageButtons");
    ASSERT_NE(t, nullptr);
    Ref<GameObject> buttons = Instantiate(*t, UIRoot::First()->transform());
    buttons->transform()->SetLocalPosition({0, -200, 0});
    Frames(1);
    // A fresh install: the first language shows chosen.
    auto tint = [&](const char* b) { return Color32(At("UI Root/LanguageButtons/" + std::string(b))->GetComponent<UISprite>()->color); };
    EXPECT_NE(tint("English"), tint("Turkish"));
    Color32 chosen = tint("English");
    EXPECT_EQ(See("0 expect shown \"Online lobby\"\n0 tap-text Türkçe\n"), "");
    EXPECT_EQ(Localization::language(), "Turkish");
    EXPECT_EQ(See("0 expect shown Oyna\n0 expect not-shown \"Online lobby\"\n"), "");
    // The 0 is only the fallback for a missing entry, so reading 2 proves that the tap stored the
    // choice.
    EXPECT_EQ(PlayerPrefs::GetInt("TOGLEID", 0), 2);
    EXPECT_EQ(tint("Turkish"), chosen);
    // Shown again (the settings page opened another time): the stored choice.
    Destroy(buttons.get());
    // The tint lookup goes by path, so the old row must be gone before a second one with the same
    // name is made.
    Frames(1);
    Instantiate(*t, UIRoot::First()->transform());
    Frames(1);
    EXPECT_EQ(tint("Turkish"), chosen);
    EXPECT_NE(tint("English"), chosen);
    // The language is shared by the whole process; without this, tests that run later would look
    // for English texts and find Turkish ones.
    Localization::SetLanguage("English");
}

TEST_F(PlayerStatusTest, TheSteppedSliderRowStepsAndShowsOneDecimal) {
    Open(SCENES::MAIN);
    Frames(2);
    GameObject* row = Instantiate(*Resources::Load("UI/Widgets/SteppedSlider"), UIRoot::First()->transform());
    auto* slider = row->GetComponent<GUIMySlider>();
    ASSERT_NE(slider, nullptr);
    slider->SetsVal(0.5f);
    ASSERT_TRUE(UICamera::Tap(At("UI Root/SteppedSlider/Next")));
    EXPECT_EQ(Text("UI Root/SteppedSlider/Value"), "0.6");
    ASSERT_TRUE(UICamera::Tap(At("UI Root/SteppedSlider/Back")));
    // One step is 0.1: from 0.5, Next gives 0.6 and two taps on Back give 0.4.
    ASSERT_TRUE(UICamera::Tap(At("UI Root/SteppedSlider/Back")));
    EXPECT_EQ(Text("UI Root/SteppedSlider/Value"), "0.4");
}

}  // namespace
