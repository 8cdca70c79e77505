// One fixed step of one car with four wheels on the ground: the vehicle's own work (four wheel rays and
// the sub-stepped tyre and drivetrain model) and the whole engine step around it (physics included).
#include <benchmark/benchmark.h>

#include "content/testtrack/TestTrack.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/vehicle/VehicleController.h"

using namespace engine;

namespace {

// A car driving in circles at moderate speed, every wheel on the ground.
struct Scene {
    Engine e{[] {
        EngineOptions o;
        o.frameTime = 0.02;
        return o;
    }()};
    VehicleController* car = nullptr;

    Scene() {
        Debug::SetEcho(false);
        content::BuildFlatGround(2000);
        car = content::BuildTestCar("Scout", {}, Quaternion::identity())->GetComponent<VehicleController>();
        car->engine.Start();
        e.RunSeconds(1);
        car->input.vertical = 0.4f;
        car->input.horizontal = 0.5f;
        e.RunSeconds(5);
    }
};

void BM_VehicleStep(benchmark::State& state) {
    Scene s;
    for (auto _ : state) s.car->PhysicsStep(0.02f);
    state.counters["substeps"] = s.car->substeps;
}
BENCHMARK(BM_VehicleStep)->Unit(benchmark::kMicrosecond);

void BM_FixedStepWithCar(benchmark::State& state) {
    Scene s;
    for (auto _ : state) s.e.Frame(0.02);  // one fixed step: controller, physics solver, transforms
    state.counters["kmh"] = s.car->speedKmh();
}
BENCHMARK(BM_FixedStepWithCar)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
