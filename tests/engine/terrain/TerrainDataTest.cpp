/*
 * Checks the terrain's data on its own, without an engine or physics. Heights are stored as
 * fractions from 0 to 1 and become metres through the terrain's size, while texture weights and
 * detail counts live in grids with their own resolutions. Calls take a position as x then y, but
 * the arrays are indexed row (y) first, so a swapped pair shows up in the uneven rectangles used
 * here. Height writes raise events, and the bounds follow either at once or at the next sync.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/terrain/TerrainData.h"

namespace {

using namespace engine;

// Other sizes are moved to an allowed one: 100 becomes 128 + 1 = 129, 10 is raised to 33 and 5000
// is cut to 4097.
TEST(TerrainDataTest, HeightmapResolutionIsTwoToTheNPlusOne) {
    struct Case {
        int asked, got;
    } cases[] = {{513, 513}, {100, 129}, {10, 33}, {5000, 4097}, {257, 257}, {200, 257}};
    for (auto& c : cases) {
        TerrainData d;
        d.SetHeightmapResolution(c.asked);
        EXPECT_EQ(d.heightmapResolution(), c.got) << c.asked;
        EXPECT_EQ(d.GetHeights(0, 0, c.got, c.got).GetLength(0), c.got);
    }
}

TEST(TerrainDataTest, RectanglesOfHeightsAreWrittenAndReadBack) {
    TerrainData d;
    d.SetHeightmapResolution(65);
    d.SetSize({64, 20, 128});
    Array2D<float> patch(3, 4);  // 3 rows (y) of 4 columns (x)
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) patch(r, c) = 0.1f * float(r) + 0.01f * float(c);
    patch(2, 3) = 7;   // clamped to 1
    patch(0, 0) = -1;  // clamped to 0
    d.SetHeights(10, 20, patch);
    // The window starts one sample before the patch in both directions, so patch(r, c) is found at
    // back(r + 1, c + 1).
    Array2D<float> back = d.GetHeights(9, 19, 6, 5);
    EXPECT_EQ(back(0, 0), 0);
    EXPECT_EQ(back(1, 1), 0);
    EXPECT_FLOAT_EQ(back(2, 2), 0.11f);  // sample (11, 21)
    EXPECT_FLOAT_EQ(back(3, 4), 1);
    // GetHeight answers in metres, 0.11 of 20 = 2.2, where GetHeights gives the stored fraction.
    EXPECT_FLOAT_EQ(d.GetHeight(11, 21), 0.11f * 20);
    // Column 5 is x = 14, just past the patch's columns 10 to 13, and must be untouched.
    EXPECT_EQ(back(3, 5), 0);
    // 65 samples span 64 cells, so a cell is 64 / 64 = 1 m by 128 / 64 = 2 m; y holds the full
    // height.
    EXPECT_TRUE(Vector3::Approximately(d.heightmapScale(), {1, 20, 2}));
}

// A new map has samples 0 to 32 each way. A 2 x 2 rectangle at 32 would need sample 33, so it is
// refused whole and not clipped.
TEST(TerrainDataTest, RectanglesOutsideTheMapThrowAndChangeNothing) {
    TerrainData d;
    Array2D<float> one(2, 2, 0.5f);
    struct Rect {
        int x, y;
    } outside[] = {{-1, 0}, {0, -1}, {32, 0}, {0, 32}, {40, 40}};
    for (auto& r : outside) {
        EXPECT_THROW(d.SetHeights(r.x, r.y, one), std::out_of_range) << r.x << "," << r.y;
        EXPECT_THROW(d.GetHeights(r.x, r.y, 2, 2), std::out_of_range) << r.x << "," << r.y;
    }
    EXPECT_THROW(d.GetHeights(0, 0, -1, 2), std::out_of_range);
    // Still flat at zero, so no refused write landed even in part.
    EXPECT_EQ(d.bounds().max().y, 0);
    EXPECT_NO_THROW(d.SetHeights(31, 31, one));
    // An empty rectangle is valid and gives an empty array.
    EXPECT_EQ(d.GetHeights(0, 0, 0, 0).GetLength(0), 0);
}

// A delayed write changes the heights and raises heightsChanged immediately, but the bounds and
// patch ranges stay old until SyncHeightmap, which raises heightmapSynced once for all pending
// writes.
TEST(TerrainDataTest, DelayedWritesAreSeenAtOnceButRefreshTheBoundsOnlyAtSync) {
    TerrainData d;
    d.SetSize({32, 10, 32});
    int heard = 0, synced = 0;
    TerrainRect refreshed;
    auto c1 = d.heightsChanged.Subscribe([&](const TerrainRect&) { ++heard; });
    auto c2 = d.heightmapSynced.Subscribe([&](const TerrainRect& r) {
        ++synced;
        refreshed = r;
    });
    d.SetHeightsDelayLOD(3, 3, Array2D<float>(2, 2, 0.5f));
    d.SetHeightsDelayLOD(9, 4, Array2D<float>(1, 2, 0.8f));
    EXPECT_FLOAT_EQ(d.GetHeight(10, 4), 8);
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(synced, 0);
    EXPECT_TRUE(d.heightmapSyncPending());
    EXPECT_EQ(d.bounds().max().y, 0);
    d.SyncHeightmap();
    EXPECT_EQ(synced, 1);
    // Both writes in one rectangle.
    EXPECT_EQ(refreshed.x, 3);
    // The writes cover x 3 to 4 with y 3 to 4, and x 9 to 10 with y 4. Their union runs from 3 to
    // 10 and from 3 to 4, which is 8 by 2.
    EXPECT_EQ(refreshed.y, 3);
    EXPECT_EQ(refreshed.width, 8);
    EXPECT_EQ(refreshed.height, 2);
    EXPECT_FALSE(d.heightmapSyncPending());
    EXPECT_FLOAT_EQ(d.bounds().max().y, 8);
    // The lowest and highest height in the patch, as fractions and not in metres.
    EXPECT_EQ(d.PatchRange(0, 0), Vector2(0, 0.8f));
    // With nothing pending, a sync raises no event.
    d.SyncHeightmap();
    EXPECT_EQ(synced, 1);

    // An undelayed write syncs by itself, so the bounds rise to 0.9 of 10 = 9 m with no further
    // call.
    d.SetHeights(20, 20, Array2D<float>(1, 1, 0.9f));
    EXPECT_EQ(synced, 2);
    EXPECT_FLOAT_EQ(d.bounds().max().y, 9);
    EXPECT_EQ(d.PatchRange(1, 1), Vector2(0, 0.9f));
}

TEST(TerrainDataTest, InterpolatedHeightNormalAndSteepnessOfARamp) {
    TerrainData d;
    d.SetHeightmapResolution(33);
    d.SetSize({32, 32, 32});
    // Rising 1 m per metre along x: a 45 degree ramp.
    Array2D<float> ramp(33, 33);
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 33; ++x) ramp(y, x) = float(x) / 32;
    d.SetHeights(0, 0, ramp);
    EXPECT_NEAR(d.GetInterpolatedHeight(0.5f, 0.3f), 16, 1e-4f);
    // 0.515625 of 32 m is 16.5 m, halfway between two samples, so this passes only if the heights
    // are blended.
    EXPECT_NEAR(d.GetInterpolatedHeight(0.515625f, 0.7f), 16.5f, 1e-4f);
    EXPECT_NEAR(d.GetSurfaceHeight(0.515625f, 0.7f), 16.5f, 1e-4f);
    EXPECT_NEAR(d.GetInterpolatedHeight(2, 0.5f), 32, 1e-4f);  // clamped to the edge
    // The ground rises towards +x, so its normal leans back towards -x as much as it points up.
    Vector3 n = d.GetInterpolatedNormal(0.5f, 0.5f);
    EXPECT_TRUE(Vector3::Approximately(n, Vector3(-1, 1, 0).normalized(), 1e-4f));
    EXPECT_NEAR(d.GetSteepness(0.5f, 0.5f), 45, 1e-3f);
}

TEST(TerrainDataTest, TextureWeightsPerCellAndLayer) {
    TerrainData d;
    d.SetAlphamapResolution(64);
    EXPECT_EQ(d.alphamapWidth(), 64);
    d.SetTerrainLayers({TerrainLayer{"Grass"}, TerrainLayer{"Mud"}});
    EXPECT_EQ(d.alphamapLayers(), 2);
    Array3D<float> cell = d.GetAlphamaps(5, 6, 1, 1);
    EXPECT_EQ(cell(0, 0, 0), 1);  // the first layer covers everything at first
    EXPECT_EQ(cell(0, 0, 1), 0);

    // Only layer 1 is filled; layer 0 stays at zero, so writing this replaces the grass completely
    // in those cells.
    Array3D<float> mud(2, 3, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) mud(r, c, 1) = 1;
    d.SetAlphamaps(10, 20, mud);
    // Starts one column left of the patch: column 0 is the untouched x = 9, and (1, 3) is the
    // patch's last cell, at (12, 21).
    Array3D<float> back = d.GetAlphamaps(9, 20, 4, 2);
    EXPECT_EQ(back(0, 0, 1), 0);
    EXPECT_EQ(back(0, 0, 0), 1);
    EXPECT_EQ(back(1, 3, 1), 1);
    EXPECT_EQ(back(1, 3, 0), 0);

    // A wrong number of layers is an invalid argument, while a rectangle beyond the map is out of
    // range.
    EXPECT_THROW(d.SetAlphamaps(0, 0, Array3D<float>(1, 1, 3)), std::invalid_argument);
    EXPECT_THROW(d.GetAlphamaps(-1, 0, 1, 1), std::out_of_range);
    EXPECT_THROW(d.GetAlphamaps(63, 0, 2, 1), std::out_of_range);

    // A third layer starts empty; the first two keep their weights.
    d.SetTerrainLayers({TerrainLayer{"Grass"}, TerrainLayer{"Mud"}, TerrainLayer{"Rock"}});
    Array3D<float> three = d.GetAlphamaps(10, 20, 1, 1);
    EXPECT_EQ(three(0, 0, 1), 1);
    EXPECT_EQ(three(0, 0, 2), 0);
    // Texture resolutions are powers of two, without the extra sample of heights. The result may
    // be larger or smaller than asked: 100 becomes 128, and 300 for the base map becomes 256.
    d.SetAlphamapResolution(100);
    EXPECT_EQ(d.alphamapResolution(), 128);
    d.SetBaseMapResolution(300);
    EXPECT_EQ(d.baseMapResolution(), 256);
}

// Each prototype has its own grid of counts, so writing layer 1 leaves layer 0 empty. Layer
// numbers and rectangles are both range-checked.
TEST(TerrainDataTest, DetailLayersPerPrototype) {
    TerrainData d;
    d.SetDetailResolution(128, 16);
    d.SetDetailPrototypes({DetailPrototype{}, DetailPrototype{}});
    Array2D<int> tufts(2, 2, 5);
    d.SetDetailLayer(3, 4, 1, tufts);
    EXPECT_EQ(d.GetDetailLayer(3, 4, 1, 1, 1)(0, 0), 5);
    EXPECT_EQ(d.GetDetailLayer(3, 4, 1, 1, 0)(0, 0), 0);
    EXPECT_EQ(d.GetDetailLayer(2, 4, 3, 1, 1)(0, 0), 0);
    EXPECT_THROW(d.GetDetailLayer(0, 0, 1, 1, 2), std::out_of_range);
    // Two columns from 127 would reach 128, one past the last cell.
    EXPECT_THROW(d.SetDetailLayer(127, 0, 0, tufts), std::out_of_range);
    EXPECT_EQ(d.detailWidth(), 128);
    EXPECT_EQ(d.detailResolutionPerPatch(), 16);
}

}  // namespace
