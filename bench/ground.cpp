// The car on the ground:
// - BM_DigWheelStep: one wheel's footprint dug into mud in one fixed step, on a tile of the deformable
//   map (513 samples over 64 m, 0.125 m cells), the wheel rolling at 5 m/s (0.1 m a step) along fresh
//   ground; BM_DigWheelStepWritingEveryCell does the same with the rectangle written back after every
//   lowered cell, as a reference for what the batched write saves.
// - BM_GroundDetectionFrame: one frame of the map's ground detection for a four-wheel car standing on
//   the deformable map's terrain (every record of the map, one alphamap cell read per wheel).
// - BM_TrackSection: one section added to a full ring of tyre tracks (with the fading tail redone);
//   BM_TrackUpload: the whole ring handed to its mesh after a frame that changed it.
// - BM_SurfaceMapLookup: the ground kind at a point of Map_02's surface map (random points over the map).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "content/Content.h"
#include "content/maps/SurfaceAreas.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"
#include "game/flow/SceneCarLoader.h"
#include "game/terrain/DeformDetails.h"
#include "game/terrain/GroundDetected.h"
#include "game/terrain/Skidmarks.h"
#include "game/terrain/SurfaceMapNode.h"
#include "game/terrain/TerrainDeformer.h"

using namespace engine;

namespace {

constexpr int kSamples = 513;
constexpr float kTile = 64, kHeight = 40;
constexpr float kFootprint = 0.25f + 0.4f;  // tyre width + the footprint margin
constexpr float kWheelSpeed = 5;            // m/s

struct MudTile {
    Engine e{[] {
        EngineOptions o;
        o.frameTime = 0.02;
        return o;
    }()};
    std::shared_ptr<TerrainData> data = std::make_shared<TerrainData>();
    TerrainDeformer* deformer = nullptr;
    float x = 12, z = 12;
    bool wrapped = false;

    MudTile() {
        Debug::SetEcho(false);
        data->SetHeightmapResolution(kSamples);
        data->SetSize({kTile, kHeight, kTile});
        data->SetAlphamapResolution(128);
        data->SetTerrainLayers({TerrainLayer{"Grass"}, TerrainLayer{"Mud"}});
        Array3D<float> mud(128, 128, 2);
        for (int r = 0; r < 128; ++r)
            for (int c = 0; c < 128; ++c) mud(r, c, 1) = 1;
        data->SetAlphamaps(0, 0, mud);
        data->SetHeights(0, 0, Array2D<float>(kSamples, kSamples, 0.3f));
        e.BeginConstruction();
        GameObject::Create("DeformDetails")->AddComponent<DeformDetails>()->GroundList = {
            {0, 0.0004f / kHeight, 0.08f / kHeight}, {1, 0.0017f / kHeight, 0.3f / kHeight}};
        GameObject* t = GameObject::Create("Terrain");
        t->tag = "Terrain";
        t->AddComponent<Terrain>()->SetTerrainData(data);
        t->AddComponent<TerrainCollider>()->SetTerrainData(data);
        deformer = t->AddComponent<TerrainDeformer>();
        e.EndConstruction();
        e.Frame();
    }
    // The next footprint along the wheel's path: 0.1 m on, across the tile and back a metre over.
    Vector3 Next() {
        x += kWheelSpeed * 0.02f;
        if (x > kTile - 12) {
            x = 12;
            z += 1;
            if (z > kTile - 12) {
                z = 12;
                wrapped = true;
            }
        }
        return {x, 0, z};
    }
    // Back to fresh ground once the path has covered the tile (outside the timing), so every step digs
    // as on a first pass.
    void Refresh(benchmark::State& state) {
        if (!wrapped) return;
        state.PauseTiming();
        data->SetHeights(0, 0, deformer->CloneData->GetHeights(0, 0, kSamples, kSamples));
        wrapped = false;
        state.ResumeTiming();
    }
};

void BM_DigWheelStep(benchmark::State& state) {
    MudTile tile;
    for (auto _ : state) {
        tile.deformer->DestroyTerrain(tile.Next(), kFootprint, kWheelSpeed);
        tile.Refresh(state);
    }
    state.counters["cells"] =
        benchmark::Counter(double(tile.deformer->cellsLowered()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DigWheelStep)->Unit(benchmark::kMicrosecond);

// The same footprint with the rectangle written back after every lowered cell.
void BM_DigWheelStepWritingEveryCell(benchmark::State& state) {
    MudTile tile;
    TerrainDeformer& d = *tile.deformer;
    TerrainData& live = *tile.data;
    long long cells = 0;
    for (auto _ : state) {
        tile.Refresh(state);
        Vector3 pos = tile.Next();
        Vector3 c = TerrainDeformer::GetRelativeTerrainPositionFromPos(pos, *d.terr, d.hmWidth, d.hmHeight);
        int w = int(float(d.hmWidth) / kTile * kFootprint), h = int(float(d.hmHeight) / kTile * kFootprint);
        int x0 = int(c.x - float(w / 2)), z0 = int(c.z - float(h / 2));
        Array2D<float> heights = live.GetHeights(x0, z0, w, h);
        Array2D<float> ref = d.CloneData->GetHeights(x0, z0, w, h);
        std::optional<DeformInfo> s = d.GetDeformData(pos, kFootprint);
        float depth = s->DeformStep * kWheelSpeed;
        for (int i = 0; i < h; ++i)
            for (int j = 0; j < w; ++j) {
                float dx = (float(j) - float(w / 2)) / (float(d.hmWidth) / kTile);
                float dz = (float(i) - float(h / 2)) / (float(d.hmHeight) / kTile);
                if (!(std::sqrt(dx * dx + dz * dz) < kFootprint * 0.5f)) continue;
                if (heights(i, j) - depth > ref(i, j) - s->DeformLimit) {
                    heights(i, j) -= depth;
                    ++cells;
                    live.SetHeightsDelayLOD(x0, z0, heights);
                    if (++d.editCount > TerrainDeformer::kSyncAfter) {
                        d.editCount = 0;
                        live.SyncHeightmap();
                    }
                }
            }
    }
    state.counters["cells"] = benchmark::Counter(double(cells), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DigWheelStepWritingEveryCell)->Unit(benchmark::kMicrosecond);

void BM_GroundDetectionFrame(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "rutmark-bench-ground";
    std::filesystem::create_directories(dir);
    PlayerPrefs::Open((dir / "prefs.sqlite").string());
    content::RegisterContent();
    {
        EngineOptions o;
        Engine e(o);
        Debug::SetEcho(false);
        e.LoadSceneAsync(content::kDeformMap, true);
        e.RunUntil([] { return GroundDetected::Instance && GroundDetected::Instance->start; }, 10);
        e.RunSeconds(1);
        GroundDetected* ground = GroundDetected::Instance.get();
        if (!ground || !ground->start) {
            state.SkipWithError("the map's ground detection did not start");
        } else {
            for (auto _ : state) ground->Update();
            state.counters["wheels"] = double(ground->WCs.size());
            state.counters["records"] = double(ground->grounds.size());
        }
        e.Quit();
    }
    PlayerPrefs::Close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GroundDetectionFrame)->Unit(benchmark::kMicrosecond);

// A ring of tracks full of four wheels' sections along a winding path.
Skidmarks* FullRing(Engine& e) {
    GameObject* g = GameObject::Create("Skidmarks");
    auto* marks = g->AddComponent<Skidmarks>();
    e.RunFrames(1);
    int last[4] = {-1, -1, -1, -1};
    for (int i = 0; i < Skidmarks::MAX_MARKS; ++i) {
        float z = float(i / 4) * 0.3f;
        last[i % 4] = marks->AddSkidMark({float(i % 4) + std::sin(z * 0.1f), 0, z}, {0, 1, 0},
                                         Color32(58, 40, 24, 230), last[i % 4]);
    }
    return marks;
}

void BM_TrackSection(benchmark::State& state) {
    Debug::SetEcho(false);
    Engine e;
    Skidmarks* marks = FullRing(e);
    int last = marks->markIndex == 0 ? Skidmarks::MAX_MARKS - 1 : marks->markIndex - 1;
    float z = 200;
    for (auto _ : state) {
        z += 0.3f;
        last = marks->AddSkidMark({0, 0, z}, {0, 1, 0}, Color32(58, 40, 24, 230), last);
    }
}
BENCHMARK(BM_TrackSection)->Unit(benchmark::kMicrosecond);

void BM_TrackUpload(benchmark::State& state) {
    Debug::SetEcho(false);
    Engine e;
    Skidmarks* marks = FullRing(e);
    for (auto _ : state) {
        marks->meshUpdated = true;
        marks->LateUpdate();
    }
}
BENCHMARK(BM_TrackUpload)->Unit(benchmark::kMicrosecond);

void BM_SurfaceMapLookup(benchmark::State& state) {
    content::RegisterContent();
    auto file = content::ReadSurfaceMapAsset(content::SurfaceMapFilePath("Map_02"));
    std::string error;
    auto tree = file ? SurfaceMapNode::Read(*file, error) : nullptr;
    if (!tree) {
        state.SkipWithError("Map_02's surface map cannot be read");
        return;
    }
    std::uint32_t seed = 1;
    int found = 0;
    for (auto _ : state) {
        seed = seed * 1664525u + 1013904223u;
        float x = float(seed >> 8 & 1023), z = float(seed >> 18 & 1023);
        found += tree->Find(x, z).has_value();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_SurfaceMapLookup)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
