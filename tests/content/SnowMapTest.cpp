// The winter map: snow, deep snow, rock and a frozen lake, and what each does under a car driven with
// the player's own axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/Content.h"
#include "content/maps/MapData.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/terrain/Terrain.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/SceneCarLoader.h"
#include "game/terrain/GroundDetected.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using content::MapGround;

const std::string kSnow = "Map_Snow";

class SnowMapTest : public testsupport::EngineTest {
  protected:
    SnowMapTest() {
        engine::PlayerPrefs::Open(dir.File("prefs.sqlite"));
        content::RegisterContent();
    }
    ~SnowMapTest() override { engine::InputSystem::Current().ClearAxis("Vertical"); }

    engine::GameObject* OpenWithCar() {
        e.LoadSceneAsync(kSnow, true);
        EXPECT_TRUE(e.RunUntil([&] { return e.activeScene() && e.activeScene()->name() == kSnow; }, 1));
        EXPECT_TRUE(e.RunUntil(
            [] {
                return SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR &&
                       SceneCarLoader::Instance->LOADED_CAR->activeInHierarchy();
            },
            3));
        Seconds(2);
        return SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR : nullptr;
    }

    // The surface record the car's first wheel stands on, by name.
    std::string WheelSurface() const {
        GroundDetected* g = GroundDetected::Instance.get();
        if (!g || g->wheelLastGround.empty()) return "";
        const int at = g->wheelLastGround[0];
        return at >= 0 && std::size_t(at) < g->grounds.size() ? g->grounds[std::size_t(at)].name : "";
    }

    struct Stop {
        float speedKmh = 0, metres = 0;
        std::string surface;
    };
    // From `from`, heading `heading`, the gas until the car runs at `kmh` where `brakeHere` says, then
    // the full brake until the car stands: the distance it took to stop and the ground it stopped on.
    template <class Where>
    Stop Brake(engine::GameObject* car, engine::Vector3 from, float heading, float kmh, Where brakeHere) {
        auto* vc = car->GetComponent<engine::VehicleController>();
        auto* player = car->GetComponent<CarPlayer>();
        auto& input = engine::InputSystem::Current();
        MapGround ground(content::Maps().at(kSnow));
        from.y = ground.Height(from.x, from.z) + 0.5f;
        player->SetRespawnPosition(from, {0, heading, 0});
        player->Respawn();
        Seconds(1.5);
        // The gas held near `kmh` until the car is up to speed where it is to brake.
        const double limit = e.clock.time + 25;
        while (e.clock.time < limit && (vc->speedKmh() < kmh || !brakeHere(car->transform()->position()))) {
            input.SetAxis("Vertical", vc->speedKmh() < kmh ? 1.0f : 0.0f);
            Frames(1);
        }
        Stop s;
        s.speedKmh = vc->speedKmh();
        const engine::Vector3 start = car->transform()->position();
        input.SetAxis("Vertical", -1);
        while (vc->speedKmh() > 0.5f && e.clock.time < limit + 20) Frames(1);
        input.ClearAxis("Vertical");
        engine::Vector3 end = car->transform()->position();
        s.metres = std::hypot(end.x - start.x, end.z - start.z);
        s.surface = WheelSurface();
        return s;
    }

    testsupport::TempDir dir;
};

TEST_F(SnowMapTest, TheWinterMapIsSnowWithAFrozenLakeDeepSnowAndRock) {
    engine::GameObject* car = OpenWithCar();
    ASSERT_NE(car, nullptr);
    const content::MapFigures& f = content::Maps().at(kSnow);
    EXPECT_EQ(f.gameType, Vardo::GAME_TYPE::DEFORM_MAP);
    EXPECT_EQ(f.layers, (std::vector<std::string>{"Snow", "DeepSnow", "Rock", "Ice"}));
    ASSERT_FALSE(f.lakes.empty());
    MapGround ground(f);
    const content::Disc& lake = f.lakes[0];
    // The lake's floor is flat and below its shore; all ice in the middle, snow well beyond it.
    const float centre = ground.Height(lake.x, lake.z);
    for (float a = 0; a < 6.28f; a += 0.5f) {
        const float r = lake.radius * 0.6f;
        EXPECT_NEAR(ground.Height(lake.x + r * std::cos(a), lake.z + r * std::sin(a)), centre, 0.01f);
        EXPECT_GT(ground.Height(lake.x + lake.radius * std::cos(a), lake.z + lake.radius * std::sin(a)),
                  centre + 0.3f);
    }
    EXPECT_FLOAT_EQ(ground.Weights(lake.x, lake.z, 0)[MapGround::kGravel], 1.0f);
    EXPECT_FLOAT_EQ(ground.Weights(f.spawnX, f.spawnZ, 0)[MapGround::kGrass], 1.0f);
    // The car starts on snow; every surface of the map has its record.
    EXPECT_EQ(WheelSurface(), "Snow");
    std::vector<std::string> names;
    for (const auto& g : GroundDetected::Instance->grounds) names.push_back(g.name);
    for (const char* s : {"Snow", "DeepSnow", "Ice"})
        EXPECT_NE(std::find(names.begin(), names.end(), s), names.end()) << s;
}

// The same car, the same speed, the same full brake: on the frozen lake it slides much further.
TEST_F(SnowMapTest, ACarBrakingOnIceStopsInALongerDistanceThanOnSnow) {
    engine::GameObject* car = OpenWithCar();
    ASSERT_NE(car, nullptr);
    const content::MapFigures& f = content::Maps().at(kSnow);
    const content::Disc& lake = f.lakes[0];
    MapGround ground(f);
    const float kmh = 25;
    // Snow: from the spawn northwards, braking at once.
    Stop snow = Brake(car, {f.spawnX, 0, f.spawnZ}, 0, kmh, [](const engine::Vector3&) { return true; });
    // Ice: run up on the snow east of the lake heading west, brake once on its flat floor.
    Stop ice = Brake(car, {lake.x + lake.radius + 25, 0, lake.z}, -90, kmh,
                     [&](const engine::Vector3& p) { return ground.LakeWeight(p.x, p.z) >= 1; });
    EXPECT_EQ(snow.surface, "Snow");
    EXPECT_EQ(ice.surface, "Ice");
    ASSERT_GT(snow.speedKmh, kmh * 0.9f);
    ASSERT_GT(ice.speedKmh, kmh * 0.8f);
    // Compared at the same speed (a stop grows with the square of it).
    const float snowAt = snow.metres * std::pow(kmh / snow.speedKmh, 2.0f);
    const float iceAt = ice.metres * std::pow(kmh / ice.speedKmh, 2.0f);
    RecordProperty("snow_metres", std::to_string(snowAt));
    RecordProperty("ice_metres", std::to_string(iceAt));
    EXPECT_GT(snowAt, 1.0f);
    EXPECT_GT(iceAt, snowAt * 1.5f) << "snow " << snowAt << " m, ice " << iceAt << " m";
}

}  // namespace
