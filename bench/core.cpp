// Frame cost of the engine core: many updating components, many pending timed calls.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using namespace engine;

namespace {

class Counter : public Component {
public:
    float total = 0;
    void Update() override { total += Time::deltaTime(); }
};

// Overrides nothing, so it adds no per-frame work of its own; it also serves as the host that
// timed calls are armed on.
class Idle : public Component {};

void BM_FrameWithUpdatingComponents(benchmark::State& state) {
    Debug::SetEcho(false);
    Engine e;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) GameObject::Create("c")->AddComponent<Counter>();
    // One frame outside the timed loop keeps first-frame work out of the measurement.
    e.Frame();
    for (auto _ : state) e.Frame(0.0);  // no fixed steps: the cost of Update and LateUpdate dispatch
    state.counters["components"] = n;
    // Makes the reported rate count component updates, not frames: 100 iterations with n = 10000
    // give 1,000,000 items.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithIdleComponents(benchmark::State& state) {
    Debug::SetEcho(false);
    Engine e;
    for (int i = 0; i < 10000; ++i) GameObject::Create("c")->AddComponent<Idle>();
    e.Frame();
    // Same object count and zero step as the updating case, so the difference between the two is
    // the cost of the Update calls.
    for (auto _ : state) e.Frame(0.0);
}
BENCHMARK(BM_FrameWithIdleComponents)->Unit(benchmark::kMicrosecond);

void BM_FrameWithPendingTimedCalls(benchmark::State& state) {
    Debug::SetEcho(false);
    Engine e;
    const int n = int(state.range(0));
    auto* host = GameObject::Create("host")->AddComponent<Idle>();
    // Spread over an hour of game time; every frame has a few due and re-armed ones.
    int fired = 0;
    // First calls fall due from 0 to 0.999 s for n = 1000 and repeat each second, so a 1/60 s
    // frame has about 17 due.
    for (int i = 0; i < n; ++i)
        host->InvokeRepeating("Tick" + std::to_string(i), 0.001f * float(i), 1.0f, [&fired] { ++fired; });
    for (auto _ : state) e.Frame(1.0 / 60.0);
    benchmark::DoNotOptimize(fired);
    state.counters["pending"] = double(e.PendingInvokeCount());
}
BENCHMARK(BM_FrameWithPendingTimedCalls)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameWithPendingOneShotCalls(benchmark::State& state) {
    Debug::SetEcho(false);
    Engine e;
    auto* host = GameObject::Create("host")->AddComponent<Idle>();
    // The earliest is due after a million seconds, some 60 million frames at 1/60 s, so the loop
    // measures calls that wait without firing.
    for (int i = 0; i < 1000; ++i) host->Invoke("Later", 1e6f + float(i), [] {});
    for (auto _ : state) e.Frame(1.0 / 60.0);
    state.counters["pending"] = double(e.PendingInvokeCount());
}
BENCHMARK(BM_FrameWithPendingOneShotCalls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
