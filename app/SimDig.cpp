// rutmark sim dig [--seconds S] [--car NAME] [--kmh V]
// Drives a car headless with the driving bot over the deformable map's mud for S game seconds (default
// 30, counted from the map's start; the car arrives after 1.5 s) and prints one JSON line:
//   {"seconds": S, "cells_lowered": N, "max_depth_m": D, "limit_m": L}
// cells_lowered counts every lowering of a heightmap sample, max_depth_m is the deepest point below the
// first ground, and limit_m the deepest rut the map allows (its largest DeformLimit), both in metres.
// The bot cruises at V km/h (default 18: the wheels dig only below 200 rpm). The run uses a fresh
// preferences store, so the car has its default tuning. Exit 1 when a rut went past the limit, 2 on bad
// arguments.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/Sim.h"
#include "content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"
#include "engine/terrain/Terrain.h"
#include "game/controls/DrivingBot.h"
#include "game/data/DB.h"
#include "game/flow/SceneCarLoader.h"
#include "game/terrain/DeformDetails.h"
#include "game/terrain/TerrainDeformer.h"

namespace app {
namespace {

const char* kUsage = "usage: rutmark sim dig [--seconds S] [--car NAME] [--kmh V]";

int Usage(const std::string& why) {
    std::fprintf(stderr, "rutmark sim dig: %s\n%s\n", why.c_str(), kUsage);
    return 2;
}

bool Number(const std::string& text, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && std::isfinite(out);
    } catch (const std::exception&) {
        return false;
    }
}

int SimDig(const std::vector<std::string>& args) {
    double seconds = 30, kmh = 18;
    std::string car;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--seconds") {
            if (!value(v) || !Number(v, seconds) || seconds <= 0 || seconds > 3600)
                return Usage("--seconds needs a number of seconds up to 3600");
        } else if (a == "--car") {
            if (!value(v) || v.empty()) return Usage("--car needs a car name");
            car = v;
        } else if (a == "--kmh") {
            if (!value(v) || !Number(v, kmh) || kmh <= 0 || kmh > 200) return Usage("--kmh needs a speed");
        } else {
            return Usage("unknown option '" + a + "'");
        }
    }

    content::RegisterContent();
    if (std::string unknown = UnknownCar(car); !unknown.empty()) return Usage(unknown);
    ScratchPrefs prefs;
    if (!prefs.Open("dig")) return 2;
    if (!car.empty()) DB::SetSelectedCar(car);

    nlohmann::ordered_json out;
    bool within = true;
    {
        engine::EngineOptions eo;
        eo.headless = true;
        eo.frameTime = 1.0 / 60;
        engine::Engine e(eo);
        int sink = ProblemsToStderr();
        engine::GameObject* bot = DrivingBot::Spawn();
        bot->GetComponent<DrivingBot>()->cruiseKmh = float(kmh);
        bot->GetComponent<DrivingBot>()->cornerKmh = float(std::min(kmh, 12.0));
        e.LoadSceneAsync(content::kDeformMap, true);
        while (e.clock.time < seconds - 1e-9) e.Frame();

        long long cells = 0;
        double deepest = 0, height = 0;
        for (TerrainDeformer* d : e.FindObjectsOfType<TerrainDeformer>(true)) {
            cells += d->cellsLowered();
            engine::Terrain* t = d->terr.get();
            if (!t || !t->terrainData() || !d->CloneData) continue;
            const engine::TerrainData& live = *t->terrainData();
            const engine::TerrainData& first = *d->CloneData;
            height = live.size().y;
            const int n = live.heightmapResolution();
            const float* now = live.heightsData();
            const float* was = first.heightsData();
            for (int k = 0; k < n * n; ++k) deepest = std::max(deepest, double(was[k] - now[k]) * height);
        }
        double limit = 0;
        if (DeformDetails::Instance)
            for (const DeformInfo& info : DeformDetails::Instance->GroundList)
                limit = std::max(limit, double(info.DeformLimit) * height);
        auto round = [](double v, int digits) {
            double k = std::pow(10.0, digits);
            return std::round(v * k) / k;
        };
        within = deepest <= limit + 1e-6;
        out = {{"seconds", round(e.clock.time, 3)},
               {"cells_lowered", cells},
               {"max_depth_m", round(deepest, 4)},
               {"limit_m", round(limit, 4)}};
        e.Quit();
        engine::Debug::RemoveSink(sink);
    }
    std::printf("%s\n", out.dump().c_str());
    std::fflush(stdout);
    return within ? 0 : 1;
}

SimRegistrar reg("dig", &SimDig);

}  // namespace
}  // namespace app
