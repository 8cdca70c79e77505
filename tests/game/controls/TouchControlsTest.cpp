// The touch widgets, driven through the UI camera's real dispatch on a 1280 x 720 screen.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Tweens.h"
#include "engine/ui/UITestSupport.h"
#include "game/controls/ArrowGroup.h"
#include "game/controls/Pedals.h"
#include "game/controls/SteeringWheel_V1.h"

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;

// Builds a wheel centred on the root with a 300 x 300 touch area. The tests drive it with fingers
// or set its fields directly, then step frames and read tAngle, the wheel's angle in degrees, and
// difAngle, that angle divided by 360.
class WheelTest : public uitest::UITest {
  protected:
    WheelTest() {
        GameObject* g = AddUIChild(root, "SteeringWheel");
        g->tag = "steeringwheel";
        auto* box = g->AddComponent<UICollider>();
        // Keeps the box at 300 x 300 instead of letting it follow the widgets. Touches within 150
        // units of the centre on both axes count as on the wheel.
        box->autoSize = false;
        box->size = {300, 300, 0};
        image = AddUIChild(g, "Image");
        // Deliberately not the size of the box, so that the setup test can tell that the wheel
        // resized its image.
        image->AddComponent<UISprite>()->SetDimensions(120, 120);
        handle = AddUIChild(g, "Handle");
        wheel = g->AddComponent<SteeringWheel_V1>();
        wheel->direksiyon = handle;
        wheel->direksiyonTexture = image;
        // The wheel sets itself up in its first frame, so the handle and image have to be assigned
        // before it runs.
        Frames(1);
    }
    // A point at radius r around the wheel's centre, degrees counter-clockwise from the right.
    static Vector2 OnCircle(float degrees, float r = 100) {
        // With the default radius, 90 degrees gives the point (0, 100) above the centre and 180
        // gives (-100, 0). Both lie well inside the box.
        float rad = degrees * kPi / 180;
        return At(r * std::cos(rad), r * std::sin(rad));
    }
    // Moves finger id around the wheel from one angle to another in one-degree frames.
    void Turn(int id, float from, float to) {
        // Starts one step past `from`, where the finger already is; 90.5 to 180.5 sends 90 moves.
        // Small steps leave no doubt about the direction, even over more than a full circle. The
        // 1e-3 margin keeps rounding from dropping the last step, and equal angles send nothing.
        float step = to > from ? 1.0f : -1.0f;
        for (float a = from + step; step > 0 ? a <= to + 1e-3f : a >= to - 1e-3f; a += step) {
            InputSystem::Current().TouchMove(id, OnCircle(a));
            Frames(1);
        }
    }
    // Puts a finger on the wheel at an angle and lets the first move event take its bearing.
    void Grab(int id, float degrees) {
        // Lands a quarter of a degree short so that the following move really changes the
        // position. That move only sets the reference bearing and does not turn the wheel.
        InputSystem::Current().TouchBegin(id, OnCircle(degrees - 0.25f));
        Frames(1);
        InputSystem::Current().TouchMove(id, OnCircle(degrees));
        Frames(1);
    }

    GameObject* image = nullptr;
    GameObject* handle = nullptr;
    SteeringWheel_V1* wheel = nullptr;
};

// Checks what the wheel works out for itself: the image takes the size of the collider, the UI
// camera is found, and a TouchID of -1 stands for no finger.
TEST_F(WheelTest, FirstFrameSetsTheWheelUp) {
    EXPECT_EQ(SteeringWheel_V1::instance.get(), wheel);
    EXPECT_FLOAT_EQ(wheel->sensitive, 0.6f);
    EXPECT_EQ(wheel->TouchID, -1);
    EXPECT_EQ(image->GetComponent<UISprite>()->width(), 300);
    EXPECT_EQ(image->GetComponent<UISprite>()->height(), 300);
    ASSERT_TRUE(wheel->UiCamera);
    EXPECT_EQ(wheel->UiCamera->gameObject()->name, "Camera");
}

TEST_F(WheelTest, AQuarterTurnCounterClockwiseSteersLeftByTheWheelsRatio) {
    Grab(1, 90.5f);
    EXPECT_NEAR(wheel->tAngle, 0, 1e-3);
    Turn(1, 90.5f, 180.5f);
    // The wheel turns 1.2 degrees for one degree of the finger, so 90 becomes 108.
    // Counter-clockwise is negative. The path also crosses 180 degrees, where a bearing measured
    // from -180 to 180 changes sign, and the turn must carry on without a jump.
    EXPECT_NEAR(wheel->tAngle, -108, 0.5);
    EXPECT_EQ(wheel->TouchID, 1);
    EXPECT_FALSE(wheel->touchOut);
    // The image turns the other way round, by the same amount.
    EXPECT_NEAR(image->transform()->localEulerAngles().z, 108, 0.5);
    // The output follows at the next move event.
    InputSystem::Current().TouchMove(1, OnCircle(180.75f));
    Frames(1);
    // -108 / 360 is -0.3. The extra quarter degree adds less than 0.001, which the tolerance
    // covers.
    EXPECT_NEAR(wheel->difAngle, -0.3, 0.002);
}

// The finger goes 30 degrees clockwise, and 30 x 1.2 gives +36.
TEST_F(WheelTest, ClockwiseTurnsSteerRight) {
    Grab(1, 225);
    Turn(1, 225, 195);
    EXPECT_NEAR(wheel->tAngle, 36, 0.5);
}

TEST_F(WheelTest, TurningPastTheLastTenDegreesSnapsToTheStop) {
    Grab(1, 90.5f);
    // 310 degrees of finger travel would be 372 on the wheel. The stop is at 360, so the angle
    // must be exactly -360 and the output exactly -1.
    Turn(1, 90.5f, 400.5f);
    EXPECT_FLOAT_EQ(wheel->tAngle, -360);
    InputSystem::Current().TouchMove(1, OnCircle(401));
    Frames(1);
    EXPECT_FLOAT_EQ(wheel->difAngle, -1);
    // Further turning stays at the stop.
    Turn(1, 401, 420);
    EXPECT_FLOAT_EQ(wheel->tAngle, -360);
}

// The wheel comes back by 25 degrees a frame and never swings past the centre. From 100 it reaches
// 0 in the fourth frame by a full step and clears touchOut one frame later. From 90 the last 15
// degrees are less than a step, so it lands on 0 and clears touchOut in the same frame.
TEST_F(WheelTest, LettingGoReturnsToCentreFrameByFrame) {
    struct Case {
        float start;
        std::vector<float> frames;  // tAngle after each frame, from the release frame on
        int frameCentred;           // the frame (1-based) whose return clears touchOut
    };
    const Case cases[] = {{100, {75, 50, 25, 0, 0}, 5}, {90, {65, 40, 15, 0}, 4}, {-40, {-15, 0}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        InputSystem::Current().TouchBegin(7, At(0, 100));
        Frames(1);
        // The angle is planted after the press has been handled, so the release starts from a
        // round number. The image gets the opposite sign, as it would have after a real turn.
        wheel->TouchID = 7;
        wheel->tAngle = c.start;
        image->transform()->SetLocalEulerAngles({0, 0, -c.start});
        InputSystem::Current().TouchEnd(7);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            Frames(1);
            EXPECT_FLOAT_EQ(wheel->tAngle, c.frames[i]) << "frame " << i + 1;
            // During the return the output keeps up with the angle in the same frame, unlike while
            // turning, where it waits for the next move.
            EXPECT_FLOAT_EQ(wheel->difAngle, c.frames[i] / 360) << "frame " << i + 1;
            EXPECT_EQ(wheel->touchOut, int(i) + 1 < c.frameCentred) << "frame " << i + 1;
        }
        // The image must end upright as well. It is compared with a tolerance because its rotation
        // is built up over several frames.
        EXPECT_TRUE(
            Quaternion::Approximately(image->transform()->localRotation(), Quaternion::identity(), 0.01f));
    }
}

TEST_F(WheelTest, MovingOffTheWheelLetsGoOnlyForALoneFinger) {
    Grab(1, 90.5f);
    Turn(1, 90.5f, 110.5f);
    // Twenty degrees of finger travel make about 24 on the wheel.
    ASSERT_LT(wheel->tAngle, -20);
    // A second finger on the gas pedal, moving off the wheel: the wheel stays held.
    InputSystem::Current().TouchBegin(2, At(500, -250));
    Frames(1);
    InputSystem::Current().TouchMove(2, At(510, -250));
    Frames(1);
    EXPECT_FALSE(wheel->touchOut);
    EXPECT_EQ(wheel->TouchID, 1);
    InputSystem::Current().TouchEnd(2);
    // Finger 2 has to be gone before the next move, or finger 1 would not count as alone.
    Frames(2);
    // The lone finger slides off the wheel.
    InputSystem::Current().TouchMove(1, At(400, 0));
    Frames(1);
    EXPECT_EQ(wheel->TouchID, -1);
    // Either outcome is allowed: 24 degrees is less than one return step of 25, so the wheel may
    // already be centred in the frame that lets go.
    EXPECT_TRUE(wheel->touchOut || wheel->tAngle == 0);
    Frames(5);
    EXPECT_FLOAT_EQ(wheel->tAngle, 0);
    EXPECT_FALSE(wheel->touchOut);
}

TEST_F(WheelTest, DisablingZeroesTheOutput) {
    wheel->difAngle = -0.5f;
    wheel->SetEnabled(false);
    // Read without stepping a frame. Disabling must clear the output itself, because a disabled
    // wheel gets no later update to do it.
    EXPECT_FLOAT_EQ(wheel->difAngle, 0);
}

// Widget makes a sprite with a collider at a given place under the root. The tests then add the
// control under test and touch it at that same place.
class PedalTest : public uitest::UITest {
  protected:
    GameObject* Widget(const std::string& name, float x, float y, int w = 100, int h = 100) {
        GameObject* g = AddUIChild(root, name);
        g->transform()->SetLocalPosition({x, y, 0});
        g->AddComponent<UISprite>()->SetDimensions(w, h);
        g->AddComponent<UICollider>();
        return g;
    }
};

TEST_F(PedalTest, PedalOutputsOneWhilePressed) {
    GameObject* g = Widget("Gas", 500, -250);
    auto* pedal = g->AddComponent<PedalButton>();
    pedal->pressObj = g->GetComponent<UISprite>();
    pedal->pressColor = {200, 40, 40, 255};
    GameObject* dbg = AddUIChild(root, "Debug");
    pedal->dbgLB = dbg->AddComponent<UILabel>();

    InputSystem::Current().TouchBegin(3, At(500, -250));
    Frames(2);
    EXPECT_TRUE(pedal->pressed);
    EXPECT_FLOAT_EQ(pedal->ValueOutput, 1);
    EXPECT_EQ(pedal->dbgLB->text(), "1");
    EXPECT_EQ(Color32(g->GetComponent<UISprite>()->color), Color32(200, 40, 40, 255));

    InputSystem::Current().TouchEnd(3);
    Frames(1);
    EXPECT_FLOAT_EQ(pedal->ValueOutput, 0);
    EXPECT_EQ(pedal->dbgLB->text(), "0");
    EXPECT_EQ(g->GetComponent<UISprite>()->color, Color::white());

    // Hidden while held: it lets go.
    InputSystem::Current().TouchBegin(4, At(500, -250));
    Frames(2);
    ASSERT_FLOAT_EQ(pedal->ValueOutput, 1);
    // Finger 4 is still down here and no frame follows, so the pedal has to let go in its own
    // disable step without waiting for a release event.
    g->SetActive(false);
    EXPECT_FALSE(pedal->pressed);
    EXPECT_FLOAT_EQ(pedal->ValueOutput, 0);
    EXPECT_EQ(g->GetComponent<UISprite>()->color, Color::white());
}

TEST_F(PedalTest, SlideAcceleratorFallsBackToZero) {
    e.BeginConstruction();
    GameObject* g = Widget("Slide", 500, 0, 80, 300);
    auto* slider = g->AddComponent<UISlider>();
    slider->backgroundWidget = g->GetComponent<UISprite>();
    GameObject* fill = AddUIChild(g, "Fill");
    auto* fillSprite = fill->AddComponent<UISprite>();
    fillSprite->SetDimensions(80, 300);
    fillSprite->type = UISprite::Type::Filled;
    fillSprite->fillDirection = UISprite::FillDirection::Vertical;
    slider->foregroundWidget = fillSprite;
    slider->fillDirection = UIProgressBar::FillDirection::BottomToTop;
    auto* slide = g->AddComponent<SlidePedalButton>();
    slide->gazSlide = slider;
    GameObject* thumb = Widget("Thumb", 0, 0, 80, 40);
    // Must come before AcOnPress is added, because that component finds its slider through the
    // parent.
    thumb->transform()->SetParent(g->transform(), false);
    auto* acc = thumb->AddComponent<AcOnPress>();
    e.EndConstruction();
    Frames(1);
    EXPECT_EQ(acc->slider.get(), slider);      // taken from the parent
    EXPECT_FLOAT_EQ(slide->ValueOutput(), 0);  // enabled: at 0

    // The track is 300 high around y = 0, so it runs from -150 to 150. A touch at 75 gives (75 +
    // 150) / 300 = 0.75.
    InputSystem::Current().TouchBegin(1, At(500, 75));  // three quarters up the track
    Frames(1);
    EXPECT_NEAR(slide->ValueOutput(), 0.75, 0.01);
    InputSystem::Current().TouchEnd(1);
    Frames(1);
    EXPECT_FLOAT_EQ(slide->ValueOutput(), 0);

    slider->SetValue(0.5f);
    // Called directly to test the thumb's own release path. Together with lifting the finger from
    // the track and disabling the pedal, that makes three ways back to zero.
    acc->OnPress(false);
    EXPECT_FLOAT_EQ(slide->ValueOutput(), 0);
    slider->SetValue(0.5f);
    slide->SetEnabled(false);
    EXPECT_FLOAT_EQ(slider->value(), 0);
}

TEST_F(PedalTest, HandBrakeLeverIsLatched) {
    GameObject* g = Widget("HandBrake", -500, -250);
    GameObject* lever = AddUIChild(g, "Lever");
    auto* tween = lever->AddComponent<TweenRotation>();
    // `from` is the pulled position at 40 degrees and `to` the resting one, so pulling the lever
    // plays the tween backwards.
    tween->from = {0, 0, 40};
    tween->to = {0, 0, 0};
    tween->duration = 0.1f;
    // Kept off so that the lever does not start moving before the first touch.
    tween->SetEnabled(false);
    auto* hb = g->AddComponent<HandBrakePedal>();
    hb->TRotation = tween;
    hb->pressObj = g->GetComponent<UISprite>();
    hb->pressColor = {255, 0, 0, 255};

    InputSystem::Current().TouchBegin(1, At(-500, -250));
    Frames(1);
    // The colour follows the press, while the status is checked only after the finger has lifted.
    EXPECT_EQ(Color32(hb->pressObj->color), Color32(255, 0, 0, 255));
    InputSystem::Current().TouchEnd(1);
    Frames(1);
    EXPECT_TRUE(hb->status);
    EXPECT_EQ(hb->pressObj->color, Color::white());
    EXPECT_EQ(tween->direction(), -1);  // pulled: towards `from`
    // Five times the tween's duration, so the lever has settled before its angle is read.
    Seconds(0.5);
    EXPECT_TRUE(hb->status);  // stays on with no finger on it
    EXPECT_NEAR(lever->transform()->localEulerAngles().z, 40, 0.1);

    Touch(At(-500, -250));
    EXPECT_FALSE(hb->status);
    EXPECT_EQ(tween->direction(), 1);
    Seconds(0.5);
    EXPECT_NEAR(lever->transform()->localEulerAngles().z, 0, 0.1);
}

// Two buttons under one group, whose LeftRightData runs from -1 for left to 1 for right.
class ArrowTest : public PedalTest {
  protected:
    ArrowTest() {
        GameObject* g = AddUIChild(root, "Arrows");
        group = g->AddComponent<ArrowGroup>();
        for (auto [name, x] : {std::pair{"Left", -500.0f}, std::pair{"Right", -350.0f}}) {
            GameObject* b = Widget(name, x, -250);
            b->transform()->SetParent(g->transform(), false);
            auto* arrow = b->AddComponent<ArrowButton>();
            arrow->pressObj = b->GetComponent<UISprite>();
            (std::string(name) == "Left" ? group->Left : group->Right) = arrow;
        }
        // The share of the remaining distance covered per frame; the expected numbers below follow
        // from it.
        group->PresedSmooth = 0.2f;
        Frames(1);
    }
    ArrowGroup* group = nullptr;
};

// One frame moves the value by a fifth of what is left to the target: 0.2, then 0.2 + 0.8 x 0.2 =
// 0.36, then 0.488. After the release the target is 0, so the value shrinks to 0.8 of itself
// instead of dropping at once.
TEST_F(ArrowTest, PressingRightEasesTowardsOne) {
    InputSystem::Current().TouchBegin(1, At(-350, -250));
    const float expected[] = {0.2f, 0.36f, 0.488f, 0.5904f};
    for (float v : expected) {
        Frames(1);
        EXPECT_NEAR(group->LeftRightData, v, 1e-5);
    }
    InputSystem::Current().TouchEnd(1);
    Frames(1);
    EXPECT_NEAR(group->LeftRightData, 0.5904f * 0.8f, 1e-5);
}

// Same easing as for one arrow, but towards -1, so three frames give -0.488. Right stays pressed
// and is merely outvoted; the two do not cancel out.
TEST_F(ArrowTest, LeftWinsWhenBothArePressed) {
    InputSystem::Current().TouchBegin(1, At(-350, -250));
    InputSystem::Current().TouchBegin(2, At(-500, -250));
    Frames(3);
    EXPECT_TRUE(group->Left->pressed);
    EXPECT_TRUE(group->Right->pressed);
    EXPECT_NEAR(group->LeftRightData, -0.488f, 1e-5);
}

// The finger lifts while the group is hidden, so the button cannot count on seeing that release.
// Without letting go on hide, the arrow would still be steering when shown again.
TEST_F(ArrowTest, HidingTheGroupZeroesItAndLetsGo) {
    InputSystem::Current().TouchBegin(1, At(-500, -250));
    Frames(3);
    group->gameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(group->LeftRightData, 0);
    InputSystem::Current().TouchEnd(1);
    Frames(1);
    group->gameObject()->SetActive(true);
    Frames(2);
    EXPECT_FLOAT_EQ(group->LeftRightData, 0);
    EXPECT_FALSE(group->Left->pressed);
}

}  // namespace
