// The small course parts: a turning marker, and an arcade gate that swings open once as the car passes
// and closes again on the arcade's restart.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/ProceduralAudio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Tweens.h"
#include "game/events/ArcadeGameManager.h"
#include "game/events/GateParts.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine;

class GatePartsTest : public testsupport::EngineTest {};

TEST_F(GatePartsTest, AMarkerTurnsAtItsSpeed) {
    e.BeginConstruction();
    auto* turn = GameObject::Create("Marker")->AddComponent<CheckPointRotate>();
    turn->speed = 90;
    e.EndConstruction();
    Seconds(1);
    // One second at 90 degrees a second; the tolerance of 2 leaves room for a frame more or less.
    EXPECT_NEAR(turn->transform()->eulerAngles().y, 90, 2);
}

TEST_F(GatePartsTest, AnArcadeGateSwingsOpenOnceAndClosesOnRestart) {
    e.BeginConstruction();
    GameObject* gate = GameObject::Create("Gate");
    auto* box = gate->AddComponent<BoxCollider>();
    // As a trigger the box reports the car without stopping it. It reaches half a unit to each
    // side along z, so a car waiting at z = -30 is well outside.
    box->SetIsTrigger(true);
    box->SetSize({6, 3, 1});
    auto* trigger = gate->AddComponent<GateTrigger>();
    // The wings mirror each other: side -1 ends at -90 degrees and side 1 at +90.
    for (float side : {-1.0f, 1.0f}) {
        GameObject* wing = GameObject::Create(side < 0 ? "Left" : "Right");
        wing->transform()->SetParent(gate->transform(), false);
        auto* tween = wing->AddComponent<TweenRotation>();
        tween->from = {0, 0, 0};
        tween->to = {0, side * 90, 0};
        tween->duration = 0.5f;
        // Switched off, so the wings stay closed until the gate itself starts the swing.
        tween->SetEnabled(false);
        (side < 0 ? trigger->Tleft : trigger->Tright) = tween;
    }
    trigger->Sfx = gate->AddComponent<AudioSource>();
    // With no play on awake, a playing source later proves that the gate started it. Looping keeps
    // it playing up to the check, however short the clip is.
    trigger->Sfx->playOnAwake = false;
    trigger->Sfx->loop = true;
    trigger->Sfx->clip = ProceduralAudio::InterfaceEffect("BUTTON");
    GameObject* car = GameObject::Create("Car");
    car->tag = "Car";
    car->transform()->SetPosition({0, 0, -30});
    // Without gravity the car stays where the test puts it.
    car->AddComponent<Rigidbody>()->SetUseGravity(false);
    car->AddComponent<BoxCollider>();
    e.EndConstruction();
    Frames(2);
    // A pass is a jump into the gate, a tenth of a second for the physics to notice the overlap,
    // and a jump back out. Leaving matters: the second pass has to be a new entry.
    auto pass = [&] {
        car->transform()->SetPosition({0, 0, 0});
        Seconds(0.1);
        car->transform()->SetPosition({0, 0, -30});
    };
    pass();
    // A cleared isEn means the gate is spent until the next restart.
    EXPECT_FALSE(trigger->isEn);
    EXPECT_TRUE(trigger->Sfx->isPlaying());
    // Twice the tween's half second, so the swing is over when the angle is read.
    Seconds(1);
    EXPECT_NEAR(trigger->Tright->transform()->localEulerAngles().y, 90, 1) << "swung open";
    pass();
    EXPECT_FALSE(trigger->isEn) << "once";
    ArcadeGameManager::OnArcade_Restart.Raise();
    // Time for the swing back. The restart also sets isEn again, so the next pass would open the
    // gate once more.
    Seconds(1);
    EXPECT_TRUE(trigger->isEn);
    EXPECT_NEAR(trigger->Tright->transform()->localEulerAngles().y, 0, 1) << "closed again";
}

}  // namespace
