// The maps' ground as built: surface records, tagged sheets, the deformable map's digging, tiles, mud
// meshes, clumps and bushes; the stored map after a run; the surface file's checks, the made-up sounds
// and the dig simulation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/Content.h"
#include "content/maps/MapData.h"
#include "content/maps/MapSurfaces.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/terrain/Terrain.h"
#include "game/flow/SCENES.h"
#include "game/terrain/BushEffect.h"
#include "game/terrain/DeformDetails.h"
#include "game/terrain/GroundDetected.h"
#include "game/terrain/MudCollisionDetected.h"
#include "game/terrain/MudParticle.h"
#include "game/terrain/TerrainDeformer.h"
#include "game/terrain/TerrainDistance.h"
#include "support/EngineFixture.h"
#include "support/RunGame.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// Runs the real map scenes in the engine and looks at the ground they build. The constructor sets
// up preferences and content before any scene loads, each test then calls Open to bring up a map,
// and the checks read the live objects and singletons of that map.
class MapGroundTest : public testsupport::EngineTest {
  protected:
    MapGroundTest() {
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
        content::RegisterContent();
    }
    // The destructor body runs before the member dir is destroyed, so the preferences are closed
    // while their directory still exists.
    ~MapGroundTest() override { PlayerPrefs::Close(); }
    // Loading is asynchronous, so this runs the engine until the active scene carries the
    // requested name, then gives the new objects two more frames before a test looks at them.
    void Open(const std::string& scene) {
        e.LoadSceneAsync(scene, true);
        ASSERT_TRUE(e.RunUntil([&] { return e.activeScene() && e.activeScene()->name() == scene; }, 1));
        Frames(2);
    }
    // Returns the first record with this name, or null when there is none. The pointer leads into
    // the live list of the open map, so a map must be open and the result must not be kept across
    // a scene change.
    const GroundDetected::Ground* Record(const std::string& name) const {
        for (const auto& g : GroundDetected::Instance->grounds)
            if (g.name == name) return &g;
        return nullptr;
    }
    testsupport::TempDir dir;
};

TEST_F(MapGroundTest, BothDrivingMapsKnowEverySurfaceTheyHave) {
    for (const std::string& map : {std::string(SCENES::MAP_02), content::kDeformMap}) {
        SCOPED_TRACE(map);
        Open(map);
        ASSERT_TRUE(GroundDetected::Instance);
        GroundDetected& ground = *GroundDetected::Instance;
        const content::MapFigures& f = content::Maps().at(map);
        EXPECT_EQ(ground.terrainSize, f.alphamap);
        EXPECT_TRUE(ground.ParticleTemplate);
        EXPECT_TRUE(ground.SurfaceMixerGroup);
        for (const char* name : {"Grass", "Mud", "Rock", "Gravel", "Sand", "Tarmac", "Water"}) {
            const GroundDetected::Ground* g = Record(name);
            ASSERT_TRUE(g) << name;
            EXPECT_TRUE(g->dustSound) << name;
            EXPECT_TRUE(g->SkidMarksNormal) << name;
            // One of the three templates is enough, as a surface need not have them all.
            EXPECT_TRUE(g->dustPaticleTemplate || g->skidPaticleTemplate || g->skidPaticleTemplateLocal)
                << name;
        }
        // The terrain layers select their records by the map's own layer order.
        EXPECT_EQ(Record("Mud")->terrainIndex, std::vector<int>{content::MapGround::kMud});
        // Comparing whole vectors demands exactly one layer per record; an extra index would fail
        // just as a wrong one would.
        EXPECT_EQ(Record("Gravel")->terrainIndex, std::vector<int>{content::MapGround::kGravel});
        EXPECT_EQ(Record("Mud")->floorFriction, FrictionPreset::Mud);
        EXPECT_TRUE(Record("Mud")->dirty);
        EXPECT_TRUE(Record("Water")->water);
        EXPECT_EQ(Record("Water")->tag, std::vector<std::string>{"Water"});
        // Sand lies on the ground as a tagged sheet, the boulders are rock.
        EXPECT_TRUE(GameObject::FindWithTag("Sand"));
        EXPECT_TRUE(GameObject::FindWithTag("Rock"));
        // Water is demanded only of a map whose figures give it a river.
        if (f.river) {
            EXPECT_TRUE(GameObject::FindWithTag("Water"));
        }
        // Nothing digs on a map that is not deformable.
        EXPECT_EQ(FindObjectsOfType<TerrainDeformer>(true).empty(), map == SCENES::MAP_02);
    }
}

TEST_F(MapGroundTest, TheDeformableMapDigsFineTilesSwitchedByDistanceAndHasMudClumpsAndBushes) {
    Open(content::kDeformMap);
    const content::MapFigures& f = content::Maps().at(content::kDeformMap);
    auto tiles = FindObjectsOfType<Terrain>(true);
    // The figure counts tiles along one side of a square, so 4 would mean 16 terrains.
    ASSERT_EQ(tiles.size(), std::size_t(f.tiles * f.tiles));
    for (Terrain* t : tiles) {
        EXPECT_TRUE(t->GetComponent<TerrainDeformer>());
        const TerrainData& d = *t->terrainData();
        // A row of n height samples spans n - 1 gaps. A tile 64 m wide with 513 samples, for
        // example, has cells of 64 / 512 = 0.125 m, inside the range below.
        float cell = d.size().x / float(d.heightmapResolution() - 1);
        EXPECT_GE(cell, 0.1f);
        EXPECT_LE(cell, 0.15f);
    }
    // The switching component sits on the parent of the tiles, so the first tile is enough to
    // reach it.
    auto* distance = tiles[0]->transform()->parent()->gameObject()->GetComponent<TerrainDistance>();
    ASSERT_TRUE(distance);
    EXPECT_EQ(distance->Terrains.size(), tiles.size());
    EXPECT_FLOAT_EQ(distance->center, f.tileSize / 2);

    ASSERT_TRUE(DeformDetails::Instance);
    const DeformInfo& mud = DeformDetails::Instance->GetGroundData(content::MapGround::kMud);
    const DeformInfo& grass = DeformDetails::Instance->GetGroundData(content::MapGround::kGrass);
    const DeformInfo& rock = DeformDetails::Instance->GetGroundData(content::MapGround::kRock);
    EXPECT_EQ(mud.GroundLayer, content::MapGround::kMud);
    // DeformLimit is a share of the terrain's height, so it is multiplied back to compare real
    // depth: on a 30 m terrain a limit of 0.01 gives 0.3.
    EXPECT_FLOAT_EQ(mud.DeformLimit * f.height, 0.3f);
    EXPECT_GT(mud.DeformStep, grass.DeformStep);
    EXPECT_GT(mud.DeformLimit, grass.DeformLimit);
    // Checking the layer first shows that the zero step belongs to rock's own entry.
    EXPECT_EQ(rock.GroundLayer, content::MapGround::kRock);
    EXPECT_FLOAT_EQ(rock.DeformStep, 0);

    auto prints = FindObjectsOfType<MudCollisionDetected>();
    // Without this an empty list would skip the loop and the test would pass with nothing checked.
    ASSERT_FALSE(prints.empty());
    for (MudCollisionDetected* m : prints) {
        ASSERT_TRUE(m->texture);
        EXPECT_EQ(m->gameObject()->tag, "Mud");
        EXPECT_GT(m->brushSize, 0);
    }
    auto clumps = FindObjectsOfType<MudParticle>();
    EXPECT_GE(clumps.size(), 10u);
    for (MudParticle* c : clumps) EXPECT_EQ(c->gameObject()->tag, "MudParticle");
    EXPECT_GE(FindObjectsOfType<BushEffect>().size(), 4u);
}

TEST_F(MapGroundTest, RutsLiveOnlyInTheRunningMapTheStoredMapLoadsUnchanged) {
    Open(content::kDeformMap);
    auto first = FindObjectsOfType<TerrainDeformer>();
    ASSERT_FALSE(first.empty());
    TerrainDeformer* d = first[0];
    Frames(1);
    ASSERT_TRUE(d->CloneData);
    Terrain* t = d->terr.get();
    const TerrainData& live = *t->terrainData();
    // A wheel-sized dig in the middle of the tile.
    Vector3 centre = t->GetPosition() + Vector3(live.size().x / 2, 0, live.size().z / 2);
    for (int i = 0; i < 20; ++i) d->DestroyTerrain(centre, 0.6f, 6);
    ASSERT_GT(d->cellsLowered(), 0);
    // Index of the sample under the dig: with 513 samples, 513 / 2 = 256 is the middle of 0 to
    // 512, matching half the tile's size.
    const int mid = live.heightmapResolution() / 2;
    const float dug = live.GetHeight(mid, mid);
    // The height before digging is read from CloneData even though the dig is already done; the
    // assertion below holds only if digging lowered the live data and left this one higher.
    const float before = d->CloneData->GetHeight(mid, mid);
    ASSERT_LT(dug, before);
    // Heights and name are kept as plain values because the map is opened again below, and the
    // tile is then found by name instead of through the old pointers.
    const std::string tile = t->gameObject()->name;

    Open(content::kDeformMap);
    int found = 0;
    for (Terrain* again : FindObjectsOfType<Terrain>(true))
        if (again->gameObject()->name == tile) {
            ++found;
            EXPECT_FLOAT_EQ(again->terrainData()->GetHeight(mid, mid), before);
        }
    // Proves that the comparison in the loop ran, and on one tile only.
    EXPECT_EQ(found, 1);
}

TEST(SurfaceFile, TheFileIsCompleteAndFaultsAreNamed) {
    std::ifstream in(content::SurfacesFile());
    std::stringstream text;
    text << in.rdbuf();
    content::SurfaceFileCheck ok = content::CheckSurfaceFile(text.str(), "surfaces.json");
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(ok.errors.empty()) << ok.errors.front();
    EXPECT_GE(ok.surfaces, 7);
    EXPECT_FLOAT_EQ(ok.deepestRutMetres, 0.3f);

    // With effects and sounds both empty, any name that refers to them is unknown. The second
    // surface lacks a name and has no dust, rolling or grip.
    auto broken = content::CheckSurfaceFile(
        R"({"surfaces": [{"name": "Bog", "dust": {"effect": "nope"}, "rolling": {"sound": "hum"},
            "grip": {"preset": "Velcro"}}, {"tags": []}], "effects": {}, "sounds": {}})",
        "s.json");
    // Exactly four: checking goes on after the first fault, faults come in file order, and the
    // sections absent from the second surface add none.
    ASSERT_EQ(broken.errors.size(), 4u);
    EXPECT_NE(broken.errors[0].find("s.json: surfaces[0].dust.effect: expected the name of one of the effects, found \"nope\""), std::string::npos);
    EXPECT_NE(broken.errors[1].find("surfaces[0].rolling.sound: expected the name of one of the sounds, found \"hum\""), std::string::npos);
    EXPECT_NE(broken.errors[2].find("surfaces[0].grip.preset: expected a friction preset, found \"Velcro\""), std::string::npos);
    EXPECT_NE(broken.errors[3].find("surfaces[1].name: missing, expected a text"), std::string::npos);
    EXPECT_FALSE(content::CheckSurfaceFile("not json", "s.json").errors.empty());
}

TEST(SurfaceSound, AMadeUpLoopIsSeamlessWithinItsGainAndMadeOnce) {
    content::SurfaceSoundRecipe r;
    r.cutoff = 600;
    r.rumble = 30;
    r.crackle = 0.01f;
    r.gain = 0.5f;
    AudioClipPtr clip = content::MakeSurfaceSound("test_mud", r);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 1, 0.01);
    const auto& s = clip->data();
    ASSERT_FALSE(s.empty());
    // Peak is the loudest sample and step the largest jump between neighbours, which serves as the
    // yardstick for the seam.
    float peak = 0, step = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        peak = std::max(peak, std::fabs(s[i]));
        step = std::max(step, std::fabs(s[i] - s[i - 1]));
    }
    // A two-sided check: a loop quieter than its gain fails as well as a louder one.
    EXPECT_NEAR(peak, 0.5f, 1e-4);
    // From the end back to the start no bigger jump than anywhere inside.
    EXPECT_LE(std::fabs(s.front() - s.back()), step);
    // Asking again with the same name and recipe must hand back the same clip; the handles are
    // compared, not the samples.
    EXPECT_EQ(content::MakeSurfaceSound("test_mud", r), clip);
}

TEST(DigSimulation, ADriveOverTheMudLeavesRutsWithinTheLimit) {
    // Errors are kept apart from the output so that run.out can be parsed as JSON on its own.
    testsupport::GameRun run = testsupport::RunRutmark("sim dig --seconds 12", "", testsupport::Errors::Apart);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // With exceptions turned off, bad text gives a discarded value that is not an object, so the
    // next assertion fails and prints the output.
    auto j = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << run.out;
    EXPECT_DOUBLE_EQ(j["seconds"].get<double>(), 12);
    EXPECT_GT(j["cells_lowered"].get<long long>(), 1000);
    EXPECT_GT(j["max_depth_m"].get<double>(), 0.01);
    // The depth is held against the limit the run itself reports, and the next line pins that
    // limit to 0.3.
    EXPECT_LE(j["max_depth_m"].get<double>(), j["limit_m"].get<double>());
    EXPECT_DOUBLE_EQ(j["limit_m"].get<double>(), 0.3);

    // A negative duration must be refused with exit status 2 and the usage text.
    testsupport::GameRun bad = testsupport::RunRutmark("sim dig --seconds -1");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("usage: rutmark sim dig"), std::string::npos) << bad.out;
}

}  // namespace
