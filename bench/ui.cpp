// The UI and render scene side: picking the widget under a touch among many, one frame of the water
// ripples, and writing a decal picture.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/ui/NumberFormat.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"

using namespace engine;

// A garage page: 200 buttons in a 20 x 10 block.
static void BM_PickWidgetAmong200(benchmark::State& state) {
    Debug::SetEcho(false);
    Engine e;
    GameObject* root = CreateUIRoot();
    for (int i = 0; i < 200; ++i) {
        GameObject* g = AddUIChild(root, "b");
        g->transform()->SetLocalPosition({float(i % 20) * 60 - 570, float(i / 20) * 60 - 270, 0});
        g->AddComponent<UISprite>()->SetDimensions(50, 50);
        g->AddComponent<UICollider>();
    }
    e.Frame();
    UICamera* cam = root->GetComponentInChildren<UICamera>();
    UIHit hit;
    for (auto _ : state) benchmark::DoNotOptimize(cam->Raycast({640, 360}, hit));
}
BENCHMARK(BM_PickWidgetAmong200);

// A 256 x 256 ripple texture with the idle step and three brushes, as a car in a river gives.
static void BM_RippleFrame256(benchmark::State& state) {
    auto t = std::make_shared<UpdatableTexture>(256, 256);
    t->shader = std::make_shared<RippleUpdateShader>();
    t->updateMode = UpdateMode::OnDemand;
    t->Initialize();
    auto zone = [](float u, float v, float s, int pass, float rot) {
        UpdateZone z;
        z.updateZoneCenter = {u, v, 0};
        z.updateZoneSize = {s, s, 0};
        z.passIndex = pass;
        z.rotation = rot;
        z.needSwap = true;
        return z;
    };
    t->SetUpdateZones({zone(0.5f, 0.5f, 1, 0, 180), zone(0.4f, 0.5f, 0.05f, 3, 30), zone(0.45f, 0.5f, 0.03f, 1, 30),
                       zone(0.55f, 0.5f, 0.03f, 2, 30)});
    for (auto _ : state) t->Update();
}
BENCHMARK(BM_RippleFrame256)->Unit(benchmark::kMicrosecond);

// The exported decal layer: 1024 x 1024 RGBA to PNG.
static void BM_EncodeDecalPng1024(benchmark::State& state) {
    Texture2D t(1024, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x) t.SetPixel(x, y, Color32(std::uint8_t(x), std::uint8_t(y), 0, 255));
    for (auto _ : state) benchmark::DoNotOptimize(t.EncodeToPNG());
}
BENCHMARK(BM_EncodeDecalPng1024)->Unit(benchmark::kMillisecond);

static void BM_FormatPrice(benchmark::State& state) {
    int v = 0;
    for (auto _ : state) benchmark::DoNotOptimize(NumberFormat::Format(1234567 + (v++ & 1023), "###,###"));
}
BENCHMARK(BM_FormatPrice);

BENCHMARK_MAIN();
