// Mud on the car's materials, clumps that stick to a tyre and fly off, and bushes that burst.
#include <gtest/gtest.h>

#include <cmath>

#include "content/testtrack/TestTrack.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Effects.h"
#include "engine/render/Renderer.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "game/terrain/BushEffect.h"
#include "game/terrain/DirtyMaterials.h"
#include "game/terrain/MudParticle.h"
#include "game/terrain/MudParticleSystem.h"
#include "game/vehicle/WheelSetSystem.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// These tests drive real components through the fixture's engine: mud shown on materials, a clump
// pinned to a wheel, and a bush that bursts. Each builds its objects between BeginConstruction and
// EndConstruction, setting fields there so they are in place before the first frame. It then
// changes one condition, runs frames or seconds, and reads back material properties, flags,
// parents or particle sizes. Waiting comes before reading because the components do much of their
// work during frames.
class DirtTest : public testsupport::EngineTest {};

// The angular velocity at which the wheel reports exactly this rpm.
void SetRpm(WheelController& w, float rpm) {
    // Dividing and letting the wheel multiply back can round to a neighbouring float, so this is
    // only a starting point.
    const float guess = rpm / 9.5492966f;
    // Tries the guess and the next 31 floats upwards, then the same downwards, until rpm()
    // compares equal.
    for (float dir : {1e9f, -1e9f}) {
        float av = guess;
        for (int i = 0; i < 32; ++i, av = std::nextafter(av, dir)) {
            w.angularVelocity = av;
            if (w.rpm() == rpm) return;
        }
    }
    // FAIL returns from this helper only; the calling test carries on with the last speed tried.
    FAIL() << "no angular velocity gives " << rpm << " rpm";
}

TEST_F(DirtTest, TheBodyShowsDirtScaledByTheColoursAlphaTheTyresTheWholeAmount) {
    e.BeginConstruction();
    GameObject* car = GameObject::Create("Car");
    auto* wheelSet = car->AddComponent<WheelSetSystem>();
    auto tyre = std::make_shared<Material>();
    wheelSet->WheelList.push_back({nullptr, tyre, nullptr});
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetParent(car->transform());
    auto* paint = body->AddComponent<MeshRenderer>();
    auto shared = std::make_shared<Material>();
    paint->SetSharedMaterial(shared);
    auto* dirt = car->AddComponent<DirtyMaterials>();
    dirt->meshRenderer.emplace_back(paint);
    auto kit = std::make_shared<Material>();
    dirt->materials.push_back(kit);
    e.EndConstruction();
    Frames(1);
    // The test never assigned this reference; the component found the wheel set on its own car.
    EXPECT_EQ(dirt->wheelSetSystem.get(), wheelSet);

    // Until the map gives its colour nothing is written.
    dirt->dirtIntensity = 1;
    // The intensity is already 1, so the missing properties show that the colour holds the writing
    // back, not a zero amount.
    Frames(1);
    EXPECT_FALSE(kit->HasProperty("_DirtIntensity"));
    EXPECT_FALSE(tyre->HasProperty("_MudIntensity"));

    // With alpha 0.5 and intensity 1 the body and kit materials get 1 x 0.5 = 0.5, while the tyre
    // gets 1.
    const Color mud(0.4f, 0.3f, 0.2f, 0.5f);
    dirt->SetColor(mud);
    EXPECT_EQ(paint->material()->GetColor("_DirtColor"), mud);
    EXPECT_EQ(kit->GetColor("_DirtColor"), mud);
    EXPECT_EQ(tyre->GetColor("_DirtColor"), mud);
    Frames(1);
    EXPECT_FLOAT_EQ(paint->material()->GetFloat("_DirtIntensity"), 0.5f);
    EXPECT_FLOAT_EQ(kit->GetFloat("_DirtIntensity"), 0.5f);
    EXPECT_FLOAT_EQ(tyre->GetFloat("_MudIntensity"), 1);
    // The body part writes its own copy; the shared body material stays clean.
    EXPECT_FALSE(shared->HasProperty("_DirtIntensity"));

    // Read with no frame in between: the listed material drops to 0 at once, while the renderer's
    // own copy keeps its 0.5.
    dirt->SetMaterialDirty();
    EXPECT_FLOAT_EQ(kit->GetFloat("_DirtIntensity"), 0);
    EXPECT_FLOAT_EQ(paint->material()->GetFloat("_DirtIntensity"), 0.5f);
}

TEST_F(DirtTest, AClumpFliesOffOnlyAboveTwoHundredAndFiftyRpmForwards) {
    e.BeginConstruction();
    GameObject* w = GameObject::Create("Wheel");
    auto* wheel = w->AddComponent<WheelController>();
    GameObject* g = GameObject::Create("Clump");
    g->tag = "MudParticle";
    auto* box = g->AddComponent<BoxCollider>();
    auto* clump = g->AddComponent<MudParticle>();
    clump->meshCollider = box;
    e.EndConstruction();
    // Turns false once the object is destroyed; after that the raw pointers g, box and clump must
    // not be used.
    Ref<GameObject> ref = g;
    clump->OnPin(wheel);
    EXPECT_TRUE(clump->en);
    EXPECT_FALSE(box->enabled());
    // Exactly 250 tests that the limit itself does not fling; a plain division might land just
    // above it.
    SetRpm(*wheel, 250);
    Frames(2);
    EXPECT_TRUE(ref);
    // The size of 400 is well past the limit, so the comparison must use the signed speed.
    wheel->angularVelocity = -400 / 9.5492966f;  // backwards never flings it
    Frames(2);
    EXPECT_TRUE(ref);
    // One whole rpm over the limit dwarfs any rounding, so SetRpm is not needed.
    wheel->angularVelocity = 251 / 9.5492966f;
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(DirtTest, AWheelOnAClumpPicksItUpOnlyWhileTheEngineRuns) {
    content::BuildSlab(-20, 20, -20, 20);
    GameObject* car = content::BuildTestCar("Scout", {0, 0, 0}, Quaternion::identity());
    auto* vc = car->GetComponent<VehicleController>();
    WheelController* fl = vc->wheels()[0];
    // A flat clump under the front-left tyre.
    auto mesh = std::make_shared<Mesh>();
    Vector3 at = fl->transform()->position();
    // A 0.6 m square centred under the wheel and raised 1 cm, so that the tyre meets it before the
    // slab.
    mesh->SetVertices({{at.x - 0.3f, 0.01f, at.z - 0.3f},
                       {at.x + 0.3f, 0.01f, at.z - 0.3f},
                       {at.x + 0.3f, 0.01f, at.z + 0.3f},
                       {at.x - 0.3f, 0.01f, at.z + 0.3f}});
    // Both triangles face up: for 0, 2, 1 the edges (0.6, 0, 0.6) and (0.6, 0, 0) have the cross
    // product (0, 0.36, 0).
    mesh->SetTriangles({0, 2, 1, 0, 3, 2});
    e.BeginConstruction();
    GameObject* g = GameObject::Create("Clump");
    g->tag = "MudParticle";
    auto* collider = g->AddComponent<MeshCollider>();
    collider->SetSharedMesh(mesh);
    auto* clump = g->AddComponent<MudParticle>();
    clump->meshCollider = collider;
    auto* system = car->AddComponent<MudParticleSystem>();
    system->vc = vc;
    e.EndConstruction();
    Seconds(1);
    // Proves the tyre really rests on the clump, so the unset flag below comes from the stopped
    // engine and not from a missed contact.
    ASSERT_TRUE(fl->isGrounded());
    ASSERT_EQ(fl->wheelHit().gameObject(), g);
    EXPECT_FALSE(clump->en);

    vc->engine.Start();
    Seconds(1);
    EXPECT_TRUE(clump->en);
    EXPECT_EQ(clump->wheel.get(), fl);
    // Hanging on the visual makes the clump turn with the tyre.
    EXPECT_EQ(g->transform()->parent(), fl->visual->transform());
    EXPECT_FALSE(collider->enabled());
}

TEST_F(DirtTest, ABushBurstsWhenACarBrushesItAndItsLeavesShrinkOneUnitASecond) {
    e.BeginConstruction();
    GameObject* bush = GameObject::Create("Bush");
    bush->transform()->SetPosition({0, 0, 0});
    auto* trigger = bush->AddComponent<BoxCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetSize({2, 2, 2});
    auto* ps = bush->AddComponent<ParticleSystem>();
    auto* effect = bush->AddComponent<BushEffect>();
    // startSize is the authored size of a burst; startsize, read below, is the current size that
    // shrinks.
    effect->startSize = 1.5f;
    GameObject* cart = GameObject::Create("Cart");
    cart->tag = "Car";
    cart->transform()->SetPosition({10, 0, 0});
    cart->AddComponent<BoxCollider>();
    auto* rb = cart->AddComponent<Rigidbody>();
    // Kinematic bodies stay where SetPosition puts them, so gravity cannot carry them out of the
    // trigger.
    rb->SetIsKinematic(true);
    // Built like the cart but without the "Car" tag, the one difference that should matter.
    GameObject* other = GameObject::Create("Crate");
    other->transform()->SetPosition({-10, 0, 0});
    other->AddComponent<BoxCollider>();
    other->AddComponent<Rigidbody>()->SetIsKinematic(true);
    e.EndConstruction();
    Frames(2);
    EXPECT_FLOAT_EQ(ps->main().startSize, 0);

    other->transform()->SetPosition({0, 0, 0});
    Seconds(0.1);
    EXPECT_FLOAT_EQ(effect->startsize, 0);  // not a car

    cart->transform()->SetPosition({0, 0, 0});
    Seconds(0.1);
    // A burst starts at 1.5 and loses at most about 0.1 in this time, leaving roughly 1.4.
    ASSERT_GT(effect->startsize, 1.3f);
    float before = effect->startsize;
    Seconds(0.5);
    EXPECT_NEAR(before - effect->startsize, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(ps->main().startSize, effect->startsize);
    // The cart still stands in the trigger, yet the leaves go on shrinking, so only entering sets
    // off a burst.
    Seconds(2);
    EXPECT_LE(effect->startsize, 0);
    // Some 2.6 s of unchecked shrinking would reach about -1.1; the shrinking stops on the first
    // step at or below zero, which may overshoot slightly.
    EXPECT_GT(effect->startsize, -0.05f);
}

}  // namespace
