// What driving costs per frame: the HUD readout's texts, and one whole game frame of Map_02 with the
// driving bot at the wheel (bot, input driver, readout, vehicle and physics).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Widgets.h"
#include "game/controls/DrivingBot.h"
#include "game/controls/GUICarHUD.h"

using namespace engine;

namespace {

void BM_HudReadout(benchmark::State& state) {
    Debug::SetEcho(false);
    Engine e;
    GameObject* g = GameObject::Create("HUD");
    auto* hud = g->AddComponent<GUICarHUD>();
    hud->SpeedLB = AddUIChild(g, "Speed")->AddComponent<UILabel>();
    hud->GearLB = AddUIChild(g, "Gear")->AddComponent<UILabel>();
    hud->RpmLB = AddUIChild(g, "Rpm")->AddComponent<UILabel>();
    hud->RpmSlide = AddUIChild(g, "Bar")->AddComponent<UISprite>();
    hud->MaxRpm(6000);
    float kmh = 0;
    for (auto _ : state) {
        kmh = kmh > 120 ? 0 : kmh + 0.37f;
        hud->SPEED(kmh);
        hud->GEAR(int(kmh / 30) + 1);
        hud->RPM(900 + int(kmh * 40));
    }
}
BENCHMARK(BM_HudReadout)->Unit(benchmark::kNanosecond);

void BM_BotFrameOnMap02(benchmark::State& state) {
    Debug::SetEcho(false);
    auto dir =
        std::filesystem::temp_directory_path() / ("rutmark-bench-controls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    PlayerPrefs::Open((dir / "prefs.sqlite").string());
    content::RegisterContent();
    {
        EngineOptions o;
        o.frameTime = 0.02;
        Engine e(o);
        auto* bot = DrivingBot::Spawn()->GetComponent<DrivingBot>();
        e.LoadSceneAsync("Map_02", true);
        e.RunSeconds(10);  // the car is spawned, started and under way
        for (auto _ : state) e.Frame();
        state.counters["metres"] = bot->distanceDriven();
    }
    PlayerPrefs::Close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BotFrameOnMap02)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
