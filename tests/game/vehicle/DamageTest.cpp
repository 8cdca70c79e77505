// Damage from hard knocks: the tolerance, the cool-down, what counts as a knock, the popup's price, and a
// game car driven into a wall on Map_02.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"
#include "engine/vehicle/VehicleController.h"
#include "game/flow/FlowFixture.h"
#include "game/flow/SceneCarLoader.h"
#include "game/vehicle/DamageSystem.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine;

// Most of these tests hand a made-up collision straight to the damage system and record what its
// event raises, as entries of this struct with the time, amount and key. The clock moves only when
// a test runs frames, so the cool-down can be stepped through exactly. Further tests let physics
// make the collision, show the popup for its lifetime, and drive a game car into a wall on a real
// map.
struct Damage {
    double at;
    float amount;
    std::string key;
};

class DamageTest : public testsupport::EngineTest {
  protected:
    DamageTest() {
        e.BeginConstruction();
        car = GameObject::Create("Car");
        car->tag = "Car";
        damage = car->AddComponent<DamageSystem>();
        // With a tolerance of 8 a knock at 10 counts and one at 8 does not.
        damage->DamageTolarance = 8;
        GameObject* body = GameObject::Create("Body");
        body->tag = "Car";
        // The collider sits on a child of the car, not on the object that holds the damage system.
        // It stands for the car's side of a contact.
        body->transform()->SetParent(car->transform(), false);
        self = body->AddComponent<BoxCollider>();
        rock = GameObject::Create("Rock")->AddComponent<BoxCollider>();
        GameObject* other = GameObject::Create("OtherCar");
        // The tag is what sets this collider apart from the rock, which has none assigned.
        other->tag = "Car";
        otherCar = other->AddComponent<BoxCollider>();
        e.EndConstruction();
        Frames(1);
        c = DamageSystem::CarOnDamage.Subscribe(
            [this](float amount, const std::string& key) { seen.push_back({e.clock.time, amount, key}); });
    }
    // Builds a collision with a single contact whose normal lies along the relative velocity, so
    // the whole speed goes into the knock. The car's side is its body unless own is given, which
    // lets a test fake a contact between two foreign colliders. The handler is called directly,
    // without a physics step.
    void Hit(float speed, Collider* other, Collider* own = nullptr) {
        Collision col;
        col.collider = other;
        col.gameObject = other->gameObject();
        col.relativeVelocity = {0, 0, -speed};
        col.contacts.push_back({Vector3::zero(), {0, 0, -1}, own ? own : self, other, 0});
        damage->OnCollisionEnter(col);
    }
    GameObject* car = nullptr;
    DamageSystem* damage = nullptr;
    Collider *self = nullptr, *rock = nullptr, *otherCar = nullptr;
    std::vector<Damage> seen;
    // Declared after seen, so it is destroyed first and the callback is disconnected while the
    // list it writes to still exists.
    ScopedConnection c;
};

TEST_F(DamageTest, AKnockPastTheToleranceCountsHalfItsSpeedAtMostOnceEveryTwoSeconds) {
    double start = e.clock.time;
    Hit(10, rock);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].amount, 5);
    EXPECT_EQ(seen[0].key, "Damage");
    Seconds(1);
    // This knock must be dropped without restarting the cool-down. If it did restart it, the wait
    // would last until second 3 and the knock at 2.5 would be lost too.
    Hit(10, rock);  // in the cool-down
    EXPECT_EQ(seen.size(), 1u);
    Seconds(1.5);
    Hit(11, rock);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].amount, 5);  // 5.5, as a whole number
    EXPECT_NEAR(seen[1].at - start, 2.5, 0.02);
}

TEST_F(DamageTest, WhatCountsAsAKnock) {
    struct Case {
        const char* what;
        float tolerance, speed;
        bool raised;
        float amount;
    };
    // The amount is half the speed with the fraction cut off. 1.5 gives 0.75 and so 0, yet the
    // event is still raised because the speed is past the tolerance; 300 gives 150 with no upper
    // limit.
    const Case cases[] = {
        {"at the tolerance: not past it", 8, 8, false, 0},
        {"a small knock past a small tolerance is raised as nothing", 1, 1.5f, true, 0},
        {"a huge knock is raised whole, not clamped", 8, 300, true, 150},
    };
    for (const Case& k : cases) {
        seen.clear();
        // The clock stands still between the cases, so the cool-down left by the previous knock is
        // cleared by hand.
        damage->CollEn = true;
        damage->DamageTolarance = k.tolerance;
        Hit(k.speed, rock);
        ASSERT_EQ(seen.size(), k.raised ? 1u : 0u) << k.what;
        if (k.raised) {
            EXPECT_EQ(seen[0].amount, k.amount) << k.what;
        }
    }
    seen.clear();
    // Armed again, so that the silence below comes from the kind of contact and not from the
    // cool-down.
    damage->CollEn = true;
    Hit(20, otherCar);  // two cars touching
    Hit(20, rock, rock);  // a contact that is not the car's own body
    // Amounts of zero or less raise nothing, even when Damage is called directly.
    damage->Damage(0);
    damage->Damage(-3);
    EXPECT_TRUE(seen.empty());
}

TEST_F(DamageTest, ABodyThrownAtAWallIsDamagedByTheRealCollision) {
    e.BeginConstruction();
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition({0, 0, 10});
    wall->AddComponent<BoxCollider>()->SetSize({20, 4, 1});
    auto* body = car->AddComponent<Rigidbody>();
    // Without gravity the body flies straight at the wall instead of falling below it.
    body->SetUseGravity(false);
    body->SetMass(1200);
    e.EndConstruction();
    // The wall's near face is at z = 9.5, so at 12 m/s the body arrives in under a second, well
    // within the limit of 2. Half of 12 gives the expected 6.
    body->SetVelocity({0, 0, 12});
    ASSERT_TRUE(e.RunUntil([&] { return !seen.empty(); }, 2));
    EXPECT_EQ(seen[0].amount, 6);
}

TEST(DamagePrice, APriceShowsAsAMinusAndAtLeastThreeRoundedDigits) {
    // Prices are rounded to the nearest whole number, unlike damage amounts, which are cut: 7.6
    // becomes 8 and is padded to 008, and 99.5 becomes 100. Three digits are a minimum, so 1234
    // stays whole.
    const std::pair<float, const char*> cases[] = {
        {7.6f, "-008"}, {0, "-000"}, {42, "-042"}, {1234.4f, "-1234"}, {99.5f, "-100"}};
    for (auto [price, text] : cases) EXPECT_EQ(DamagePopup::PriceText(price), text) << price;
}

TEST_F(DamageTest, APopupShowsItsPriceAndGoesAfterOnePointTwoSeconds) {
    // The template is registered under the same name that Resources::Load is given below. It
    // carries just the label that the price is written to.
    Templates::Register("test/DamageItem", [] {
        GameObject* g = GameObject::Create("DamageItem");
        auto* item = g->AddComponent<ShowDamageItem>();
        item->priceLB = g->AddComponent<UILabel>();
        return g;
    });
    auto* popup = GameObject::Create("Hud")->AddComponent<DamagePopup>();
    popup->ShowDamageTemplate = Resources::Load("test/DamageItem");
    Frames(1);
    EXPECT_EQ(DamagePopup::Instance.get(), popup);
    popup->ShowDamage(7.6f);
    // A Ref turns false once its object is destroyed, so it can be tested after the popup has
    // gone, where a plain pointer could not.
    Ref<GameObject> shown = GameObject::Find("DamageItem");
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetComponent<UILabel>()->text(), "-008");
    // The checks bracket the lifetime of 1.2 seconds: still there at 1.1, gone at 1.25.
    Seconds(1.1);
    EXPECT_TRUE(shown);
    Seconds(0.15);
    EXPECT_FALSE(shown);
}

// The game's own car, on the game's own map, driven with the keyboard into a wall.
class WallRunTest : public flowtest::FlowTest {};

TEST_F(WallRunTest, DrivingIntoAWallOnMap02RaisesTheDamage) {
    std::vector<float> amounts;
    ScopedConnection c =
        DamageSystem::CarOnDamage.Subscribe([&](float amount, const std::string&) { amounts.push_back(amount); });
    Open(SCENES::MAP_02);
    // The instance is tested first because the loader may not exist yet in the first frames after
    // the map is opened.
    ASSERT_TRUE(e.RunUntil([] { return SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR; }, 3));
    GameObject* car = SceneCarLoader::Instance->LOADED_CAR;
    auto* vc = car->GetComponent<VehicleController>();
    // The throttle is pressed only once the engine runs.
    ASSERT_TRUE(e.RunUntil([&] { return vc->engine.isRunning(); }, 3));
    float tolerance = car->GetComponent<DamageSystem>()->DamageTolarance;
    // A concrete wall across the way, 40 m ahead.
    Vector3 at = car->transform()->position() + car->transform()->forward() * 40;
    GameObject* wall = GameObject::Create("Wall");
    wall->transform()->SetPosition(at);
    // Turned like the car, the wall lies square across its path with its 30 m side.
    wall->transform()->SetRotation(car->transform()->rotation());
    wall->AddComponent<BoxCollider>()->SetSize({30, 12, 1});

    ASSERT_TRUE(UICamera::Tap(At("UI Root/HILO/HI")));  // high range, no limiter
    InputSystem::Current().KeyDown(KeyCode::W);
    float top = 0;
    bool hit = e.RunUntil(
        [&] {
            // The top speed is gathered while waiting, since the speed after the impact no longer
            // tells how fast the car arrived.
            top = std::max(top, vc->speed());
            return !amounts.empty();
        },
        15);
    InputSystem::Current().KeyUp(KeyCode::W);
    ASSERT_TRUE(hit) << "top speed " << top << " m/s, tolerance " << tolerance;
    EXPECT_GT(top, tolerance);
    // A knock has to be past the tolerance to be raised, and its amount is half the speed, cut to
    // a whole number. A tolerance of 8 would therefore mean at least 4.
    EXPECT_GE(amounts[0], std::trunc(tolerance / 2));
    // The knock was the wall's: the car is right before it (its centre half a car length away).
    float toWall = Vector3::Dot(at - car->transform()->position(), car->transform()->forward());
    // The distance is measured to the middle of a wall 1 m thick, so more than 0.5 means that the
    // car's origin has not passed the near face.
    EXPECT_GT(toWall, 0.5f);
    EXPECT_LT(toWall, 4.0f);
}

}  // namespace
