// What the car's wheels do to the world they touch: dig ruts on a deformable map, print tracks into mud
// meshes, throw splashes at water, and keep near terrain tiles switched on.
#include <gtest/gtest.h>

#include <cmath>

#include "content/testtrack/TestTrack.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Effects.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "game/flow/SceneCarLoader.h"
#include "game/terrain/ColliderPartical.h"
#include "game/terrain/DeformDetails.h"
#include "game/terrain/DeformHitDetect.h"
#include "game/terrain/MudCollisionDetected.h"
#include "game/terrain/TerrainDeformer.h"
#include "game/terrain/TerrainDistance.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

class WheelContactTest : public testsupport::EngineTest {
  protected:
    WheelContactTest() {
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
        e.BeginConstruction();
        loader = GameObject::Create("CarSpawner")->AddComponent<SceneCarLoader>();
        loader->SetEnabled(false);  // the test places the car itself
        e.EndConstruction();
    }
    ~WheelContactTest() override { PlayerPrefs::Close(); }

    // The test car at rest at the origin, announced as the scene's car.
    void Car() {
        car = content::BuildTestCar("Scout", {0, 0, 0}, Quaternion::identity());
        vc = car->GetComponent<VehicleController>();
        loader->LOADED_CAR = car;
        Seconds(1.5);
        for (WheelController* w : vc->wheels()) ASSERT_TRUE(w->isGrounded());
    }
    // Holds the car where it stands with every wheel's last contact, so a test can set the wheels'
    // speeds itself.
    void Freeze() {
        car->GetComponent<Rigidbody>()->SetIsKinematic(true);
        vc->SetEnabled(false);
    }
    // Sets the wheel to read exactly that rpm; when no speed reads exactly that, to the nearest reading
    // past it (away from zero), so a bound is tested from its far side.
    static void SetRpm(WheelController& w, float rpm) {
        const float guess = rpm / 9.5492966f;
        float past = 0;
        bool havePast = false;
        for (float dir : {1e9f, -1e9f}) {
            float av = guess;
            for (int i = 0; i < 64; ++i, av = std::nextafter(av, dir)) {
                w.angularVelocity = av;
                if (w.rpm() == rpm) return;
                bool beyond = rpm >= 0 ? w.rpm() > rpm : w.rpm() < rpm;
                if (beyond && (!havePast || std::fabs(av) < std::fabs(past))) {
                    past = av;
                    havePast = true;
                }
            }
        }
        w.angularVelocity = past;
    }

    testsupport::TempDir dir;
    SceneCarLoader* loader = nullptr;
    GameObject* car = nullptr;
    VehicleController* vc = nullptr;
};

class DiggingTest : public WheelContactTest {
  protected:
    // A 32 m mud tile with 0.125 m cells under the car, and a probe on every wheel.
    void Map(Vardo::GAME_TYPE type) {
        loader->GAME_TYPE = type;
        auto data = std::make_shared<TerrainData>();
        data->SetHeightmapResolution(257);
        data->SetSize({32, 20, 32});
        data->SetAlphamapResolution(64);
        data->SetTerrainLayers({TerrainLayer{"Mud"}});
        data->SetHeights(0, 0, Array2D<float>(257, 257, 0.25f));
        e.BeginConstruction();
        GameObject* details = GameObject::Create("DeformDetails");
        details->AddComponent<DeformDetails>()->GroundList = {{0, 0.0001f, 0.01f}};
        GameObject* t = GameObject::Create("Terrain");
        t->tag = "Terrain";
        t->transform()->SetPosition({-16, -5, -16});
        t->AddComponent<Terrain>()->SetTerrainData(data);
        t->AddComponent<TerrainCollider>()->SetTerrainData(data);
        deformer = t->AddComponent<TerrainDeformer>();
        e.EndConstruction();
        Car();
        e.BeginConstruction();
        for (WheelController* w : vc->wheels())
            probes.push_back(w->gameObject()->AddComponent<DeformHitDetect>());
        e.EndConstruction();
        Frames(1);
    }
    // Cells dug in one physics step with every wheel at that rpm.
    long long DigAt(float rpm) {
        for (WheelController* w : vc->wheels()) SetRpm(*w, rpm);
        long long before = deformer->cellsLowered();
        auto steps = e.clock.fixedStepCount;
        while (e.clock.fixedStepCount == steps) e.Frame(0.01);
        return deformer->cellsLowered() - before;
    }

    TerrainDeformer* deformer = nullptr;
    std::vector<DeformHitDetect*> probes;
};

TEST_F(DiggingTest, AWheelDigsOnlyBetweenThreeAndTwoHundredRpm) {
    Map(Vardo::GAME_TYPE::DEFORM_MAP);
    Freeze();
    for (DeformHitDetect* p : probes) {
        EXPECT_TRUE(p->canUpdate);
        EXPECT_TRUE(p->deformEn);
    }
    struct Case {
        float rpm;
        bool digs;
    };
    for (Case c : {Case{0, false}, Case{3, false}, Case{3.5f, true}, Case{199.99f, true}, Case{200, false},
                   Case{-200, false}, Case{-50, true}, Case{250, false}}) {
        SCOPED_TRACE(c.rpm);
        long long dug = DigAt(c.rpm);
        if (c.digs)
            EXPECT_GT(dug, 4 * 10);  // four footprints of about 30 cells
        else
            EXPECT_EQ(dug, 0);
    }
    // The footprint: tyre width + 0.4 m across, one step deep per m/s of tread speed.
    WheelController* w = vc->wheels()[0];
    EXPECT_FLOAT_EQ(w->tyreWidth + DeformHitDetect::kFootprintMargin, 0.65f);
}

TEST_F(DiggingTest, NothingIsDugOnOtherMapsOrWhenThePlayerSwitchedItOff) {
    Map(Vardo::GAME_TYPE::MAP);
    Freeze();
    for (DeformHitDetect* p : probes) EXPECT_FALSE(p->canUpdate);
    EXPECT_EQ(DigAt(50), 0);
}

TEST_F(DiggingTest, TheSwitchIsReadOnceWhenTheProbeStarts) {
    PlayerPrefs::SetInt("GRNDDFRMv2", 1);
    Map(Vardo::GAME_TYPE::DEFORM_MAP);
    Freeze();
    EXPECT_FALSE(probes[0]->deformEn);
    EXPECT_TRUE(probes[0]->canUpdate);
    PlayerPrefs::SetInt("GRNDDFRMv2", 0);
    EXPECT_EQ(DigAt(50), 0);
}

TEST_F(DiggingTest, DrivingOverMudLeavesRutsNoDeeperThanTheLimit) {
    Map(Vardo::GAME_TYPE::DEFORM_MAP);
    vc->engine.Start();
    vc->input.vertical = 0.3f;
    Seconds(3);
    vc->input.vertical = -1;
    Seconds(6);
    ASSERT_GT(deformer->cellsLowered(), 100);
    const TerrainData& live = *Terrain::activeTerrain()->terrainData();
    float deepest = 0;
    for (int y = 0; y < 257; ++y)
        for (int x = 0; x < 257; ++x)
            deepest = std::max(deepest, deformer->CloneData->GetHeight(x, y) - live.GetHeight(x, y));
    EXPECT_GT(deepest, 0);
    EXPECT_LE(deepest, 0.01f * 20 + 1e-4f);
}

TEST_F(WheelContactTest, AParkedWheelEarlierInTheOrderStopsThePrintsOfTheWheelsAfterIt) {
    GameObject* slab = content::BuildSlab(-10, 10, -10, 10);
    slab->tag = "Mud";
    e.BeginConstruction();
    auto* mud = slab->AddComponent<MudCollisionDetected>();
    mud->texture = std::make_shared<UpdatableTexture>(64, 64);
    mud->texture->shader = std::make_shared<TrackUpdateShader>();
    mud->brushSize = 0.05f;
    e.EndConstruction();
    Frames(2);
    EXPECT_TRUE(mud->wheels.empty());  // no car yet
    Car();
    ASSERT_EQ(mud->wheels.size(), 4u);
    Freeze();
    const auto& w = vc->wheels();
    SetRpm(*w[0], 0);
    for (int i = 1; i < 4; ++i) SetRpm(*w[std::size_t(i)], 30);
    mud->texture->ClearUpdateZones();
    Frames(1);
    EXPECT_TRUE(mud->zone.empty());
    EXPECT_TRUE(mud->texture->GetUpdateZones().empty());

    // The parked wheel last: the three before it print, rolling forwards turned by half a turn.
    SetRpm(*w[0], 30);
    SetRpm(*w[3], 0.05f);
    Frames(1);
    ASSERT_EQ(mud->zone.size(), 3u);
    const UpdateZone& z = mud->texture->GetUpdateZones()[0];
    EXPECT_EQ(z.passIndex, 1);
    EXPECT_TRUE(z.needSwap);
    EXPECT_FLOAT_EQ(z.updateZoneSize.x, 0.05f);
    const WheelHit& hit = w[0]->wheelHit();
    EXPECT_FLOAT_EQ(z.updateZoneCenter.x, hit.textureCoord.x);
    EXPECT_FLOAT_EQ(z.updateZoneCenter.y, 1 - hit.textureCoord.y);
    EXPECT_NEAR(std::remainder(z.rotation - 180, 360.0f), 0, 0.01f);  // as angles
    // Rolling backwards: the wheel's own heading.
    for (WheelController* wc : w) SetRpm(*wc, -30);
    Frames(1);
    ASSERT_EQ(mud->zone.size(), 4u);
    EXPECT_NEAR(std::remainder(mud->zone[0].rotation, 360.0f), 0, 0.01f);
}

TEST_F(WheelContactTest, EnteringAndLeavingWaterAtFiftyThrowsFifteenDropsEachTime) {
    content::BuildFlatGround(200);
    Car();
    e.BeginConstruction();
    GameObject* part = GameObject::Create("FrontBody");
    part->transform()->SetParent(car->transform(), false);
    part->transform()->SetLocalPosition({0, 0.3f, 2});
    auto* trigger = part->AddComponent<BoxCollider>();
    trigger->SetIsTrigger(true);
    auto* splash = part->AddComponent<ColliderPartical>();
    splash->waterpartical = part->AddComponent<ParticleSystem>();
    splash->waterpartical->emission().enabled = false;
    splash->particalEmit = 10;
    GameObject* water = GameObject::Create("River");
    water->tag = "Water";
    water->transform()->SetPosition({0, 2, 30});
    auto* volume = water->AddComponent<BoxCollider>();
    volume->SetIsTrigger(true);
    volume->SetSize({20, 4, 10});
    e.EndConstruction();
    Frames(1);
    EXPECT_EQ(splash->vc.get(), vc);
    // Along at a little over 50 km/h, held there.
    auto* body = car->GetComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetPosition(body->position() + Vector3(0, 1.5f, 0));  // the wheels clear of the ground
    body->SetVelocity({0, 0, 50.01f / 3.6f});
    Frames(2);
    vc->SetEnabled(false);  // its speed reading stays at 50 km/h
    ASSERT_NEAR(vc->speedKmh(), 50.01f, 0.01f);
    ParticleSystem* ps = splash->waterpartical.get();
    ASSERT_TRUE(e.RunUntil([&] { return ps->particleCount() > 0; }, 5));
    EXPECT_EQ(ps->particleCount(), 15);
    ASSERT_TRUE(e.RunUntil([&] { return ps->particleCount() > 15; }, 5));
    EXPECT_EQ(ps->particleCount(), 30);
}

TEST_F(WheelContactTest, ATileExactlyAtTheLimitIsSwitchedOff) {
    e.BeginConstruction();
    GameObject* parent = GameObject::Create("Terrains");
    auto* distance = parent->AddComponent<TerrainDistance>();
    distance->dinstanceLimit = 100;
    distance->center = 32;
    GameObject* tiles[2];
    for (int i = 0; i < 2; ++i) {
        tiles[i] = GameObject::Create("Tile");
        tiles[i]->transform()->SetParent(parent->transform(), false);
        tiles[i]->transform()->SetLocalPosition({float(i) * 64, 0, 0});
    }
    GameObject* probe = GameObject::Create("Car");
    probe->transform()->SetPosition({32, 0, 132});  // 100 m from the first tile's centre
    e.EndConstruction();
    ASSERT_EQ(distance->Terrains.size(), 2u);
    Frames(2);
    EXPECT_TRUE(tiles[0]->activeSelf());  // nothing happens before a car is announced
    SceneCarLoader::Event_OnReadyCar.Raise(probe);
    Frames(1);
    EXPECT_FALSE(tiles[0]->activeSelf());
    EXPECT_FALSE(tiles[1]->activeSelf());
    probe->transform()->SetPosition({32, 0, 131.9f});
    Frames(1);
    EXPECT_TRUE(tiles[0]->activeSelf());
    EXPECT_FALSE(tiles[1]->activeSelf());
}

}  // namespace
