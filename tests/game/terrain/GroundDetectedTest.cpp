// Ground detection on a car that stands and drives on a terrain of mud and grass and on tagged ground:
// set-up after the ready car, surface keys (water flag, tag, dominant texture), effects, shared surface
// sounds, dirt, drag and friction, the hand brake, skid-mark colours, and the effect holders.
#include <gtest/gtest.h>

#include "content/testtrack/TestTrack.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Templates.h"
#include "engine/input/Input.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Effects.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "game/controls/InputAPI.h"
#include "game/controls/Pedals.h"
#include "game/flow/SceneCarLoader.h"
#include "game/terrain/DirtyMaterials.h"
#include "game/terrain/GroundDetected.h"
#include "game/terrain/ParticalParent.h"
#include "game/vehicle/WheelMaterial.h"
#include "game/vehicle/WheelSetSystem.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

constexpr int kMud = 0, kGrass = 1;
constexpr float kGrassZ = 10;  // world z where the mud ends and the grass begins

// An effect: a holder with two particle systems of authored sizes 2 and 0.5.
GameObject* BuildEffect() {
    GameObject* root = GameObject::Create("Effect");
    root->AddComponent<ParticalParent>();
    for (float size : {2.0f, 0.5f}) {
        GameObject* child = GameObject::Create("Particles");
        child->transform()->SetParent(root->transform(), false);
        child->AddComponent<ParticleSystem>()->main().startSize = size;
    }
    return root;
}
const Template kEffect{"Test/Effect", BuildEffect};
const Template kHolder{"Test/Holder", [] { return GameObject::Create("Holder"); }};

class GroundDetectedTest : public testsupport::EngineTest {
  protected:
    GroundDetectedTest() {
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
        // 64 x 64 m of flat terrain at height 0 from (-32, -10): mud for z < 10, grass beyond.
        data = std::make_shared<TerrainData>();
        data->SetHeightmapResolution(65);
        data->SetSize({64, 10, 64});
        data->SetAlphamapResolution(64);
        data->SetTerrainLayers({TerrainLayer{"Mud"}, TerrainLayer{"Grass"}});
        Array3D<float> w(64, 64, 2);
        for (int z = 0; z < 64; ++z)
            for (int x = 0; x < 64; ++x) w(z, x, float(z) - 10 < kGrassZ ? kMud : kGrass) = 1;
        data->SetAlphamaps(0, 0, w);

        e.BeginConstruction();
        GameObject* t = GameObject::Create("Terrain");
        t->tag = "Terrain";
        t->transform()->SetPosition({-32, 0, -10});
        t->AddComponent<Terrain>()->SetTerrainData(data);
        t->AddComponent<TerrainCollider>()->SetTerrainData(data);
        GameObject* spawner = GameObject::Create("CarSpawner");
        loader = spawner->AddComponent<SceneCarLoader>();
        loader->SetEnabled(false);  // the test places the car itself
        GameObject* api = GameObject::Create("InputAPI");
        input = api->AddComponent<InputAPI>();
        input->HandBrakePdl = api->AddComponent<HandBrakePedal>();
        GameObject* map = GameObject::Create("GroundDetected");
        ground = map->AddComponent<GroundDetected>();
        ground->ParticleTemplate = &kHolder;
        ground->skidTollerance = 0.5f;
        ground->MapDirtColor = Color(0.3f, 0.2f, 0.1f, 1);
        ground->terrainSize = 64;
        ground->grounds.resize(4);
        GroundDetected::Ground& mud = ground->grounds[0];
        mud.name = "Mud";
        mud.terrainIndex = {kMud};
        mud.SkidMarksColor = {90, 60, 30, 200};
        mud.dustPaticleTemplate = &kEffect;
        mud.skidPaticleTemplate = &kEffect;
        mud.skidPaticleTemplateLocal = &kEffect;
        mud.dustParticalIntensity = 0.5f;
        mud.skidMinPaticle = 0.1f;
        mud.skidMaxPaticle = 2;
        mud.dustSound = AudioClip::Create("mud", 1);
        mud.skidSound = AudioClip::Create("mudspin", 1);
        mud.dirty = true;
        mud.dirtIntensity = 0.4f;
        mud.drag = 0.3f;
        mud.fSlip = 1.2f;
        mud.fForce = 0.7f;
        mud.sSlip = 1.1f;
        mud.sForce = 0.6f;
        mud.floorFriction = FrictionPreset::Mud;
        GroundDetected::Ground& grass = ground->grounds[1];
        grass.name = "Grass";
        grass.terrainIndex = {kGrass};
        grass.SkidMarksColor = {40, 70, 20, 255};
        grass.dustPaticleTemplateLocal = &kEffect;
        grass.skidPaticleTemplate = &kEffect;
        grass.skidMinPaticle = 0.99f;
        grass.dustSound = AudioClip::Create("grass", 1);
        grass.drag = 0.1f;
        grass.floorFriction = FrictionPreset::Grass;
        GroundDetected::Ground& rock = ground->grounds[2];
        rock.name = "Rock";
        rock.tag = {"Rock"};
        rock.drag = 0.05f;
        rock.floorFriction = FrictionPreset::DryTarmac;
        GroundDetected::Ground& water = ground->grounds[3];
        water.name = "Water";
        water.tag = {"Water"};
        water.water = true;
        water.dirtIntensity = 1;
        water.drag = 1.5f;
        water.floorFriction = FrictionPreset::WetTarmac;
        e.EndConstruction();
        Frames(1);
    }
    ~GroundDetectedTest() override { PlayerPrefs::Close(); }

    // The test car at z, with its dirt system, tyres and tyre renderers; announced as the scene's car.
    void Car(float z = 5) {
        car = content::BuildTestCar("Scout", {0, 0, z}, Quaternion::identity());
        vc = car->GetComponent<VehicleController>();
        e.BeginConstruction();
        tyre = std::make_shared<Material>();
        auto* set = car->AddComponent<WheelSetSystem>();
        set->WheelList.push_back({nullptr, tyre, tyre});
        auto* tyres = car->AddComponent<WheelMaterial>();
        for (WheelController* w : vc->wheels()) {
            auto* r = w->visual->AddComponent<MeshRenderer>();
            r->SetSharedMaterial(tyre);
            tyres->tiremesh.emplace_back(r);
            set->WheelMain.emplace_back(w->visual.get());
        }
        dirt = car->AddComponent<DirtyMaterials>();
        e.EndConstruction();
        loader->LOADED_CAR = car;
        SceneCarLoader::Event_OnReadyCar.Raise(car);
    }
    // Announces the car and waits for the set-up.
    void Ready(float z = 5) {
        Car(z);
        Seconds(1.05);
        ASSERT_TRUE(ground->start);
    }
    void Drive(float throttle) {
        vc->engine.Start();
        vc->input.vertical = throttle;
    }
    GroundDetected::Ground& Mud() { return ground->grounds[0]; }
    GroundDetected::Ground& Grass() { return ground->grounds[1]; }
    static float Size(const Ref<GameObject>& effect) {
        return effect->GetComponentInChildren<ParticleSystem>(true)->main().startSize;
    }

    testsupport::TempDir dir;
    std::shared_ptr<TerrainData> data;
    SceneCarLoader* loader = nullptr;
    InputAPI* input = nullptr;
    GroundDetected* ground = nullptr;
    GameObject* car = nullptr;
    VehicleController* vc = nullptr;
    DirtyMaterials* dirt = nullptr;
    MaterialPtr tyre;
};

TEST_F(GroundDetectedTest, SetUpRunsOneSecondAfterTheReadyCarWithSilentSourcesAndHiddenEffects) {
    Car();
    Seconds(0.95);
    EXPECT_FALSE(ground->start);
    // Checked in the frame of the set-up, before the first update acts on it.
    ASSERT_TRUE(e.RunUntil([&] { return ground->start; }, 0.1));
    EXPECT_EQ(ground->vc.get(), vc);
    EXPECT_EQ(ground->dirtyMaterials.get(), dirt);
    EXPECT_TRUE(dirt->start);
    EXPECT_EQ(tyre->GetColor("_DirtColor"), Color(0.3f, 0.2f, 0.1f, 1));
    ASSERT_EQ(ground->WCs.size(), 4u);
    // One holder per wheel at the outer face of the tyre.
    for (WheelController* w : vc->wheels()) {
        Transform* holder = w->transform()->Find("Holder");
        ASSERT_TRUE(holder);
        float x = holder->localPosition().x;
        EXPECT_FLOAT_EQ(x, w->side == WheelSide::Right ? w->tyreWidth / 2 : -w->tyreWidth / 2);
    }
    // Effect arrays: four slots where the record has a template, none where it has not.
    EXPECT_EQ(Mud().dustPartical.size(), 4u);
    EXPECT_TRUE(Mud().dustParticalLocal.empty());
    EXPECT_EQ(Mud().skidParticalLocal[2]->transform()->parent(), vc->wheels()[2]->visual->transform());
    EXPECT_EQ(Mud().skidPartical[1]->GetComponent<ParticalParent>()->wc.get(), vc->wheels()[1]);
    EXPECT_FALSE(Grass().dustParticalLocal[0]->GetComponent<ParticalParent>()->wc);
    for (auto& fx : Mud().dustPartical) EXPECT_FALSE(fx->activeSelf());
    // One rolling and one wheel-spin source per record that has the clip, playing silently on the car.
    auto sources = car->GetComponents<AudioSource>();
    EXPECT_EQ(sources.size(), 3u);
    for (AudioSource* s : sources) {
        EXPECT_TRUE(s->isPlaying());
        EXPECT_TRUE(s->loop);
        EXPECT_FLOAT_EQ(s->volume(), 0);
    }
    EXPECT_FALSE(Grass().skidS);
}

TEST_F(GroundDetectedTest, ACarStandingOnMudTakesItsDragAndGripButShowsAndSoundsNothing) {
    Ready();
    Seconds(1.5);  // settled on its springs
    for (WheelController* w : vc->wheels()) {
        EXPECT_EQ(w->activeFrictionPreset, FrictionPreset::Mud);
        EXPECT_FLOAT_EQ(w->forwardFriction.slipCoefficient, 1.2f);
        EXPECT_FLOAT_EQ(w->forwardFriction.forceCoefficient, 0.7f);
        EXPECT_FLOAT_EQ(w->sideFriction.slipCoefficient, 1.1f);
        EXPECT_FLOAT_EQ(w->sideFriction.forceCoefficient, 0.6f);
    }
    EXPECT_FLOAT_EQ(car->GetComponent<Rigidbody>()->drag(), 0.3f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Mud().dustPartical[std::size_t(i)]->activeSelf());
        EXPECT_NEAR(Size(Mud().dustPartical[std::size_t(i)]), 0, 0.01f);
        EXPECT_FALSE(Mud().skidPartical[std::size_t(i)]->activeSelf());  // the wheels do not turn
    }
    EXPECT_NEAR(Mud().dustS->volume(), 0, 0.01f);
    EXPECT_NEAR(Mud().skidS->volume(), 0, 0.01f);
    // A car parked in mud stays clean: nothing rolls or spins to throw the mud up.
    float before = dirt->dirtIntensity;
    Seconds(3);
    EXPECT_FLOAT_EQ(dirt->dirtIntensity, before);
}

TEST_F(GroundDetectedTest, DirtGrowsWithSpeedAndSlipNotWithTime) {
    Ready();
    Drive(0.5f);
    // Rolling through the mud at 10 km/h and more: at least a fifth of the mud's rate for each wheel.
    ASSERT_TRUE(e.RunUntil([&] { return vc->speedKmh() > 10; }, 15)) << vc->speedKmh();
    const float before = dirt->dirtIntensity;
    Seconds(0.5);
    EXPECT_GE(dirt->dirtIntensity - before, 4 * 0.4f * 0.2f * 0.5f - 0.01f);
    // Stopped again: it stays where it got to.
    vc->input.vertical = 0;
    vc->input.handbrake = 1;
    ASSERT_TRUE(e.RunUntil([&] { return vc->speedKmh() < 0.05f; }, 15)) << vc->speedKmh();
    Seconds(0.5);
    const float stopped = dirt->dirtIntensity;
    Seconds(2);
    EXPECT_FLOAT_EQ(dirt->dirtIntensity, stopped);
}

TEST_F(GroundDetectedTest, TheWaterFlagOverridesWhateverIsUnderTheWheels) {
    Ready();
    dirt->dirtIntensity = 0.1f;
    ground->SetWater(true);
    // Water a little above the ground: the body sits partly in it, and the drag is the record's share.
    ground->waterLevel = car->transform()->position().y + 0.4f;
    Seconds(1);
    for (WheelController* w : vc->wheels()) EXPECT_EQ(w->activeFrictionPreset, FrictionPreset::WetTarmac);
    const float immersion = ground->Immersion();
    EXPECT_GT(immersion, 0.05f);
    EXPECT_LT(immersion, 0.95f);
    EXPECT_FLOAT_EQ(car->GetComponent<Rigidbody>()->drag(), 1.5f * immersion);
    ground->waterLevel = car->transform()->position().y - 1;
    EXPECT_FLOAT_EQ(ground->Immersion(), 0) << "below the body";
    // Washed off at 1 x 0.2 a second, and never below clean.
    EXPECT_FLOAT_EQ(dirt->dirtIntensity, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ground->wheelLastGround[std::size_t(i)], 3);
    // Leaving the mud record muted its effects.
    for (auto& fx : Mud().dustPartical) EXPECT_FALSE(fx->activeSelf());
}

TEST_F(GroundDetectedTest, DirtBuildsUpToOneAndStaysThere) {
    Ready();
    dirt->dirtIntensity = 0.99f;
    Drive(0.5f);
    Seconds(3);
    EXPECT_FLOAT_EQ(dirt->dirtIntensity, 1);
    Frames(1);
    EXPECT_FLOAT_EQ(tyre->GetFloat("_MudIntensity"), 1);
}

TEST_F(GroundDetectedTest, ATaggedObjectNamesTheSurfaceAndAnUnknownTagChangesNothing) {
    // A rock slab under the front wheels, an unknown one under the rear wheels.
    GameObject* rock = content::BuildSlab(-3, 3, 0.2f + 5, 3 + 5);
    rock->tag = "Rock";
    rock->transform()->SetPosition({0, 0.05f, 0});
    GameObject* unknown = content::BuildSlab(-3, 3, -3 + 5, -0.2f + 5);
    unknown->tag = "Tarmac";
    unknown->transform()->SetPosition({0, 0.05f, 0});
    Ready();
    Seconds(0.5);
    const auto& wheels = vc->wheels();
    EXPECT_EQ(ground->FindGroundWithTag(*wheels[0]), "Rock");
    EXPECT_EQ(ground->FindGroundWithTerrainIndex(*wheels[0]), -1);
    EXPECT_EQ(wheels[0]->activeFrictionPreset, FrictionPreset::DryTarmac);
    EXPECT_EQ(ground->wheelLastGround[0], 2);
    // Nothing ever matched the rear wheels: they keep the friction they were built with.
    EXPECT_EQ(wheels[2]->activeFrictionPreset, FrictionPreset::Generic);
    EXPECT_EQ(ground->wheelLastGround[2], -1);
    EXPECT_EQ(ground->GetSkidMarksColor(*wheels[2]), Color32(0, 0, 0, 0));
    EXPECT_EQ(ground->GetGroundIndexData(*wheels[0]), -1);
}

TEST_F(GroundDetectedTest, AWheelLeavingASurfaceMutesItsSharedSoundUntilTheWheelsStillOnItRaiseItAgain) {
    Ready(kGrassZ - 1.35f - 4);  // the front wheels 4 m before the grass
    Drive(0.4f);
    // Rolling on mud: the shared source sounds.
    ASSERT_TRUE(e.RunUntil([&] { return vc->speedKmh() > 4; }, 10)) << vc->speedKmh();
    Frames(2);
    ASSERT_EQ(ground->wheelLastGround[0], 0);
    EXPECT_GT(Mud().dustS->volume(), 0);
    EXPECT_FLOAT_EQ(Grass().dustS->volume(), 0);
    // Front on grass, rear on mud: both sound.
    ASSERT_TRUE(
        e.RunUntil([&] { return ground->wheelLastGround[0] == 1 && ground->wheelLastGround[1] == 1; }, 10));
    Frames(1);
    ASSERT_EQ(ground->wheelLastGround[2], 0);
    EXPECT_GT(Mud().dustS->volume(), 0);
    EXPECT_FLOAT_EQ(Mud().soundDustVolume[0], 0);
    EXPECT_FLOAT_EQ(Mud().soundDustVolume[2], 0.25f);
    EXPECT_GT(Grass().dustS->volume(), 0);
    // All on grass: the mud source is silent and stays so.
    ASSERT_TRUE(e.RunUntil([&] { return ground->wheelLastGround[3] == 1; }, 10));
    Frames(3);
    EXPECT_FLOAT_EQ(Mud().dustS->volume(), 0);
    EXPECT_FLOAT_EQ(Mud().skidS->volume(), 0);
    EXPECT_GT(Grass().dustS->volume(), 0);
    // Turning at more than 5 rpm with too little slip for its minimum: the wheel-spin effect shows at size 0.
    EXPECT_GT(vc->wheels()[0]->rpm(), 5);
    EXPECT_TRUE(Grass().skidPartical[0]->activeSelf());
    EXPECT_FLOAT_EQ(Size(Grass().skidPartical[0]), 0);
    EXPECT_FALSE(Mud().skidPartical[0]->activeSelf());
    EXPECT_EQ(ground->GetSkidMarksColor(*vc->wheels()[0]), Color32(40, 70, 20, 255));
    EXPECT_EQ(ground->GetGroundIndexData(*vc->wheels()[0]), 1);
}

TEST_F(GroundDetectedTest, WithTheHandBrakeOnEverythingHoldsItsLastState) {
    Ready();
    Seconds(0.2);
    const float dirtBefore = dirt->dirtIntensity;
    // The hand brake as a desktop player pulls it: the space bar held.
    InputSystem::Current().KeyDown(KeyCode::Space);
    ground->SetWater(true);
    Seconds(1);
    EXPECT_TRUE(input->HandBrake());
    EXPECT_FLOAT_EQ(dirt->dirtIntensity, dirtBefore);
    EXPECT_EQ(vc->wheels()[0]->activeFrictionPreset, FrictionPreset::Mud);
    EXPECT_FLOAT_EQ(car->GetComponent<Rigidbody>()->drag(), 0.3f);
    InputSystem::Current().KeyUp(KeyCode::Space);
    Frames(1);
    EXPECT_EQ(vc->wheels()[0]->activeFrictionPreset, FrictionPreset::WetTarmac);
}

TEST_F(GroundDetectedTest, TerrainSamplingStopsAtTheSampledBoundAndTiesPickTheLowerLayer) {
    Ready();
    Terrain* t = Terrain::activeTerrain();
    const WheelController& w = *vc->wheels()[0];
    // Alphamap cell 63 is inside a bound of 64, cell 64 (past the edge) and anything at or past a
    // bound of 32 are not.
    EXPECT_EQ(ground->GetDominantTerrainTexture({31.5f, 0, 53.5f}, w, t), kGrass);
    ground->terrainSize = 32;
    EXPECT_EQ(ground->GetDominantTerrainTexture({0.0f, 0, 5}, w, t), -1);     // map x = 32
    EXPECT_EQ(ground->GetDominantTerrainTexture({-0.5f, 0, 5}, w, t), kMud);  // map x = 31
    ground->terrainSize = 64;
    EXPECT_EQ(ground->GetDominantTerrainTexture({-33, 0, 5}, w, t), -1);  // before the terrain
    Array3D<float> tie(1, 1, 2, 0.5f);
    data->SetAlphamaps(40, 10, tie);
    EXPECT_EQ(ground->GetDominantTerrainTexture({8.5f, 0, 0.5f}, w, t), kMud);
    Array3D<float> none(1, 1, 2, 0.0f);
    data->SetAlphamaps(40, 10, none);
    EXPECT_EQ(ground->GetDominantTerrainTexture({8.5f, 0, 0.5f}, w, t), 0);
    EXPECT_EQ(ground->GetDominantTerrainTexture({8.5f, 0, 0.5f}, w, nullptr), -1);
    // A wheel in the air stands on nothing.
    car->transform()->SetPosition({0, 5, 5});
    Seconds(0.1);
    EXPECT_EQ(ground->FindGroundWithTag(w), "Null");
    EXPECT_EQ(ground->GetSkidMarksColor(w), Color32(0, 0, 0, 0));
    EXPECT_EQ(ground->GetGroundIndexData(w), -1);
}

TEST_F(GroundDetectedTest, AnEffectHolderScalesItsSystemsAndFollowsItsWheel) {
    Ready();
    ParticalParent* pp = Mud().skidPartical[0]->GetComponent<ParticalParent>();
    Mud().skidPartical[0]->SetActive(true);
    Frames(1);
    ASSERT_EQ(pp->particals.size(), 2u);
    EXPECT_FLOAT_EQ(pp->startSize[0], 2);
    EXPECT_FLOAT_EQ(pp->startSize[1], 0.5f);
    pp->SetPartical(0.5f);
    EXPECT_FLOAT_EQ(pp->particals[0]->main().startSize, 1);
    pp->SetPartical(3);
    EXPECT_FLOAT_EQ(pp->particals[1]->main().startSize, 0.5f);
    pp->SetPartical(0.4f, 0.5f, 2);
    EXPECT_FLOAT_EQ(pp->particals[0]->main().startSize, 0);
    pp->SetPartical(0.6f, 0.5f, 2);
    EXPECT_FLOAT_EQ(pp->particals[0]->main().startSize, 2.4f);
    // A wheel at rest: no turn; rolling forwards: 179 degrees. Always at the wheel.
    WheelController* w = vc->wheels()[0];
    EXPECT_EQ(pp->transform()->localRotation(), Quaternion::identity());
    EXPECT_LT(Vector3::Distance(pp->transform()->position(), w->visual->transform()->position()), 1e-4f);
    w->angularVelocity = 0.5f;  // about 4.8 rpm
    pp->SetPartical(0.5f);
    EXPECT_NEAR(pp->transform()->localEulerAngles().y, 179, 1e-3);
}

}  // namespace
