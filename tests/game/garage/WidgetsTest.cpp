// The menus' shared widget behaviours: click flash, open triggers, label styles, anchors, scrolling,
// the stepped slider, chained tweens and the language buttons.
#include <gtest/gtest.h>

#include "GarageFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"
#include "game/garage/GUILanguageButton.h"
#include "game/garage/GUITab.h"
#include "game/garage/GuiWidgets.h"
#include "game/garage/MainSetting.h"
#include "game/garage/MiniSettingPanel.h"
#include "game/garage/ToogleGroupButton.h"
#include "game/garage/TweenManager.h"

namespace garagetest {
namespace {

using namespace engine;

using WidgetsTest = GarageTest;

TEST_F(WidgetsTest, AButtonFlashesAtOnceAndActsAQuarterSecondLater) {
    int acted = 0;
    auto* b = Build([&] {
        GameObject* g = GameObject::Create("Buy");
        // The button is given neither a widget nor a normal colour. It must find this sprite on
        // its own object and remember this colour in order to restore it after the flash.
        g->AddComponent<UISprite>()->color = Color(0.2f, 0.4f, 0.2f, 1);
        auto* button = g->AddComponent<GUIButton>();
        button->ClickColor = Color::yellow();
        button->onClick.push_back([&] { ++acted; });
        return button;
    });
    auto* face = b->GetComponent<UISprite>();
    EXPECT_EQ(b->Widget.get(), face);
    EXPECT_EQ(b->NormColor, Color(0.2f, 0.4f, 0.2f, 1));
    b->OnClick();
    EXPECT_EQ(face->color, Color::yellow());
    // The action has to fall between 0.2 s and 0.3 s after the click. The old colour is back by
    // the second check.
    Seconds(0.2);
    EXPECT_EQ(acted, 0);
    Seconds(0.1);
    EXPECT_EQ(acted, 1);
    EXPECT_EQ(face->color, Color(0.2f, 0.4f, 0.2f, 1));
}

TEST_F(WidgetsTest, OpenTriggersRunEachTimeTheirPanelIsShownAtOnceOrAfterTheirDelay) {
    int now = 0, later = 0;
    auto* panel = Build([&] {
        GameObject* g = GameObject::Create("Panel");
        // Two triggers share one panel, and the one with no delay set must not wait for the other.
        g->AddComponent<GuiOnEnableTrigger>()->EnableEvent.push_back([&] { ++now; });
        auto* delayed = g->AddComponent<GuiOnEnableTrigger>();
        delayed->Delay = 0.5f;
        delayed->EnableEvent.push_back([&] { ++later; });
        return g;
    });
    // Building the panel already counts as showing it, so the immediate trigger has run once
    // before any time passes.
    EXPECT_EQ(now, 1);
    Seconds(0.55);
    EXPECT_EQ(later, 1);
    // Hiding and showing again starts both afresh: the immediate one fires within SetActive, the
    // delayed one needs its half second again.
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_EQ(now, 2);
    EXPECT_EQ(later, 1);
    Seconds(0.55);
    EXPECT_EQ(later, 2);
}

TEST_F(WidgetsTest, LabelsTakeTheSizeOfTheirStyleAndLoseTheirGradient) {
    const std::pair<Vardo::LabelStyle, int> cases[] = {
        {Vardo::LabelStyle::Norm, 28},       {Vardo::LabelStyle::Header, 32},       {Vardo::LabelStyle::Info, 24},
        {Vardo::LabelStyle::ButtonText, 32}, {Vardo::LabelStyle::CarListPrice, 26}, {Vardo::LabelStyle(9), 32},
    };
    for (auto [style, size] : cases) {
        auto* label = Build([&] {
            GameObject* g = GameObject::Create("Label");
            auto* l = g->AddComponent<UILabel>();
            // The starting size matches no expected size and the gradient starts on, so a helper
            // that did nothing would fail every case.
            l->fontSize = 11;
            l->applyGradient = true;
            g->AddComponent<LabelHelper>()->labelStyle = style;
            return l;
        });
        EXPECT_EQ(label->fontSize, size) << int(style);
        EXPECT_FALSE(label->applyGradient);
    }
}

TEST_F(WidgetsTest, AnAnchorPlacesItsPanelForOneAndAHalfSecondsAfterItIsShown) {
    auto* anchor = Build([] {
        GameObject* g = GameObject::Create("Panel");
        auto* a = g->AddComponent<UIAnchor>();
        // Switched off first, so that finding it on afterwards proves the helper enabled it.
        a->SetEnabled(false);
        g->AddComponent<AnchorHelper>();
        return a;
    });
    EXPECT_TRUE(anchor->enabled());
    // The checks at 1.45 s and 1.55 s enclose the moment the helper switches the anchor off again.
    Seconds(1.45);
    EXPECT_TRUE(anchor->enabled());
    Seconds(0.1);
    EXPECT_FALSE(anchor->enabled());
}

TEST_F(WidgetsTest, AScrollPanelMovesOneStepASecondAfterItsFirstFrame) {
    auto* view = Build([] {
        GameObject* g = GameObject::Create("List");
        auto* sv = g->AddComponent<UIScrollView>();
        sv->movement = UIScrollView::Movement::Vertical;
        // With vertical movement one step becomes (0, 80, 0). The view must still be at zero after
        // 0.9 s and have moved exactly once by 1.05 s.
        sv->scrollStep = 80;
        g->AddComponent<AutoScrollPanel>();
        return sv;
    });
    Seconds(0.9);
    EXPECT_EQ(view->scrolled(), Vector3::zero());
    Seconds(0.15);
    EXPECT_EQ(view->scrolled(), Vector3(0, 80, 0));
}

TEST_F(WidgetsTest, TheSteppedSliderShowsOneDecimalAndStopsAtItsEnds) {
    auto* s = Build([] {
        GameObject* g = GameObject::Create("Volume");
        auto* slider = g->AddComponent<UISlider>();
        // The value is set before the change handler is connected, so the "0.9" checked below
        // comes from the slider component's own start and not from OnChange.
        slider->SetValue(0.9f);
        auto* my = g->AddComponent<GUIMySlider>();
        my->slider = slider;
        // This is a number of steps, not a step size: 10 gives a stepValue of 1 / 10 = 0.1.
        my->step = 10;
        my->infoText = "Volume";
        my->infoLB = GameObject::Create("Info")->AddComponent<UILabel>();
        my->valueLB = GameObject::Create("Value")->AddComponent<UILabel>();
        slider->onChange.push_back([my] { my->OnChange(); });
        return my;
    });
    EXPECT_FLOAT_EQ(s->stepValue, 0.1f);
    EXPECT_EQ(s->infoLB->text(), "Volume");
    EXPECT_EQ(s->valueLB->text(), "0.9");
    // From 0.9 one step reaches 1.0, and the next click must stay there instead of going to 1.1.
    // The lower end is checked the same way from 0.
    s->ClickNext();
    EXPECT_EQ(s->valueLB->text(), "1.0");
    s->ClickNext();
    EXPECT_FLOAT_EQ(s->sVal(), 1.0f);
    s->SetsVal(0);
    s->ClickBack();
    EXPECT_EQ(s->sVal(), 0.0f);
    EXPECT_EQ(s->valueLB->text(), "0.0");
    // A drag is not tied to the steps and reaches the label through onChange. 0.25 is exact in
    // binary, so "0.3" requires halves to round up; rounding halves to even would show 0.2.
    s->slider->SetValue(0.25f);  // a drag
    EXPECT_EQ(s->valueLB->text(), "0.3");
}

// Three steps under one chain, each sliding from x = 0 to x = 100 in 0.5 s with a 0.2 s pause
// between them. X(i) == 100 therefore means that step i has finished, and activeSelf tells whether
// it has been shown yet.
class TweenChainTest : public GarageTest {
  protected:
    TweenChainTest() {
        chain = Build([&] {
            GameObject* g = GameObject::Create("Reveal");
            auto* m = g->AddComponent<TweenManager>();
            m->duration = 0.5f;
            m->time = 0.2f;
            for (int i = 0; i < 3; ++i) {
                GameObject* step = GameObject::Create("Step" + std::to_string(i));
                step->transform()->SetParent(g->transform(), false);
                auto* t = step->AddComponent<TweenPosition>();
                t->from = Vector3::zero();
                t->to = {100, 0, 0};
                // The order in this list is the playing order, and Step() and Play(1) count by the
                // same index.
                m->tweens.emplace_back(t);
            }
            sound = g->AddComponent<AudioSource>();
            // With this off, the sound can only be playing because the chain started it.
            sound->playOnAwake = false;
            sound->clip = AudioClip::Create("pop", 1);
            m->audioSource = sound;
            return m;
        });
    }
    GameObject* Step(int i) const { return chain->tweens[std::size_t(i)]->gameObject(); }
    float X(int i) const { return Step(i)->transform()->localPosition().x; }
    TweenManager* chain = nullptr;
    AudioSource* sound = nullptr;
};

TEST_F(TweenChainTest, EachTweenWaitsForTheOneBeforeAndItsPause) {
    // Building the chain hides all its steps before anything is played.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(Step(i)->activeSelf());
    chain->Play();
    EXPECT_TRUE(Step(0)->activeSelf());
    EXPECT_FALSE(Step(1)->activeSelf());
    // Step 0 runs from 0 to 0.5 s, step 1 from 0.7 to 1.2 s and step 2 from 1.4 to 1.9 s. The
    // checks fall at 0.55 s, inside the first pause, at 0.75 s, just after step 1 appears, and at
    // 2.25 s, when all is done.
    Seconds(0.55);
    EXPECT_EQ(X(0), 100);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_FALSE(Step(1)->activeSelf());  // the pause
    Seconds(0.2);
    EXPECT_TRUE(Step(1)->activeSelf());
    EXPECT_LT(X(1), 100);
    Seconds(1.5);
    EXPECT_EQ(X(2), 100);
    EXPECT_FALSE(chain->isplay);
}

TEST_F(TweenChainTest, ATapWhilePlayingShowsEveryRemainingStepFinishedAtOnce) {
    // Playing starts at index 1, so step 0 is skipped and stays hidden throughout.
    chain->Play(1);
    EXPECT_FALSE(Step(0)->activeSelf());
    // Only 0.1 s in, step 1 is still moving and step 2 has not been shown, so the tap has one
    // running and one waiting step to finish.
    Seconds(0.1);
    InputSystem::Current().MouseButtonDown(0);
    // The button is held across whole frames so that the chain's update gets to see the press.
    Frames(2);
    InputSystem::Current().MouseButtonUp(0);
    EXPECT_FALSE(chain->isplay);
    EXPECT_FALSE(Step(0)->activeSelf());  // before the start point: untouched
    EXPECT_EQ(X(1), 100);
    EXPECT_EQ(X(2), 100);
    // The extra second makes sure that no leftover of the chain moves or hides the steps again
    // after the skip.
    Seconds(1);
    EXPECT_EQ(X(2), 100);
    EXPECT_TRUE(Step(2)->activeSelf());
}

TEST_F(WidgetsTest, TheRememberedLanguageButtonShowsSelectedAndAClickSwitchesTheTexts) {
    Localization::LoadText(R"({"languages": ["English", "Turkish"], "texts": {"PLAY": {"English": "Play", "Turkish": "Oyna"}}})");
    const Color32 active{255, 170, 40, 255};
    // Called twice: the second set of buttons has the same group and ids, but starts from what the
    // first one stored.
    auto make = [&] {
        return Build([&] {
            GameObject* group = GameObject::Create("Languages");
            std::vector<GUILanguageButton*> out;
            int id = 1;
            for (const char* lang : {"English", "Turkish"}) {
                GameObject* g = GameObject::Create(lang);
                g->transform()->SetParent(group->transform(), false);
                g->AddComponent<UISprite>();
                auto* t = g->AddComponent<ToogleGroupButton>();
                t->groupID = 4;
                // Ids start at 1, so they cannot be confused with the 0 that GetInt gives for a
                // missing choice.
                t->buttonID = id++;
                t->activeColor = active;
                auto* b = g->AddComponent<GUILanguageButton>();
                b->LanguageName = lang;
                out.push_back(b);
            }
            return out;
        });
    };
    auto tint = [](GUILanguageButton* b) { return Color32(b->GetComponent<UISprite>()->color); };
    auto buttons = make();
    // A fresh install: the first button.
    EXPECT_EQ(tint(buttons[0]), active);
    EXPECT_EQ(tint(buttons[1]), Color32(255, 255, 255, 255));
    // The tap goes through the UI camera to the object, which carries both the group button and
    // the language button. One click has to change the tint, the stored id and the language.
    ASSERT_TRUE(UICamera::Tap(buttons[1]->gameObject()));
    EXPECT_EQ(Localization::language(), "Turkish");
    EXPECT_EQ(PlayerPrefs::GetInt(GUILanguageButton::kToggleKey, 0), 2);
    EXPECT_EQ(tint(buttons[1]), active);
    EXPECT_EQ(tint(buttons[0]), Color32(255, 255, 255, 255));
    // Shown again later (another page, another run): the stored choice.
    Destroy(buttons[0]->transform()->parent()->gameObject());
    Frames(1);
    buttons = make();
    EXPECT_EQ(tint(buttons[1]), active);
    EXPECT_EQ(tint(buttons[0]), Color32(255, 255, 255, 255));
    // Done by hand, as this test loaded the texts itself and its fixture is a plain alias.
    Localization::Unload();
}

}  // namespace
}  // namespace garagetest

namespace garagetest {
namespace {

using namespace engine;

TEST_F(WidgetsTest, TabsShowTheirOwnPanelAndAPickBeforeTheDefaultStands) {
    struct Made {
        GUITab* tab;
        GameObject* panel;
    };
    auto make = [&](int group, int id, bool isDefault) {
        return Build([&] {
            GameObject* g = GameObject::Create("Tab");
            auto* t = g->AddComponent<GUITab>();
            t->ColorWidget = g->AddComponent<UISprite>();
            t->TabPanel = GameObject::Create("Page");
            t->GroupID = group;
            t->ButtonID = id;
            t->IsDefault = isDefault;
            return Made{t, t->TabPanel.get()};
        });
    };
    // The first group has a default and another tab; the lone tab of group 2 has the same id as
    // "controls" but no default, so its page shows whether groups are kept apart.
    Made sound = make(1, 0, true), controls = make(1, 1, false), other = make(2, 1, false);
    // The default tab clicks itself a while after it is shown, so the pages are checked only after
    // that.
    Seconds(0.8);
    EXPECT_TRUE(sound.panel->activeSelf());
    EXPECT_FALSE(controls.panel->activeSelf());
    EXPECT_TRUE(other.panel->activeSelf()) << "another group's tab is left alone";
    EXPECT_EQ(sound.tab->ColorWidget->color, Color(sound.tab->ActiveColor));
    EXPECT_EQ(controls.tab->ColorWidget->color, Color(controls.tab->PassiveColor));

    controls.tab->OnClick();
    EXPECT_FALSE(sound.panel->activeSelf());
    EXPECT_TRUE(controls.panel->activeSelf());
    // A hidden tab does not hear its group.
    controls.tab->gameObject()->SetActive(false);
    // The hidden tab misses this click and does not close its page, so two pages of one group can
    // be open until it is shown and hears a click again.
    sound.tab->OnClick();
    EXPECT_TRUE(controls.panel->activeSelf());

    // A player who picks a tab before the default's own click keeps it.
    Made a = make(3, 0, true), b = make(3, 1, false);
    // Two frames let the tabs start, yet are too short for the default's delayed click. The full
    // second after the pick gives that click time to come and be ignored.
    Frames(2);
    b.tab->OnClick();
    Seconds(1);
    EXPECT_TRUE(b.panel->activeSelf());
    EXPECT_FALSE(a.panel->activeSelf());
}

TEST_F(WidgetsTest, TheTwoStateButtonShowsTheHandAndTheAcceleratorByTheirKeysAndColours) {
    auto* b = Build([] {
        GameObject* g = GameObject::Create("Hand");
        auto* t = g->AddComponent<GUITogleButton>();
        t->buttonSprite = g->AddComponent<UISprite>();
        GameObject* text = GameObject::Create("Label");
        text->transform()->SetParent(g->transform(), false);
        // The label and its localiser share one object. No texts are loaded in this test, so the
        // keys "Left" and "Right" are expected to appear as they are.
        t->buttonText = text->AddComponent<UILabel>();
        t->localize = text->AddComponent<UILocalize>();
        t->normalKey = "Left";
        t->pressedKey = "Right";
        t->buttontype = Vardo::Buttontype::CONTROLSTYLE;
        return t;
    });
    struct Case {
        Vardo::Buttontype type;
        bool pressedAfterClick;
        const char* text;
    };
    // The hand shows pressed for the right; the accelerator shows pressed while it does not slide.
    for (Case c : {Case{Vardo::Buttontype::CONTROLSTYLE, true, "Right"}, Case{Vardo::Buttontype::ACSLIDE, false, "Left"}}) {
        // One button serves both cases, so the type and both states are put back before each
        // click.
        b->buttontype = c.type;
        b->ControlStyle = Vardo::ControlStyle::LEFT;
        b->togle = false;
        b->OnClick();
        EXPECT_EQ(b->buttonText->text(), c.text);
        EXPECT_EQ(b->buttonSprite->color, Color(c.pressedAfterClick ? b->pressedColor : b->normalColor));
        EXPECT_EQ(b->buttonText->color, b->buttonSprite->color);
    }
    // The accelerator case ran last, so this checks its stored state: on, although the button is
    // drawn as normal.
    EXPECT_TRUE(b->togle);
}

}  // namespace
}  // namespace garagetest

namespace garagetest {
namespace {

using namespace engine;

TEST_F(WidgetsTest, ARadioButtonShownAfterItsGroupsChoiceShowsIt) {
    auto make = [&](int id, bool shown) {
        return Build([&] {
            GameObject* g = GameObject::Create("Choice");
            auto* b = g->AddComponent<GuiToggleButton>();
            b->GroupID = 77;
            b->ButtonID = id;
            b->RectSprite = g->AddComponent<UISprite>();
            // Hidden while still being built, so the second button has not been shown when the
            // choice is made.
            g->SetActive(shown);
            return b;
        });
    };
    GuiToggleButton* shownFirst = make(0, true);
    GuiToggleButton* later = make(1, false);
    // The page picks the hidden one before its buttons show.
    later->SetDefault();
    EXPECT_EQ(shownFirst->RectSprite->color, Color(shownFirst->NormColor));
    // Showing the button must make it catch up with the choice made while it was hidden, with no
    // further click.
    later->gameObject()->SetActive(true);
    EXPECT_EQ(later->RectSprite->color, Color(later->ToggleColor));
}

}  // namespace
}  // namespace garagetest
