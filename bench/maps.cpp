// Building the driving maps' content: the terrain tiles, their texture weights and colliders, the river
// and the boulders, as the scene loader does when a map opens.
#include <benchmark/benchmark.h>

#include "content/Content.h"
#include "content/maps/MapData.h"
#include "content/maps/MapTerrain.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

static void BuildMapGround(benchmark::State& state, const std::string& map) {
    engine::Debug::SetEcho(false);
    const content::MapFigures& f = content::Maps().at(map);
    for (auto _ : state) {
        engine::Engine e;
        e.BeginConstruction();
        content::BuiltGround g = content::BuildGround(f);
        e.EndConstruction();
        benchmark::DoNotOptimize(g.tiles);
    }
}
BENCHMARK_CAPTURE(BuildMapGround, Map_02, std::string("Map_02"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BuildMapGround, Mud_Valley, std::string("Mud_Valley"))->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
