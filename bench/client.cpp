// The window client: one frame of drawing for the game's scenes on the OpenGL backend (the CPU cost of
// the drawing calls, and the whole frame with the GPU's share), the UI text layout, and the sound mix.
// Needs a display (run under Xvfb on a machine without one: DISPLAY=:99 bench_client).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "content/Content.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ProceduralAudio.h"
#include "engine/audio/sdl/SoundOutput.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/gl/Gl.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/Text.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UICamera.h"
#include "engine/window/Window.h"
#include "game/flow/SceneCarLoader.h"
#include "game/terrain/Skidmarks.h"

using namespace engine;

namespace {

// A scene after its first seconds, in a hidden window of the given size.
struct SceneRun {
    std::filesystem::path dir;
    std::unique_ptr<Window> window;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GlRenderer> renderer;
    int width, height;

    SceneRun(const std::string& scene, int w, int h) : width(w), height(h) {
        Debug::SetEcho(false);
        dir = std::filesystem::temp_directory_path() / ("rutmark-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        PlayerPrefs::Open((dir / "prefs.sqlite").string());
        Application::SetPersistentDataPath(dir.string());
        content::RegisterContent();
        WindowOptions o;
        o.width = w;
        o.height = h;
        o.hidden = true;
        o.vsync = false;
        window = std::make_unique<Window>(o);
        EngineOptions eo;
        eo.screenWidth = w;
        eo.screenHeight = h;
        engine = std::make_unique<Engine>(eo);
        renderer = std::make_unique<GlRenderer>();
        engine->LoadSceneAsync(scene, true);
        engine->RunSeconds(3);
        // Warm: every mesh and texture uploaded, every chunk built.
        for (int i = 0; i < 3; ++i) renderer->DrawFrame(w, h);
        glFinish();
    }
    ~SceneRun() {
        renderer.reset();
        engine.reset();
        window.reset();
        PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    }
};

bool HaveDisplay(benchmark::State& state) {
    std::string why;
    if (Window::DisplayAvailable(&why)) return true;
    state.SkipWithError(("no display (" + why + "); run under Xvfb").c_str());
    return false;
}

void Report(benchmark::State& state, GlRenderer& r) {
    const RenderStats& s = r.stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["shadow_triangles"] = s.shadowTriangles;
    state.counters["terrain_chunks"] = s.terrainChunks;
    state.counters["widgets"] = s.widgets;
}

// The drawing calls of one frame: what the CPU spends issuing them (the GPU's work is finished outside
// the timing).
void DrawCalls(benchmark::State& state, const char* scene) {
    if (!HaveDisplay(state)) return;
    SceneRun run(scene, 1280, 720);
    for (auto _ : state) {
        run.renderer->DrawFrame(run.width, run.height);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    Report(state, *run.renderer);
}

// A whole frame with the GPU's share (Mesa's software renderer here); the third argument 0 turns the
// shadows off.
void WholeFrame(benchmark::State& state, const char* scene) {
    if (!HaveDisplay(state)) return;
    // Set before the warm-up frames: the driver makes its shader variants then.
    QualitySettings::SetShadows(state.range(2) ? ShadowQuality::All : ShadowQuality::Disable);
    SceneRun run(scene, int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        run.renderer->DrawFrame(run.width, run.height);
        glFinish();
    }
    Report(state, *run.renderer);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    QualitySettings::Reset();
}

}  // namespace

static void BM_DrawCallsMap02(benchmark::State& state) { DrawCalls(state, "Map_02"); }
BENCHMARK(BM_DrawCallsMap02)->Unit(benchmark::kMillisecond);
static void BM_DrawCallsMudValley(benchmark::State& state) { DrawCalls(state, "Mud_Valley"); }
BENCHMARK(BM_DrawCallsMudValley)->Unit(benchmark::kMillisecond);
static void BM_DrawCallsGarage(benchmark::State& state) { DrawCalls(state, "Main"); }
BENCHMARK(BM_DrawCallsGarage)->Unit(benchmark::kMillisecond);

static void BM_WholeFrameMap02(benchmark::State& state) { WholeFrame(state, "Map_02"); }
BENCHMARK(BM_WholeFrameMap02)
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 0})
    ->Args({640, 360, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

static void BM_WholeFrameMudValley(benchmark::State& state) { WholeFrame(state, "Mud_Valley"); }
BENCHMARK(BM_WholeFrameMudValley)->Args({1280, 720, 1})->Args({1280, 720, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// Map_02's whole frame with a full ring of tyre tracks in front of the camera, against the same frame
// without them (the third argument 0).
static void BM_WholeFrameMap02Tracks(benchmark::State& state) {
    if (!HaveDisplay(state)) return;
    SceneRun run("Map_02", int(state.range(0)), int(state.range(1)));
    Skidmarks* marks = Skidmarks::Instance.get();
    GameObject* car = SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr;
    if (!marks || !car) {
        state.SkipWithError("Map_02 has no tracks or no car");
        return;
    }
    if (state.range(2)) {
        // Four tracks weaving ahead of the car, on the ground under them.
        const Vector3 start = car->transform()->position(), ahead = car->transform()->forward();
        const Vector3 side = car->transform()->right();
        int last[4] = {-1, -1, -1, -1};
        for (int i = 0; i < Skidmarks::MAX_MARKS; ++i) {
            float along = 2 + float(i / 4) * 0.3f;
            Vector3 p = start + ahead * along + side * (float(i % 4) - 1.5f + std::sin(along * 0.3f));
            RaycastHit hit;
            if (Physics::Raycast(p + Vector3{0, 20, 0}, Vector3{0, -1, 0}, hit, 50)) p = hit.point;
            last[i % 4] = marks->AddSkidMark(p, {0, 1, 0}, Color32(62, 78, 38, 170), last[i % 4]);
        }
        marks->LateUpdate();
    }
    for (int i = 0; i < 2; ++i) run.renderer->DrawFrame(run.width, run.height);
    for (auto _ : state) {
        run.renderer->DrawFrame(run.width, run.height);
        glFinish();
    }
    Report(state, *run.renderer);
}
BENCHMARK(BM_WholeFrameMap02Tracks)
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Map_02's HUD alone: its frame with every camera but the UI's switched off, so only the clear and the
// widgets are drawn; the third argument 1 brings the on-screen wheel and pedals with a finger's touch
// (on a desktop they are hidden until then).
static void BM_HudMap02(benchmark::State& state) {
    if (!HaveDisplay(state)) return;
    SceneRun run("Map_02", int(state.range(0)), int(state.range(1)));
    GameObject* ui = GameObject::Find("UI Root");
    Transform* uiCamera = ui ? ui->transform()->Find("Camera") : nullptr;
    if (!uiCamera) {
        state.SkipWithError("Map_02 has no UI camera");
        return;
    }
    for (Camera* c : Camera::allCameras())
        if (c->gameObject() != uiCamera->gameObject()) c->gameObject()->SetActive(false);
    // A first visit opens the map's tutorial over the HUD; the player closes it.
    if (GameObject* close = run.engine->FindByPath("UI Root/Tutorial/Close"); close && close->activeInHierarchy())
        UICamera::Tap(close);
    if (state.range(2)) {
        InputSystem::Current().TouchBegin(1, {float(run.width) * 0.5f, float(run.height) * 0.5f});
        run.engine->RunFrames(1);
        InputSystem::Current().TouchEnd(1);
    }
    run.engine->RunFrames(2);
    for (int i = 0; i < 2; ++i) run.renderer->DrawFrame(run.width, run.height);
    for (auto _ : state) {
        run.renderer->DrawFrame(run.width, run.height);
        glFinish();
    }
    Report(state, *run.renderer);
    state.counters["glyphs"] = run.renderer->stats().glyphs;
}
BENCHMARK(BM_HudMap02)->Args({1280, 720, 0})->Args({1280, 720, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

// A HUD's worth of text laid out afresh (what a label change costs).
static void BM_LayoutLabel(benchmark::State& state) {
    auto face = FontFace::Load("DejaVuSans");
    GlyphAtlas atlas;
    TextLayoutParams p;
    p.fontSize = 24;
    p.width = 400;
    p.height = 80;
    for (auto _ : state)
        benchmark::DoNotOptimize(LayoutText(*face, atlas, "Climb the hill before the clock runs out. 123,456", p));
}
BENCHMARK(BM_LayoutLabel)->Unit(benchmark::kMicrosecond);

// One 1024-frame block of sound (23 ms at 44.1 kHz) with an engine, two surface loops and an effect.
static void BM_MixBlock(benchmark::State& state) {
    Debug::SetEcho(false);
    Engine e;
    auto add = [](AudioClipPtr clip, float pitch) {
        auto* s = GameObject::Create("s")->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->loop = true;
        s->clip = std::move(clip);
        s->SetPitch(pitch);
        s->Play();
    };
    add(ProceduralAudio::EngineLoop(1500, 4, false), 2.1f);
    add(ProceduralAudio::EngineLoop(1500, 4, true), 2.1f);
    add(ProceduralAudio::SurfaceLoop(ProceduralAudio::Surface::Mud), 1);
    add(ProceduralAudio::SurfaceLoop(ProceduralAudio::Surface::WheelSpin), 1);
    add(ProceduralAudio::InterfaceEffect("COIN"), 1);
    e.Frame();
    SoundMixer mixer;
    std::vector<float> out(2048);
    for (auto _ : state) {
        mixer.Submit(SoundMixer::Gather(e));
        mixer.Render(out.data(), 1024);
    }
}
BENCHMARK(BM_MixBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
