// The maths the object tree runs every frame: rotation conversions, composing and inverting matrices.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Math.h"

using namespace engine;

namespace {

// The x values run from -900 to 961.5, y reaches 3340.5 and z falls to -1453.5, so the conversions
// also meet angles far past one turn.
std::vector<Vector3> Angles() {
    std::vector<Vector3> out;
    for (int i = 0; i < 256; ++i) out.emplace_back(i * 7.3f - 900, i * 13.1f, i * -5.7f);
    return out;
}

void BM_Euler(benchmark::State& state) {
    auto angles = Angles();
    size_t i = 0;
    // The mask wraps the index because Angles gives 256 entries: after 255 comes 256 & 255 = 0.
    // Another count needs another mask, here and in BM_EulerAngles.
    for (auto _ : state) benchmark::DoNotOptimize(Quaternion::Euler(angles[i++ & 255]));
}
BENCHMARK(BM_Euler);

void BM_EulerAngles(benchmark::State& state) {
    std::vector<Quaternion> qs;
    for (const auto& a : Angles()) qs.push_back(Quaternion::Euler(a));
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(qs[i++ & 255].eulerAngles());
}
BENCHMARK(BM_EulerAngles);

void BM_RotateVector(benchmark::State& state) {
    Quaternion q = Quaternion::Euler(10, 20, 30);
    Vector3 v(1, 2, 3);
    for (auto _ : state) {
        // The result is the next input, so the iterations form a dependent chain; a rotation keeps
        // length, so v does not grow beyond rounding.
        v = q * v;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_RotateVector);

void BM_Slerp(benchmark::State& state) {
    Quaternion a = Quaternion::Euler(10, 20, 30), b = Quaternion::Euler(-50, 120, 7);
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Quaternion::Slerp(a, b, t));
        // The test comes before the addition, so Slerp also gets one value just above 1 in a sweep
        // before t returns to 0.
        t = t > 1 ? 0 : t + 0.01f;
    }
}
BENCHMARK(BM_Slerp);

void BM_TRSTimesParent(benchmark::State& state) {
    Matrix4x4 parent = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 45, 0), {2, 2, 2});
    Quaternion q = Quaternion::Euler(10, 20, 30);
    for (auto _ : state) benchmark::DoNotOptimize(parent * Matrix4x4::TRS({4, 5, 6}, q, Vector3::one()));
}
BENCHMARK(BM_TRSTimesParent);

void BM_MatrixInverse(benchmark::State& state) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(30, 45, 60), {2, 3, 4});
    for (auto _ : state) benchmark::DoNotOptimize(m.inverse());
}
BENCHMARK(BM_MatrixInverse);

}  // namespace

BENCHMARK_MAIN();
