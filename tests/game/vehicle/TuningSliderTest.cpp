// The stepped tuning slider and the test panel.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Widgets.h"
#include "game/data/Sfx.h"
#include "game/vehicle/GUITuningDemo.h"
#include "game/vehicle/TuningRig.h"
#include "game/vehicle/TuningSlider.h"

namespace tuningtest {
namespace {

// Takes the engine and the temporary store from the rig; only the panel test also builds the car.
class TuningSliderTest : public CarRig {
  protected:
    // A slider with its labels; it wakes once it is built.
    TuningSlider* MakeSlider(float step, bool limited, float min = 0, float max = 1, float value = 0) {
        // Step, limits and labels have to be set before the component wakes, since it already
        // clamps its value and fills the labels then. The bracket delays waking until everything
        // is in place.
        e.BeginConstruction();
        GameObject* g = GameObject::Create("Slider");
        auto* slider = g->AddComponent<UISlider>();
        slider->SetValue(value);
        auto* ts = g->AddComponent<TuningSlider>();
        ts->slider = slider;
        ts->infoLB = GameObject::Create("Info")->AddComponent<UILabel>();
        ts->valueLB = GameObject::Create("Value")->AddComponent<UILabel>();
        ts->step = step;
        ts->infoText = "WHEEL_SIZE";
        ts->LimitEnable = limited;
        ts->MinSlideVal = min;
        ts->MaxSlideVal = max;
        // Connects the slider to the component, so that any change of value refreshes the label.
        // The captured pointer belongs to the same object as the slider.
        slider->onChange.push_back([ts] { ts->OnChangeSlide(); });
        e.EndConstruction();
        Frames(1);
        return ts;
    }
    // The interface sound for the step buttons, to hear them.
    AudioSource* MakeClickSound() {
        GameObject* g = GameObject::Create("Sfx");
        auto* sfx = g->AddComponent<Sfx>();
        auto* src = g->AddComponent<SfxSource>();
        src->SfxName = Vardo::Sfx::BUTTON2;
        src->AudioSfx = g->AddComponent<AudioSource>();
        // With automatic playing off, a sound that plays after a click can only have been started
        // by that click.
        src->AudioSfx->playOnAwake = false;
        src->AudioSfx->clip = AudioClip::Create("click", 0.2f);
        sfx->SfxSources.emplace_back(src);
        return src->AudioSfx.get();
    }
};

TEST_F(TuningSliderTest, ALimitedSliderPassesItsMaximumByLessThanAStepThenStopsAndBlinks) {
    AudioSource* click = MakeClickSound();
    // Ten steps make each click worth 0.1, and the start of 0.75 lies less than one step below the
    // maximum of 0.8.
    TuningSlider* s = MakeSlider(10, true, 0.1f, 0.8f, 0.75f);
    EXPECT_EQ(s->infoLB->text(), "WHEEL_SIZE");
    EXPECT_EQ(s->valueLB->text(), "0.75");
    s->ClickNext();
    EXPECT_TRUE(click->isPlaying());
    // The value was still below the maximum, so a whole step is allowed: 0.75 + 0.1 = 0.85, with
    // no blink. The next click starts beyond the maximum, so it falls back to 0.80 and turns the
    // label red.
    EXPECT_NEAR(s->sVal(), 0.85f, 1e-6);
    EXPECT_EQ(s->valueLB->text(), "0.85");
    EXPECT_EQ(s->valueLB->color, Color::white());
    s->ClickNext();
    EXPECT_FLOAT_EQ(s->sVal(), 0.8f);
    EXPECT_EQ(s->valueLB->text(), "0.80");
    EXPECT_EQ(s->valueLB->color, Color::red());
    // Red at 0.45 seconds and white at 0.55 puts the length of the blink at about half a second.
    Seconds(0.45);
    EXPECT_EQ(s->valueLB->color, Color::red());
    Seconds(0.1);
    EXPECT_EQ(s->valueLB->color, Color::white());

    // Back at the minimum: held there with a blink.
    s->SetsVal(0.15f);
    // The lower end works the same way: 0.15 - 0.1 = 0.05 passes the minimum of 0.1 once, and the
    // next click returns to 0.1 and blinks.
    s->ClickBack();
    EXPECT_NEAR(s->sVal(), 0.05f, 1e-6);
    s->ClickBack();
    EXPECT_FLOAT_EQ(s->sVal(), 0.1f);
    EXPECT_EQ(s->valueLB->color, Color::red());
}

TEST_F(TuningSliderTest, AnUnlimitedSliderStaysAtItsEnds) {
    // Four steps make each click worth 0.25. The slider starts at its end, so Next has nowhere to
    // go.
    TuningSlider* s = MakeSlider(4, false, 0, 1, 1);
    s->ClickNext();
    EXPECT_FLOAT_EQ(s->sVal(), 1);
    s->ClickBack();
    EXPECT_FLOAT_EQ(s->sVal(), 0.75f);
    s->SetsVal(0);
    s->ClickBack();
    EXPECT_FLOAT_EQ(s->sVal(), 0);
    EXPECT_EQ(s->valueLB->text(), "0.00");
    s->ClickNext();
    EXPECT_FLOAT_EQ(s->sVal(), 0.25f);
    EXPECT_EQ(s->valueLB->text(), "0.25");
    EXPECT_EQ(s->valueLB->color, Color::white());
}

TEST_F(TuningSliderTest, LimitsHoldTheLowerEndOnWritesAndBothEndsWhenEnabled) {
    TuningSlider* s = MakeSlider(10, true, 0.3f, 0.6f, 0.9f);
    EXPECT_FLOAT_EQ(s->sVal(), 0.6f);  // clamped when it was enabled
    // Unlike a click, a direct write may not go below the minimum: 0.1 is raised to 0.3.
    s->SetsVal(0.1f);
    EXPECT_FLOAT_EQ(s->sVal(), 0.3f);
    s->SetsVal(0.95f);
    EXPECT_FLOAT_EQ(s->sVal(), 0.95f);  // a write may pass the maximum
    s->slider->SetValue(0.4f);          // a drag updates the label
    EXPECT_EQ(s->valueLB->text(), "0.40");
}

TEST_F(TuningSliderTest, TheTestPanelTakesTheBuilderValuesThenDrivesTheBuilder) {
    BuildCar();
    Frames(2);
    // Set after the builder has started, so the panel must pick up this value when it starts
    // itself.
    builder->springSetting.springForce = 0.6f;
    e.BeginConstruction();
    GameObject* panel = GameObject::Create("TuningDemo");
    auto* demo = panel->AddComponent<GUITuningDemo>();
    demo->vc = car;
    TuningSlider* sliders[5];
    for (int i = 0; i < 5; ++i) {
        // These sliders have no labels, limits or callback of their own; they only carry values
        // between the panel and the builder.
        GameObject* g = GameObject::Create("S");
        g->transform()->SetParent(panel->transform());
        auto* ts = g->AddComponent<TuningSlider>();
        ts->slider = g->AddComponent<UISlider>();
        sliders[i] = ts;
    }
    demo->WheelSize = sliders[0];
    demo->WheelWidth = sliders[1];
    demo->WheelOffset = sliders[2];
    demo->SpringLong = sliders[3];
    demo->SpringForce = sliders[4];
    e.EndConstruction();
    Frames(1);
    // The panel was given only the car and finds the builder on it.
    EXPECT_EQ(demo->CB.get(), builder);
    // Offset and spring length were not set by this test, so they show what the builder itself
    // holds; the force is the 0.6 written above.
    EXPECT_FLOAT_EQ(sliders[2]->sVal(), 1);
    EXPECT_FLOAT_EQ(sliders[3]->sVal(), 0.2f);
    EXPECT_FLOAT_EQ(sliders[4]->sVal(), 0.6f);

    sliders[0]->SetsVal(1);
    // The width slider goes to its lowest value while the size is at its highest. The expected
    // width is still the largest, 0.25 * 1.6 = 0.4.
    sliders[1]->SetsVal(0);
    sliders[2]->SetsVal(0);
    Frames(2);
    EXPECT_FLOAT_EQ(tyres->connection(0).radius(), kRadius * 1.3f);
    // The width follows the size whatever the width slider says.
    EXPECT_FLOAT_EQ(wheels[0].wc->tyreWidth, kWidth * 1.6f);
    // Offset 0 selects the builder's minWidthDistance of 0.1, so the front left wheel moves from x
    // = -0.8 to -0.7.
    EXPECT_FLOAT_EQ(wheels[0].object->transform()->localPosition().x, -kHalfTrack + 0.1f);
}

}  // namespace
}  // namespace tuningtest
