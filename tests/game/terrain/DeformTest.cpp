// Rut digging on a terrain: footprint strength from the texture weights, flat-floored discs that deepen
// by one step a pass and stop short of the limit, the border fade, batched resynchronisation, failures
// that keep what was dug, and the copy of the terrain data the limits are measured against.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/terrain/Terrain.h"
#include "game/terrain/DeformDetails.h"
#include "game/terrain/TerrainDataCloner.h"
#include "game/terrain/TerrainDeformer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

constexpr int kSamples = 257;
constexpr float kSize = 32, kHeight = 10;
constexpr float kGround = 0.5f;

class DeformTest : public testsupport::EngineTest {
  protected:
    DeformTest() {
        data = std::make_shared<TerrainData>();
        data->SetHeightmapResolution(kSamples);
        data->SetSize({kSize, kHeight, kSize});
        data->SetAlphamapResolution(64);
        data->SetTerrainLayers({TerrainLayer{"Mud"}, TerrainLayer{"Grass"}, TerrainLayer{"Rock"}});
        data->SetHeights(0, 0, Array2D<float>(kSamples, kSamples, kGround));

        e.BeginConstruction();
        GameObject* map = GameObject::Create("DeformDetails");
        details = map->AddComponent<DeformDetails>();
        details->GroundList = {{0, 0.0015f, 0.02f}, {1, 0.0004f, 0.004f}};
        GameObject* t = GameObject::Create("Terrain");
        t->tag = "Terrain";
        terrain = t->AddComponent<Terrain>();
        terrain->SetTerrainData(data);
        deformer = t->AddComponent<TerrainDeformer>();
        e.EndConstruction();
        Frames(1);
    }

    // Sets the weights of every alphamap cell.
    void Paint(float mud, float grass, float rock) {
        Array3D<float> w(64, 64, 3);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                w(y, x, 0) = mud;
                w(y, x, 1) = grass;
                w(y, x, 2) = rock;
            }
        data->SetAlphamaps(0, 0, w);
    }
    static Vector3 At(float x, float z) { return {x, kGround * kHeight, z}; }
    // Lowest live height and the number of samples below the first ground.
    float Deepest(int* lowered = nullptr) const {
        float lowest = 1;
        int n = 0;
        for (int y = 0; y < kSamples; ++y)
            for (int x = 0; x < kSamples; ++x) {
                float h = data->GetHeights(x, y, 1, 1)(0, 0);
                lowest = std::min(lowest, h);
                if (h < kGround) ++n;
            }
        if (lowered) *lowered = n;
        return kGround - lowest;
    }

    std::shared_ptr<TerrainData> data;
    DeformDetails* details = nullptr;
    Terrain* terrain = nullptr;
    TerrainDeformer* deformer = nullptr;
};

TEST_F(DeformTest, StrengthComesFromTheStrongestWeightInTheFootprint) {
    struct Case {
        const char* what;
        float mud, grass, rock;
        float step, limit;
    };
    const Case cases[] = {
        {"full mud", 1, 0, 0, 0.0015f, 0.02f},
        {"half grass halves both", 0.2f, 0.5f, 0.3f, 0.0002f, 0.002f},
        {"equal weights pick the lower layer", 0, 0.5f, 0.5f, 0.0002f, 0.002f},
        {"a layer without its own entry uses the first", 0, 0, 1, 0.0015f, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Paint(c.mud, c.grass, c.rock);
        deformer->CloneData = TerrainDataCloner::Clone(*data);
        std::optional<DeformInfo> s = deformer->GetDeformData(At(16, 16), 0.65f);
        ASSERT_TRUE(s);
        EXPECT_FLOAT_EQ(s->DeformStep, c.step);
        EXPECT_FLOAT_EQ(s->DeformLimit, c.limit);
    }
    // A footprint reaching past the lower or left border has no strength.
    // (The origin is cut towards zero, so it must lie a whole cell out.)
    EXPECT_FALSE(deformer->GetDeformData(At(0.2f, 16), 2.65f));
    EXPECT_FALSE(deformer->GetDeformData(At(16, 0.2f), 2.65f));
    EXPECT_TRUE(deformer->GetDeformData(At(0.2f, 16), 0.65f));
    // Past the upper border the weights cannot be read at all.
    EXPECT_THROW(deformer->GetDeformData(At(31.9f, 16), 2.65f), std::out_of_range);
    // Without a strength table the lookup fails.
    details->GroundList.clear();
    EXPECT_THROW(deformer->GetDeformData(At(16, 16), 0.65f), std::out_of_range);
}

TEST_F(DeformTest, EveryPassLowersTheDiscByOneStepUntilTheNextWouldReachTheLimit) {
    const float step = 0.0015f * 2;  // intensity 2 m/s on full mud
    deformer->DestroyTerrain(At(16, 16), 0.65f, 2);
    int lowered = 0;
    EXPECT_NEAR(Deepest(&lowered), step, 1e-6);
    // The disc: about 21 samples at 8 samples a metre, all at the same depth (a flat floor).
    EXPECT_GE(lowered, 15);
    EXPECT_LE(lowered, 25);
    EXPECT_EQ(deformer->cellsLowered(), lowered);
    for (int pass = 1; pass < 100; ++pass) deformer->DestroyTerrain(At(16, 16), 0.65f, 2);
    int after = 0;
    // Six passes reach 0.018; a seventh would pass the 0.02 limit, so the rut stops there.
    EXPECT_NEAR(Deepest(&after), 6 * step, 1e-6);
    EXPECT_EQ(after, lowered);
    EXPECT_EQ(deformer->cellsLowered(), 6 * lowered);
    // The limit is measured against the first ground, which the copy keeps.
    EXPECT_FLOAT_EQ(deformer->CloneData->GetHeight(128, 128), kGround * kHeight);
}

TEST_F(DeformTest, NothingIsDugOnRockNearTheBorderOrByAStandingWheel) {
    details->GroundList = {{0, 0.0015f, 0.02f}, {2, 0, 0.01f}};
    Paint(0, 0, 1);
    deformer->CloneData = TerrainDataCloner::Clone(*data);
    deformer->DestroyTerrain(At(16, 16), 0.65f, 2);
    EXPECT_FLOAT_EQ(Deepest(), 0);

    Paint(1, 0, 0);
    deformer->CloneData = TerrainDataCloner::Clone(*data);
    deformer->DestroyTerrain(At(16, 16), 0.65f, 0);
    const float perCell = kSize / kSamples;
    deformer->DestroyTerrain(At(4.5f * perCell, 16), 0.65f, 2);  // 4.5 cells from the left border
    EXPECT_FLOAT_EQ(Deepest(), 0);
    // At 7.5 cells the border fade lets half the depth through.
    deformer->DestroyTerrain(At(7.5f * perCell, 16), 0.65f, 2);
    EXPECT_NEAR(Deepest(), 0.5f * 0.0015f * 2, 1e-7);
}

TEST_F(DeformTest, TheHeightmapIsResynchronisedOnceForEach4001LoweredCells) {
    int syncs = 0;
    ScopedConnection c = data->heightmapSynced.Subscribe([&](const TerrainRect&) { ++syncs; });
    // A 10 m crater lowers about 5000 samples at once.
    deformer->DestroyTerrain(At(16, 16), 10, 1);
    const long long first = deformer->cellsLowered();
    ASSERT_GT(first, 4001);
    ASSERT_LT(first, 8002);
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(deformer->editCount.load(), first - 4001);
    EXPECT_TRUE(data->heightmapSyncPending());  // the cells after the 4001st wait for the next one
    deformer->DestroyTerrain(At(16, 16), 10, 1);
    EXPECT_EQ(syncs, int(deformer->cellsLowered() / 4001));
    EXPECT_EQ(deformer->editCount.load(), int(deformer->cellsLowered() % 4001));
    int lowered = 0;
    Deepest(&lowered);
    EXPECT_EQ(lowered, first);
}

TEST_F(DeformTest, AFailurePartWayKeepsTheCellsAlreadyLowered) {
    ScopedConnection c =
        data->heightmapSynced.Subscribe([](const TerrainRect&) { throw std::runtime_error("sync failed"); });
    deformer->DestroyTerrain(At(16, 16), 10, 1);
    int lowered = 0;
    Deepest(&lowered);
    EXPECT_EQ(deformer->cellsLowered(), 4001);
    EXPECT_EQ(lowered, 4001);
    // A footprint that leaves the heightmap digs nothing and takes nothing down.
    deformer->DestroyTerrain(At(31.99f, 16), 10, 1);
    EXPECT_EQ(deformer->cellsLowered(), 4001);
}

TEST_F(DeformTest, TheTimerAsksForTheCheckEveryFiveSecondsWhileCellsArePending) {
    deformer->editCount = 4500;  // as if the last dig had passed the batch without its check
    Seconds(4.9);
    EXPECT_EQ(deformer->editCount.load(), 4500);
    Seconds(0.2);
    EXPECT_EQ(deformer->editCount.load(), 0);
    // Below the batch the check changes nothing.
    deformer->editCount = 12;
    Seconds(5);
    EXPECT_EQ(deformer->editCount.load(), 12);
}

TEST_F(DeformTest, ADevelopmentRunPutsTheTerrainBackWhenTheGameQuits) {
    struct Flag {
        bool saved = TerrainDeformer::developmentBuild;
        ~Flag() { TerrainDeformer::developmentBuild = saved; }
    } flag;
    TerrainDeformer::developmentBuild = true;
    e.BeginConstruction();
    GameObject* t = GameObject::Create("DevTerrain");
    t->AddComponent<Terrain>()->SetTerrainData(data);
    auto* dev = t->AddComponent<TerrainDeformer>();
    e.EndConstruction();
    Frames(1);
    dev->DestroyTerrain(At(16, 16), 2, 2);
    ASSERT_GT(Deepest(), 0);
    e.Quit();
    EXPECT_FLOAT_EQ(Deepest(), 0);
}

TEST(TerrainDataClonerTest, TheCopyHoldsEverythingAndIsIndependent) {
    TerrainData src;
    src.SetHeightmapResolution(65);
    src.SetSize({40, 12, 50});
    src.SetAlphamapResolution(32);
    src.SetBaseMapResolution(256);
    TerrainLayer mud{"Mud"};
    mud.tileSize = {4, 5};
    mud.metallic = 0.2f;
    src.SetTerrainLayers({mud, TerrainLayer{"Rock"}});
    DetailPrototype grass;
    grass.maxHeight = 0.7f;
    grass.healthyColor = Color(0.1f, 0.8f, 0.2f, 1);
    src.SetDetailPrototypes({grass});
    src.SetDetailResolution(64, 32);
    src.wavingGrassAmount = 0.3f;
    src.wavingGrassTint = Color(0.2f, 0.3f, 0.4f, 1);
    src.thickness = 2;
    Array2D<float> h(65, 65);
    for (int y = 0; y < 65; ++y)
        for (int x = 0; x < 65; ++x) h(y, x) = float(x + y) / 200;
    src.SetHeights(0, 0, h);
    Array3D<float> w(32, 32, 2);
    w(3, 4, 1) = 1;
    src.SetAlphamaps(0, 0, w);
    Array2D<int> d(64, 64);
    d(10, 20) = 7;
    src.SetDetailLayer(0, 0, 0, d);

    auto copy = TerrainDataCloner::Clone(src);
    EXPECT_EQ(copy->heightmapResolution(), 65);
    EXPECT_EQ(copy->size(), src.size());
    EXPECT_EQ(copy->alphamapResolution(), 32);
    EXPECT_EQ(copy->baseMapResolution(), 256);
    EXPECT_EQ(copy->detailResolution(), 64);
    EXPECT_EQ(copy->detailResolutionPerPatch(), 16);
    ASSERT_EQ(copy->terrainLayers().size(), 2u);
    EXPECT_EQ(copy->terrainLayers()[0].tileSize, Vector2(4, 5));
    EXPECT_FLOAT_EQ(copy->terrainLayers()[0].metallic, 0.2f);
    ASSERT_EQ(copy->detailPrototypes().size(), 1u);
    EXPECT_FLOAT_EQ(copy->detailPrototypes()[0].maxHeight, 0.7f);
    EXPECT_EQ(copy->detailPrototypes()[0].healthyColor, Color(0.1f, 0.8f, 0.2f, 1));
    EXPECT_FLOAT_EQ(copy->wavingGrassAmount, 0.3f);
    EXPECT_EQ(copy->wavingGrassTint, Color(0.2f, 0.3f, 0.4f, 1));
    EXPECT_FLOAT_EQ(copy->thickness, 2);
    EXPECT_FLOAT_EQ(copy->GetHeight(40, 20), src.GetHeight(40, 20));
    EXPECT_FLOAT_EQ(copy->GetAlphamaps(4, 3, 1, 1)(0, 0, 1), 1);
    EXPECT_EQ(copy->GetDetailLayer(20, 10, 1, 1, 0)(0, 0), 7);

    src.SetHeights(0, 0, Array2D<float>(65, 65, 0.9f));
    EXPECT_FLOAT_EQ(copy->GetHeight(40, 20), h(20, 40) * 12);
}

}  // namespace
