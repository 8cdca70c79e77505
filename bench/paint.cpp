// Painting the Lada's 1024 x 1024 decal layer: one decal shot from the editor's camera ray, and one
// projector stamp, both onto the driver's door.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/paint/UVPaint.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/garage/CarDecals.h"

using namespace engine;

namespace {

// Holds a running engine with one car in decal mode, ready to be painted. The engine is a member,
// so it exists before the constructor body builds the car in it. The raw pointers refer to objects
// living in that engine and must not be used after the fixture is gone.
struct Lada {
    Lada() {
        PlayerPrefs::Open(store.string());
        content::RegisterContent();
        e.BeginConstruction();
        car = Instantiate(*Resources::Load("CARS/Lada_Niva_1990"), {0, 0, 0}, Quaternion::identity());
        e.EndConstruction();
        e.RunFrames(1);
        connect = car->GetComponent<PaintV2DecalBodyConnect>();
        connect->OpenDecalMode();
        Physics::SyncTransforms();
        body = connect->Paintable();
        body->saveName.clear();  // measured without the save at the frame's end
        screen = car->AddComponent<HitScreenPainter>();
        screen->painters.emplace_back(connect->Painter());
        connect->SetDecalSize(0.4f);
    }
    ~Lada() {
        // The store is closed before its file is deleted. The file name is fixed, so two fixtures
        // must not be alive at once; the benchmarks here create theirs one after the other.
        PlayerPrefs::Close();
        std::filesystem::remove(store);
    }
    std::filesystem::path store = std::filesystem::temp_directory_path() / "rutmark-bench-paint.sqlite";
    Engine e;
    GameObject* car = nullptr;
    PaintV2DecalBodyConnect* connect = nullptr;
    PaintableTexture* body = nullptr;
    HitScreenPainter* screen = nullptr;
};

}  // namespace

static void BM_DecalShot1024(benchmark::State& state) {
    Lada l;
    for (auto _ : state) {
        // The ray starts at x = -5 and runs towards +x, to the car standing at the origin. It is
        // the same for each iteration, so the shots aim at one spot.
        l.screen->PaintRay({-5, 0.8f, 0.2f}, Vector3::right());
        benchmark::DoNotOptimize(l.screen->lastTexels);
    }
    state.counters["texels"] = double(l.screen->lastTexels);
}
BENCHMARK(BM_DecalShot1024)->Unit(benchmark::kMillisecond);

static void BM_ProjectorStamp1024(benchmark::State& state) {
    Lada l;
    Texture2D decal(128, 128);
    decal.Fill(Color32(255, 255, 255, 255));
    UVPaintOptions o;
    // The product is about 0.99.
    o.size = 0.3f * 3.3f;
    StampResult r;
    for (auto _ : state) {
        // Unlike the shot above, the stamp takes a position and a rotation instead of a ray, and
        // goes straight to UVPaint without the screen painter.
        r = UVPaint::Stamp(l.body->gameObject(), {-4, 0.8f, 0.2f}, Quaternion::LookRotation(Vector3::right()), &decal,
                           "_2Decal", o);
        benchmark::DoNotOptimize(r);
    }
    state.counters["texels"] = double(r.texels);
}
BENCHMARK(BM_ProjectorStamp1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
