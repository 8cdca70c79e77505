// The driving cameras on the first map: the lens's sphere sweep from the car to the camera, a whole
// headless frame in each view, and (with a display: run under Xvfb) the drawn frame in each view, the
// first-person one with the cab's inside in front of it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/gl/Gl.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/window/Window.h"
#include "game/cameras/CameraFollow.h"
#include "game/cameras/Cameras.h"
#include "game/flow/SceneCarLoader.h"

using namespace engine;

namespace {

// Map_02 three seconds in, the car announced, in the view the argument names (1 orbit, 2 cab, 3 chase).
struct MapRun {
    std::filesystem::path dir;
    std::unique_ptr<Window> window;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<GlRenderer> renderer;

    MapRun(int view, bool draw) {
        Debug::SetEcho(false);
        dir = std::filesystem::temp_directory_path() / ("rutmark-bench-cameras-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        PlayerPrefs::Open((dir / "prefs.sqlite").string());
        Application::SetPersistentDataPath(dir.string());
        content::RegisterContent();
        if (draw) {
            WindowOptions o;
            o.width = 1280;
            o.height = 720;
            o.hidden = true;
            o.vsync = false;
            window = std::make_unique<Window>(o);
        }
        EngineOptions eo;
        eo.screenWidth = 1280;
        eo.screenHeight = 720;
        engine = std::make_unique<Engine>(eo);
        if (draw) renderer = std::make_unique<GlRenderer>();
        engine->LoadSceneAsync("Map_02", true);
        engine->RunSeconds(3);
        while (Cameras::Instance && int(Cameras::Instance->cameraEnum) != view) Cameras::Instance->NextCam();
        engine->RunSeconds(1);
        if (draw)
            for (int i = 0; i < 3; ++i) renderer->DrawFrame(1280, 720);
    }
    ~MapRun() {
        renderer.reset();
        engine.reset();
        window.reset();
        PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    }
};

}  // namespace

static void BM_ChaseLensSweep(benchmark::State& state) {
    MapRun run(3, false);
    CameraClearance* lens = FindObjectOfType<CameraClearance>();
    GameObject* car = SceneCarLoader::Instance->LOADED_CAR;
    const Vector3 from = car->transform()->position() + Vector3::up();
    for (auto _ : state) lens->Clear(from, car);
}
BENCHMARK(BM_ChaseLensSweep)->Unit(benchmark::kMicrosecond);

static void BM_HeadlessFrameInView(benchmark::State& state) {
    MapRun run(int(state.range(0)), false);
    for (auto _ : state) run.engine->RunFrames(1);
}
BENCHMARK(BM_HeadlessFrameInView)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

static void BM_DrawnFrameInView(benchmark::State& state) {
    std::string why;
    if (!Window::DisplayAvailable(&why)) {
        state.SkipWithError(("no display (" + why + "); run under Xvfb").c_str());
        return;
    }
    MapRun run(int(state.range(0)), true);
    for (auto _ : state) {
        run.renderer->DrawFrame(1280, 720);
        glFinish();
    }
    state.counters["draw_calls"] = run.renderer->stats().drawCalls;
}
BENCHMARK(BM_DrawnFrameInView)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
