// Every map's surface map: the kept file is what its areas build, the map reads it, the label shows the
// kind under the car, and the kinds agree with the ground the wheels feel.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "content/Content.h"
#include "content/maps/MapData.h"
#include "content/maps/SurfaceAreas.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/terrain/Terrain.h"
#include "game/flow/SceneCarLoader.h"
#include "game/terrain/IndicateSurfaceMap.h"
#include "game/terrain/SurfaceMap.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace {

using content::MapGround;

std::vector<std::uint8_t> Kept(const std::string& map) {
    auto kept = content::ReadSurfaceMapAsset(content::SurfaceMapFilePath(map));
    return kept ? *kept : std::vector<std::uint8_t>{};
}

class SurfaceMapFilesTest : public testsupport::EngineTest {
  protected:
    SurfaceMapFilesTest() {
        engine::PlayerPrefs::Open(dir.File("prefs.sqlite"));
        content::RegisterContent();
    }
    testsupport::TempDir dir;
};

TEST_F(SurfaceMapFilesTest, EachMapKeepsTheFileItsAreasBuild) {
    ASSERT_EQ(content::Maps().size(), 4u);
    for (const auto& [map, figures] : content::Maps()) {
        std::vector<std::string> errors;
        auto areas = content::SurfaceAreasOf(map, errors);
        EXPECT_TRUE(errors.empty()) << errors.front();
        ASSERT_GE(areas.size(), 3u) << map;
        content::BuiltSurfaceMap built;
        std::string error;
        ASSERT_TRUE(content::BuildSurfaceMapFile(content::PlaceSurfaceAreas(areas), built, error)) << error;
        EXPECT_EQ(built.areas, int(areas.size()));
        EXPECT_TRUE(built.file == Kept(map))
            << content::SurfaceMapFilePath(map) << " is not what the areas build; rebuild it with: rutmark "
            << "surfacemap build --map " << map << " content/maps/surfacemaps/" << map << ".bytes";
    }
}

TEST_F(SurfaceMapFilesTest, BrokenAreasAreNamed) {
    std::vector<std::string> errors;
    auto areas = content::ParseSurfaceAreas(
        R"({"M": {"surfaceAreas": [{"surface": "LAVA", "corners": [[0, 0], [1, 0], [0, 1]]},
                                   {"surface": "MUD", "corners": [[0, 0], [1, 0]]},
                                   {"surface": "MUD", "corners": [[0, 0], [1, "x"], [0, 1]]},
                                   {"surface": "SAND", "corners": [[0, 0], [1, 0], [0, 1]]}]}})",
        "maps.json", "M", errors);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].type, SurfaceType::SAND);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].rfind("maps.json: M.surfaceAreas[0].surface: expected TARMAC, RACETARMAC", 0), 0u)
        << errors[0];
    EXPECT_EQ(errors[1].rfind("maps.json: M.surfaceAreas[1].corners: expected a list of at least 3", 0), 0u)
        << errors[1];
    EXPECT_EQ(errors[2].rfind("maps.json: M.surfaceAreas[2].corners[1][1]: expected a number", 0), 0u)
        << errors[2];

    // Corners that cross are refused when the file is built, naming the area.
    content::BuiltSurfaceMap built;
    std::string error;
    EXPECT_FALSE(content::BuildSurfaceMapFile(
        content::PlaceSurfaceAreas({{SurfaceType::MUD, {{0, 0}, {4, 4}, {4, 0}, {0, 4}}}}), built, error));
    EXPECT_EQ(error.rfind("SurfaceArea 1 MUD: its corners do not make a polygon", 0), 0u) << error;
}

TEST_F(SurfaceMapFilesTest, TheLabelShowsTheGroundUnderTheCarAndTheKindsMatchTheTerrain) {
    for (const auto& [map, figures] : content::Maps()) {
        e.LoadSceneAsync(map, true);
        ASSERT_TRUE(e.RunUntil([&] { return e.activeScene() && e.activeScene()->name() == map; }, 1));
        ASSERT_TRUE(
            e.RunUntil([] { return SceneCarLoader::Instance && SceneCarLoader::Instance->LOADED_CAR; }, 3));
        Seconds(1);
        auto* indicate = engine::FindObjectOfType<IndicateSurfaceMap>();
        auto* surfaces = engine::FindObjectOfType<SurfaceMap>();
        ASSERT_TRUE(indicate && surfaces && surfaces->quadTree) << map;
        // The kind each terrain layer reads as in the areas (the winter map's ice is its own kind).
        const std::map<std::string, SurfaceType> kinds{
            {"Grass", SurfaceType::GRASS}, {"Mud", SurfaceType::MUD},       {"Rock", SurfaceType::GRAVEL},
            {"Gravel", SurfaceType::GRAVEL}, {"Snow", SurfaceType::SNOW}, {"DeepSnow", SurfaceType::SNOW},
            {"Ice", SurfaceType::CUSTOM02}};
        SurfaceType byLayer[4];
        for (int l = 0; l < 4; ++l) byLayer[l] = kinds.at(figures.layers[std::size_t(l)]);
        // The spawn points lie on the first layer (grass, or snow).
        EXPECT_EQ(indicate->outText->text(), SurfaceTypeName(byLayer[0])) << map;
        EXPECT_FALSE(ConsoleHas("Surface map of")) << map;

        // The kind at the dominant terrain layer of a grid of cells, the river's water counted as water.
        // Steep hillsides, which the terrain paints as rock wherever they are, are no areas: left out.
        MapGround ground(figures);
        int samples = 0, agree = 0, mud = 0, mudAgree = 0, steep = 0;
        for (engine::Terrain* t : engine::FindObjectsOfType<engine::Terrain>()) {
            auto& d = *t->terrainData();
            engine::Vector3 origin = t->transform()->position();
            const int n = d.alphamapWidth();
            auto w = d.GetAlphamaps(0, 0, n, d.alphamapHeight());
            for (int r = 1; r < d.alphamapHeight(); r += 3)
                for (int c = 1; c < n; c += 3) {
                    float x = origin.x + (float(c) + 0.5f) / float(n) * d.size().x;
                    float z = origin.z + (float(r) + 0.5f) / float(d.alphamapHeight()) * d.size().z;
                    int best = 0;
                    for (int l = 1; l < 4; ++l)
                        if (w(r, c, l) > w(r, c, best)) best = l;
                    // The rim along the edges is steep rock on purpose; the quarter below is about the rest.
                    const float edge = std::min({x, z, figures.size() - x, figures.size() - z});
                    if (best == MapGround::kRock && edge < figures.rimWidth) continue;
                    if (best == MapGround::kRock && ground.Weights(x, z, 0)[MapGround::kRock] < 0.5f) {
                        ++steep;
                        continue;
                    }
                    SurfaceType want = byLayer[best];
                    if (figures.river && ground.Height(x, z) < ground.WaterLevel())
                        want = SurfaceType::CUSTOM01;
                    SurfaceType got = surfaces->GetSurfaceType({x, 0, z});
                    ++samples;
                    agree += got == want;
                    if (best == MapGround::kMud) ++mud, mudAgree += got == want;
                }
        }
        EXPECT_GT(double(agree) / samples, 0.97) << map << ": " << agree << " of " << samples;
        EXPECT_LT(steep, samples / 4) << map;
        EXPECT_GT(double(mudAgree) / mud, 0.75) << map << ": " << mudAgree << " of " << mud << " mud (deep snow) cells";
    }
}

}  // namespace
