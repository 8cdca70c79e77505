// What stands on the maps beyond the ground: grass, trees and stones where they belong, boulders shaped
// as rocks, and Map_02's ponds, whose water holds a car back the deeper it sits in it.
#include <gtest/gtest.h>

#include <cmath>

#include "content/Content.h"
#include "content/maps/MapData.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/InstancedMesh.h"
#include "engine/render/Renderer.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/SCENES.h"
#include "game/flow/SceneCarLoader.h"
#include "game/terrain/GroundDetected.h"
#include "game/terrain/WaterSimulation.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using content::MapGround;
using engine::Vector3;

class MapWorldTest : public testsupport::EngineTest {
  protected:
    MapWorldTest() {
        engine::PlayerPrefs::Open(dir.File("prefs.sqlite"));
        content::RegisterContent();
    }
    engine::GameObject* Open(const std::string& scene) {
        e.LoadSceneAsync(scene, true);
        EXPECT_TRUE(e.RunUntil([&] { return e.activeScene() && e.activeScene()->name() == scene; }, 1));
        EXPECT_TRUE(e.RunUntil(
            [] {
                return SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR &&
                       SceneCarLoader::Instance->LOADED_CAR->activeInHierarchy();
            },
            3));
        Seconds(2);
        return SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR : nullptr;
    }
    engine::InstancedMeshRenderer* Kind(const std::string& name) {
        for (auto* r : engine::FindObjectsOfType<engine::InstancedMeshRenderer>())
            if (r->gameObject()->name == name) return r;
        return nullptr;
    }
    testsupport::TempDir dir;
};

TEST_F(MapWorldTest, GrassTreesAndStonesGrowWhereTheyBelongAndTreesHaveTrunks) {
    for (const std::string& map : {SCENES::MAP_02, std::string("Map_Snow")}) {
        ASSERT_NE(Open(map), nullptr) << map;
        const content::MapFigures& f = content::Maps().at(map);
        MapGround ground(f);
        auto* trees = Kind("Trees");
        auto* stones = Kind("Stones");
        ASSERT_TRUE(trees && stones) << map;
        EXPECT_GT(trees->instances().size(), 50u) << map;
        EXPECT_GT(stones->instances().size(), 10u) << map;
        EXPECT_LT(trees->fadeStart, trees->fadeEnd);
        for (const engine::MeshInstance& t : trees->instances()) {
            // On the ground, off the spawn's clearing, out of the water, mud and lakes.
            EXPECT_NEAR(t.position.y, ground.Height(t.position.x, t.position.z), 0.01f) << map;
            EXPECT_GT(std::hypot(t.position.x - f.spawnX, t.position.z - f.spawnZ), 10) << map;
            EXPECT_FALSE(ground.InPond(t.position.x, t.position.z)) << map;
            EXPECT_EQ(ground.LakeWeight(t.position.x, t.position.z), 0) << map;
            if (f.river) EXPECT_GT(t.position.y, ground.WaterLevel()) << map;
        }
        // Every tree has a trunk the car meets.
        int trunks = 0;
        for (auto* box : engine::FindObjectsOfType<engine::BoxCollider>())
            if (box->gameObject()->tag == "Tree" && !box->isTrigger()) ++trunks;
        EXPECT_EQ(trunks, int(trees->instances().size())) << map;
        // The boulders are rocks, not boxes.
        for (auto* r : engine::FindObjectsOfType<engine::MeshRenderer>())
            if (r->gameObject()->tag == "Rock")
                EXPECT_GT(r->GetComponent<engine::MeshFilter>()->sharedMesh()->vertexCount(), 100) << map;
        if (map != SCENES::MAP_02) continue;
        // Map_02's grass: thick on the grass, never in the river, the ponds, the mud or on the road.
        auto* grass = Kind("Grass");
        ASSERT_NE(grass, nullptr);
        EXPECT_GT(grass->instances().size(), 100000u);
        EXPECT_LE(grass->fadeEnd, 60) << "grass is drawn near the camera only";
        EXPECT_GT(grass->sway, 0);
        for (std::size_t i = 0; i < grass->instances().size(); i += 97) {
            const Vector3 p = grass->instances()[i].position;
            EXPECT_GT(p.y, ground.WaterLevel());
            EXPECT_FALSE(ground.InPond(p.x, p.z));
            EXPECT_LT(ground.RampWeight(p.x, p.z), 0.1f);
            EXPECT_LT(ground.Weights(p.x, p.z, 0)[MapGround::kMud], 0.25f);
        }
    }
    EXPECT_EQ(Kind("Grass"), nullptr) << "no grass under the snow";
}

// A car parked in Map_02's pond and in one of its puddles: its wheels are on water in both, the body is
// deeper in the pond, and the drag grows with the depth.
TEST_F(MapWorldTest, ThePondsWaterHoldsTheCarBackByHowDeepItSits) {
    engine::GameObject* car = Open(SCENES::MAP_02);
    ASSERT_NE(car, nullptr);
    const content::MapFigures& f = content::Maps().at(SCENES::MAP_02);
    ASSERT_GE(f.ponds.size(), 2u);
    MapGround ground(f);
    auto* player = car->GetComponent<CarPlayer>();
    auto* body = car->GetComponentInChildren<engine::Rigidbody>();
    GroundDetected* detected = GroundDetected::Instance.get();
    ASSERT_TRUE(player && body && detected);
    struct Sat {
        bool water;
        float immersion, drag;
    };
    auto sit = [&](float x, float z) {
        player->SetRespawnPosition({x, ground.Height(x, z) + 0.4f, z}, {0, 30, 0});
        player->Respawn();
        Seconds(2.5);
        return Sat{detected->water, detected->Immersion(), body->drag()};
    };
    float waterDrag = 0;
    for (const auto& g : detected->grounds)
        if (g.water) waterDrag = g.drag;
    ASSERT_GT(waterDrag, 0);
    // The deepest pond and the shallowest puddle.
    auto deepest = *std::max_element(f.ponds.begin(), f.ponds.end(), [](auto& a, auto& b) { return a.depth < b.depth; });
    auto shallowest = *std::min_element(f.ponds.begin(), f.ponds.end(), [](auto& a, auto& b) { return a.depth < b.depth; });
    const Sat pond = sit(deepest.x, deepest.z);
    const Sat puddle = sit(shallowest.x, shallowest.z);
    const Sat dry = sit(f.spawnX, f.spawnZ);
    EXPECT_TRUE(pond.water);
    EXPECT_TRUE(puddle.water);
    EXPECT_FALSE(dry.water);
    EXPECT_GT(pond.immersion, puddle.immersion * 2) << pond.immersion << " against " << puddle.immersion;
    EXPECT_GT(pond.immersion, 0.1f);
    EXPECT_NEAR(pond.drag, waterDrag * pond.immersion, 0.02f);
    EXPECT_NEAR(puddle.drag, waterDrag * puddle.immersion, 0.02f);
    EXPECT_LT(dry.drag, pond.drag);
}

}  // namespace
