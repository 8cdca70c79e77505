// The driving maps: ground size and shape, surfaces, the river, the deformable mud map, and the car
// arriving on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/Content.h"
#include "content/maps/MapData.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/WheelController.h"
#include "engine/input/Input.h"
#include "game/data/DB.h"
#include "game/flow/CarPlayer.h"
#include "game/flow/SCENES.h"
#include "game/flow/SceneCarLoader.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using content::MapGround;
using engine::Terrain;

// Opens the driving maps in a running engine and compares what was built with what the map figures
// promise. MapGround, made from the same figures, gives the expected heights, river course and
// water level; the terrain tiles, water boxes and car are then measured against it. Tests with a
// car wait until SceneCarLoader has an active one and let it settle before they move or measure
// it. The last test only parses text and needs no scene.
class MapsTest : public testsupport::EngineTest {
  protected:
    MapsTest() {
        engine::PlayerPrefs::Open(dir.File("prefs.sqlite"));
        content::RegisterContent();
    }
    // Waits up to a second for the scene to become active, allowing for there being no active
    // scene meanwhile. A failed ASSERT leaves only this function, so the calling test still goes
    // on.
    void Open(const std::string& scene) {
        e.LoadSceneAsync(scene, true);
        ASSERT_TRUE(e.RunUntil([&] { return e.activeScene() && e.activeScene()->name() == scene; }, 1));
    }
    std::vector<Terrain*> Tiles() const { return engine::FindObjectsOfType<Terrain>(); }
    // Share of the map's cells whose strongest layer is l.
    std::array<float, 4> Coverage() const {
        // The braces start all four counts at zero. The shares are divided by the number of cells,
        // so at least one tile must exist; the caller checks the tile count first.
        std::array<float, 4> count{};
        float cells = 0;
        for (Terrain* t : Tiles()) {
            auto& d = *t->terrainData();
            auto w = d.GetAlphamaps(0, 0, d.alphamapWidth(), d.alphamapHeight());
            for (int r = 0; r < d.alphamapHeight(); ++r)
                for (int c = 0; c < d.alphamapWidth(); ++c) {
                    int best = 0;
                    // Only a strictly greater weight wins, so a tie goes to the lower layer:
                    // weights 0.4, 0.4, 0.2, 0 count for layer 0.
                    for (int l = 1; l < 4; ++l)
                        if (w(r, c, l) > w(r, c, best)) best = l;
                    count[std::size_t(best)] += 1;
                    cells += 1;
                }
        }
        for (auto& c : count) c /= cells;
        return count;
    }
    // The car spawned, settled on the ground.
    engine::GameObject* SettledCar() {
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(e.RunUntil(
            [] {
                return SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR &&
                       SceneCarLoader::Instance->LOADED_CAR->activeInHierarchy();
            },
            3));
        // The car is active before it has come to rest; heights and wheel contacts mean little
        // until it has dropped onto its wheels.
        Seconds(3);
        return SceneCarLoader::Instance->LOADED_CAR;
    }

    // Members are built before the constructor's body runs, so the directory is there when the
    // prefs are opened in it.
    testsupport::TempDir dir;
};

TEST_F(MapsTest, Map02IsASquareKilometreOfHillsMudRockAndARiver) {
    Open(SCENES::MAP_02);
    const content::MapFigures& f = content::Maps().at(SCENES::MAP_02);
    EXPECT_EQ(f.gameType, Vardo::GAME_TYPE::MAP);
    auto tiles = Tiles();
    ASSERT_EQ(tiles.size(), std::size_t(f.tiles * f.tiles));
    // lo and hi start far beyond any height here, so the first tile replaces both.
    float area = 0, lo = 1e9f, hi = -1e9f;
    for (Terrain* t : tiles) {
        EXPECT_EQ(t->gameObject()->tag, "Terrain");
        EXPECT_NE(t->GetComponent<engine::TerrainCollider>(), nullptr);
        engine::Vector3 s = t->terrainData()->size();
        area += s.x * s.z;
        engine::Bounds b = t->terrainData()->bounds();
        lo = std::min(lo, b.min().y);
        hi = std::max(hi, b.max().y);
    }
    // 1e6 square metres are one square kilometre, summed over the tiles.
    EXPECT_GE(area, 1e6f);
    EXPECT_GT(hi - lo, 50) << "hills";

    auto cover = Coverage();
    // The limits are shares of all cells: 0.3 asks for grass on over 30 percent of the map, 0.005
    // for mud on over half a percent.
    EXPECT_GT(cover[MapGround::kGrass], 0.3f);
    EXPECT_GT(cover[MapGround::kMud], 0.005f);
    EXPECT_GT(cover[MapGround::kRock], 0.01f);
    EXPECT_GT(cover[MapGround::kGravel], 0.005f);

    // The river: its bed lies under the water sheet from rim to rim, the valley floor above it.
    MapGround ground(f);
    auto* river = e.FindByPath("River");
    ASSERT_NE(river, nullptr);
    float level = ground.WaterLevel();
    // A row of water surfaces at the water level, each a trigger box around the channel, that together
    // cover the river's whole length.
    ASSERT_GT(river->transform()->childCount(), 0u);
    for (float z = 10; z < f.size() - 10; z += 37) {
        int covering = 0;
        for (std::size_t i = 0; i < river->transform()->childCount(); ++i) {
            auto* s = river->transform()->GetChild(i)->gameObject();
            EXPECT_NEAR(s->transform()->position().y, level, 1e-3);
            auto* box = s->GetComponent<engine::BoxCollider>();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isTrigger());
            engine::Bounds b = box->bounds();
            float x = ground.RiverX(z);
            // A surface counts when it holds this z and reaches more than 10 m to both sides of
            // the river's middle.
            if (x - 10 > b.min().x && x + 10 < b.max().x && z >= b.min().z && z <= b.max().z) ++covering;
        }
        // Exactly one: zero would be a gap in the water, two would be overlapping surfaces.
        EXPECT_EQ(covering, 1) << z;
    }
    Terrain* any = tiles[0];
    // Starts and ends a rim's width inside the map, since the bed is dug below the water only
    // between the rims.
    for (float z = f.rimWidth; z < f.size() - f.rimWidth; z += 37) {
        float x = ground.RiverX(z);
        engine::Vector3 bed{x, 0, z};
        for (Terrain* t : tiles) {
            engine::Vector3 n = t->NormalizedPosition(bed);
            // Both ends are included, so a point on a shared edge fits two tiles and the later one
            // is used.
            if (n.x >= 0 && n.x <= 1 && n.z >= 0 && n.z <= 1) any = t;
        }
        EXPECT_LT(any->SampleHeight(bed), level - 0.5f) << "z " << z;
        // At 80 percent of the valley's half width the ground must be above the water again; with
        // a half width of 50 m that is 40 m from the middle.
        EXPECT_GT(ground.Height(x + f.river->halfWidth * 0.8f, z), level) << "z " << z;
    }
}

TEST_F(MapsTest, TheCarArrivesOnDryGroundAndRestsOnTheTerrain) {
    for (const std::string& map : {SCENES::MAP_02, content::kDeformMap, std::string("Tamsel_Style"), std::string("Map_Snow")}) {
        Open(map);
        engine::GameObject* car = SettledCar();
        ASSERT_NE(car, nullptr) << map;
        auto* vc = car->GetComponent<engine::VehicleController>();
        for (auto* w : vc->wheels()) {
            // Asserted, because the next line reads the wheel's hit and needs a contact to read.
            ASSERT_TRUE(w->isGrounded()) << map;
            EXPECT_EQ(w->wheelHit().gameObject()->tag, "Terrain") << map;
        }
        MapGround ground(content::Maps().at(map));
        engine::Vector3 p = car->transform()->position();
        EXPECT_NEAR(p.y, ground.Height(p.x, p.z), 0.3f) << map;
        // The river is optional in the figures, and the water level is asked for only where there
        // is one.
        if (ground.figures().river) {
            EXPECT_GT(p.y, ground.WaterLevel() + 0.5f) << map;
        }
        // An up vector with y above 0.95 means a tilt of less than about 18 degrees.
        EXPECT_GT(car->transform()->up().y, 0.95f) << map;
    }
}

// Driven flat out at an edge, the car meets the rim and the barrier; dropped outside the map or through
// the ground, it is put back at once.
TEST_F(MapsTest, ACarDrivenOffTheEdgeStaysOnTheMapAndIsPutBackWhenItLeavesIt) {
    for (const std::string& map : {SCENES::MAP_02, content::kDeformMap, std::string("Tamsel_Style"), std::string("Map_Snow")}) {
        Open(map);
        engine::GameObject* car = SettledCar();
        ASSERT_NE(car, nullptr) << map;
        auto* player = car->GetComponent<CarPlayer>();
        ASSERT_NE(player, nullptr) << map;
        MapGround ground(content::Maps().at(map));
        // The run-up is 150 m, or less on a small map so that the start stays 10 m east of the
        // middle: a 1000 m map starts at x = 850, a 200 m one at 200 - 90 = 110.
        const float size = ground.figures().size(), run = std::min(150.0f, size / 2 - 10);
        // Two metres under the computed ground are still allowed; there is no upper limit, so a
        // car in the air counts as on the map.
        auto onMap = [&](const engine::Vector3& p) {
            return p.x > 0 && p.x < size && p.z > 0 && p.z < size && p.y > ground.Height(p.x, p.z) - 2;
        };
        // Off the east edge, heading east, through the game's respawn and the controller's gas.
        float x = size - run, z = size / 2;
        player->SetRespawnPosition({x, ground.Height(x, z) + 0.5f, z}, {0, 90, 0});
        player->Respawn();
        Seconds(1);
        float farthest = 0;
        // The axis stays pressed until it is cleared after the loop; left set, it would drive the
        // next map's car as well.
        engine::InputSystem::Current().SetAxis("Vertical", 1);
        // 50 steps of half a second are 25 seconds of driving, with the position checked at each
        // step.
        for (int i = 0; i < 50; ++i) {
            Seconds(0.5);
            engine::Vector3 p = car->transform()->position();
            farthest = std::max(farthest, p.x);
            ASSERT_TRUE(onMap(p)) << map << " at " << p.x << ", " << p.y << ", " << p.z;
        }
        engine::InputSystem::Current().ClearAxis("Vertical");
        // The farthest point is used because the car may have rolled back since. Without this
        // check a car that never got to the rim would pass.
        EXPECT_GT(farthest, size - ground.figures().rimWidth) << map << ": never reached the edge";

        // One point lies 40 m beyond the east edge, the other 30 m below zero in the middle of the
        // map, so leaving sideways and falling through are both tried.
        for (engine::Vector3 away : {engine::Vector3{size + 40, 20, z}, engine::Vector3{size / 2, -30, size / 2}}) {
            // Read anew before each move, since the stored point may have changed while the car
            // was running.
            const engine::Vector3 stored = DB::GetPosition(CarPlayer::kRespawnKey).pos;
            ASSERT_TRUE(onMap(stored)) << map;
            car->transform()->SetPosition(away);
            // Two frames are all the car gets to be put back; the two seconds further down check
            // that it also stays there.
            Frames(2);
            engine::Vector3 p = car->transform()->position();
            EXPECT_LT((p - stored).magnitude(), 0.5f) << map << " from " << away.x << ", " << away.y;
            Seconds(2);
            EXPECT_TRUE(onMap(car->transform()->position())) << map;
        }
    }
}

// A car dropped from high above falls past several of the ten-second ticks; none stores where it is.
TEST_F(MapsTest, NoRespawnPointIsStoredWhileTheCarFalls) {
    Open(SCENES::MAP_02);
    engine::GameObject* car = SettledCar();
    ASSERT_NE(car, nullptr);
    auto* vc = car->GetComponent<engine::VehicleController>();
    int stored = 0;
    auto counting = CarPlayer::OnSetPos.Subscribe([&] { ++stored; });
    engine::Vector3 p = car->transform()->position();
    // Even without air drag a fall of 1500 m takes about 17.5 seconds, longer than the 15 seconds
    // asked for below.
    car->transform()->SetPosition(p + engine::Vector3{0, 1500, 0});
    double start = e.clock.time;
    bool landed = false;
    while (!landed && e.clock.time < start + 40) {
        Frames(1);
        // Set anew each frame and kept only if every wheel touches the ground, so one wheel in the
        // air still counts as falling. The stored count is checked just in that case: a save on
        // the landing frame is allowed.
        landed = true;
        for (auto* w : vc->wheels()) landed = landed && w->isGrounded();
        if (!landed) {
            ASSERT_EQ(stored, 0) << "at " << car->transform()->position().y;
        }
    }
    EXPECT_TRUE(landed);
    // One and a half ticks guarantee that at least one tick came during the fall; a shorter fall
    // could slip between two and prove nothing.
    EXPECT_GT(e.clock.time - start, CarPlayer::kSaveTickMs / 1000.0 * 1.5) << "fell too briefly";
    EXPECT_LT(DB::GetPosition(CarPlayer::kRespawnKey).pos.y, p.y + 5);
}

TEST_F(MapsTest, TheDeformableMapHasFineTilesAndMudFieldsToDig) {
    Open(content::kDeformMap);
    const content::MapFigures& f = content::Maps().at(content::kDeformMap);
    EXPECT_EQ(f.gameType, Vardo::GAME_TYPE::DEFORM_MAP);
    EXPECT_EQ(SceneCarLoader::Instance->GAME_TYPE, Vardo::GAME_TYPE::DEFORM_MAP);
    for (Terrain* t : Tiles()) {
        // A wheel's footprint (tyre width + 0.4 m, at least 0.58 m here) spans several cells.
        float spacing = t->terrainData()->heightmapScale().x;
        // 0.58 / 4 = 0.145 m, so the narrowest footprint covers at least four cells.
        EXPECT_LE(spacing, 0.58f / 4);
    }
    // The middle of every mud field is all mud, at full weight.
    for (const content::Disc& d : f.mudFields) {
        engine::Vector3 at{d.x, 0, d.z};
        for (Terrain* t : Tiles()) {
            engine::Vector3 n = t->NormalizedPosition(at);
            // The upper edge is left out, unlike in the river check: a position of exactly 1 would
            // give an index one past the last cell, and belongs to the next tile.
            if (n.x < 0 || n.x >= 1 || n.z < 0 || n.z >= 1) continue;
            auto& data = *t->terrainData();
            // The position becomes a cell by scaling and cutting: 0.5 on a 64 cell map is cell 32.
            // The single cell is then fetched by column and row, and read back at 0, 0.
            int c = int(n.x * float(data.alphamapWidth())), r = int(n.z * float(data.alphamapHeight()));
            auto w = data.GetAlphamaps(c, r, 1, 1);
            EXPECT_FLOAT_EQ(w(0, 0, MapGround::kMud), 1.0f) << d.x << "," << d.z;
        }
    }
}

TEST(MapFiguresFile, ABrokenMapIsReportedAndLeftOut) {
    std::vector<std::string> errors;
    // Beside the good map, each broken one has its own fault: 100 is not 2^n + 1 as 65 = 2^6 + 1
    // is, x = 100 lies outside a 64 m map, and NoKind lacks its gameType. The comment key is
    // passed over without an error.
    const char* text = R"({
      "Good": {"gameType": "MAP", "terrain": {"tiles": 1, "tileSize": 64, "height": 20, "heightmap": 65, "alphamap": 64},
               "layers": ["a", "b", "c", "d"], "base": 1, "hills": {"amplitude": 2, "wavelength": 30, "octaves": 2, "seed": 1},
               "spawn": [10, 10, 0]},
      "OddHeightmap": {"gameType": "MAP", "terrain": {"tiles": 1, "tileSize": 64, "height": 20, "heightmap": 100, "alphamap": 64},
               "layers": ["a", "b", "c", "d"], "base": 1, "hills": {"amplitude": 2, "wavelength": 30, "octaves": 2, "seed": 1},
               "spawn": [10, 10, 0]},
      "SpawnOutside": {"gameType": "MAP", "terrain": {"tiles": 1, "tileSize": 64, "height": 20, "heightmap": 65, "alphamap": 64},
               "layers": ["a", "b", "c", "d"], "base": 1, "hills": {"amplitude": 2, "wavelength": 30, "octaves": 2, "seed": 1},
               "spawn": [100, 10, 0]},
      "NoKind": {"terrain": {}},
      "_comment": "skipped"
    })";
    auto maps = content::ParseMaps(text, "maps.json", errors);
    ASSERT_EQ(maps.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_TRUE(maps.count("Good"));
    ASSERT_EQ(errors.size(), 3u);
    // The errors come in the order of the maps' names, not of the text, where NoKind stands last
    // of the three.
    EXPECT_EQ(errors[0], "maps.json: NoKind.gameType: missing, expected MAP, DEFORM_MAP or ARCADE");
    EXPECT_EQ(errors[1], "maps.json: OddHeightmap.terrain.heightmap: expected 2^n + 1 samples, found 100");
    EXPECT_EQ(errors[2], "maps.json: SpawnOutside.spawn: is outside the map");
    // Cleared so that the comparison below sees the errors of the second parse alone.
    errors.clear();
    EXPECT_TRUE(content::ParseMaps("[1, 2]", "maps.json", errors).empty());
    EXPECT_EQ(errors, std::vector<std::string>{"maps.json: not a JSON object"});
}

}  // namespace
