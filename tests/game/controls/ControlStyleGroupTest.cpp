// The control-type chooser of the settings panels and its sensitivity slider.
#include <gtest/gtest.h>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Widgets.h"
#include "game/controls/ControlStyleGroup.h"
#include "game/vehicle/TuningSlider.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using namespace engine;
using Vardo::ControlType;

namespace {

// Checks how one slider serves three control types, each with its own stored sensitivity. Opening
// the group loads the stored values and shows the one for the current type; switching type or
// closing writes the slider back for the type being left. The group is built inactive on a
// temporary store, so each test opens it as its own step.
class ControlStyleGroupTest : public testsupport::EngineTest {
  protected:
    ControlStyleGroupTest() {
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
        // Steering and arrow get different values so that a mix-up would show. Gyro is left out on
        // purpose, to exercise its default of 1.
        PlayerPrefs::SetFloat("SteeringSensitivity", 0.4f);
        PlayerPrefs::SetFloat("ArrowSensitivity", 0.7f);
        e.BeginConstruction();
        GameObject* g = GameObject::Create("ControlStyle");
        g->SetActive(false);
        group = g->AddComponent<ControlStyleGroup>();
        auto button = [&](const char* name, ControlType type) {
            GameObject* b = AddUIChild(g, name);
            auto* select = b->AddComponent<ControlSelectButton>();
            select->uISprite = b->AddComponent<UISprite>();
            select->controlType = type;
            return select;
        };
        group->steeringButton = button("Steering", ControlType::STEERINGWHEEL);
        group->gyroButton = button("Gyro", ControlType::ACCELERATION);
        group->arrowButton = button("Arrow", ControlType::BUTTONS);
        GameObject* s = AddUIChild(g, "Sensitivity");
        slider = s->AddComponent<UISlider>();
        auto* tuning = s->AddComponent<TuningSlider>();
        tuning->slider = slider;
        tuning->valueLB = AddUIChild(s, "Value")->AddComponent<UILabel>();
        group->sensitivitySlider = tuning;
        group->controlType = ControlType::STEERINGWHEEL;
        e.EndConstruction();
    }
    // The group stores its sensitivities as it closes, so it goes before the store does.
    ~ControlStyleGroupTest() override {
        // Destroyed at once, because a deferred destroy would let the group write only after the
        // store had closed.
        DestroyImmediate(group->gameObject());
        PlayerPrefs::Close();
    }
    // A button counts as lit when its sprite has the button's own activateColor.
    bool Lit(ControlSelectButton* b) const { return b->uISprite->color == b->activateColor; }

    testsupport::TempDir dir;
    ControlStyleGroup* group = nullptr;
    UISlider* slider = nullptr;
};

TEST_F(ControlStyleGroupTest, OpeningShowsTheStoredSensitivityOfTheTypeBeingEdited) {
    group->gameObject()->SetActive(true);
    EXPECT_FLOAT_EQ(group->steeringSensitivity, 0.4f);
    EXPECT_FLOAT_EQ(group->arrowSensitivity, 0.7f);
    EXPECT_FLOAT_EQ(group->gyroSensitivity, 1);  // never stored
    EXPECT_FLOAT_EQ(slider->value(), 0.4f);
    EXPECT_TRUE(Lit(group->steeringButton));
    EXPECT_FALSE(Lit(group->gyroButton));
    EXPECT_FALSE(Lit(group->arrowButton));
    // The group's current choice is passed to a button as _controlType, while controlType stays
    // the button's own type. The arrow button therefore reads STEERINGWHEEL here.
    EXPECT_EQ(group->arrowButton->_controlType, ControlType::STEERINGWHEEL);
}

TEST_F(ControlStyleGroupTest, SwitchingTypeStoresTheSliderForTheTypeLeft) {
    group->gameObject()->SetActive(true);
    slider->SetValue(0.6f);
    EXPECT_EQ(PlayerPrefs::GetInt("TouchControls", 0), 0);
    // The order inside the switch matters: 0.6 is stored for steering first, then the slider loads
    // 0.7 for the arrows. Loading first would store 0.7 as the steering value.
    group->OnClickArrow();
    EXPECT_EQ(group->controlType, ControlType::BUTTONS);
    EXPECT_EQ(PlayerPrefs::GetInt("TouchControls", 0), 1);  // a desktop shows the chosen controls too
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SteeringSensitivity"), 0.6f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("ArrowSensitivity"), 0.7f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("GyroSensitivity"), 1);
    EXPECT_FLOAT_EQ(slider->value(), 0.7f);
    EXPECT_TRUE(Lit(group->arrowButton));
    EXPECT_FALSE(Lit(group->steeringButton));

    slider->SetValue(0.3f);
    group->OnClickGyro();
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("ArrowSensitivity"), 0.3f);
    // Gyro was never edited, so the slider shows its default of 1 and not the 0.3 just set for the
    // arrows.
    EXPECT_FLOAT_EQ(slider->value(), 1);
    EXPECT_TRUE(Lit(group->gyroButton));

    // Closing stores what the slider shows for the type being edited.
    slider->SetValue(0.2f);
    group->gameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("GyroSensitivity"), 0.2f);
    // Closing writes 0.2 for gyro only; steering keeps the 0.6 saved at the first switch.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SteeringSensitivity"), 0.6f);
}

}  // namespace
