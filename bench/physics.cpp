// The physics a map runs: one step with a 513 x 513 terrain and 20 bodies on it, a wheel's ray, and the
// 16 x 16 height write a digging wheel makes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"

using namespace engine;

namespace {

// A 512 m map, 60 m high, rolling hills; 20 bodies (boxes, balls, capsules, some of them car sized)
// dropped in a 5 x 4 grid near the middle.
struct Map {
    Engine engine;
    std::shared_ptr<TerrainData> data = std::make_shared<TerrainData>();
    std::vector<Rigidbody*> bodies;
    std::vector<Vector3> starts;

    Map() {
        Debug::SetEcho(false);
        data->SetHeightmapResolution(513);
        data->SetSize({512, 60, 512});
        Array2D<float> h(513, 513);
        for (int y = 0; y < 513; ++y)
            for (int x = 0; x < 513; ++x)
                h(y, x) = 0.4f + 0.05f * std::sin(float(x) * 0.05f) * std::cos(float(y) * 0.04f);
        data->SetHeights(0, 0, h);
        GameObject* ground = GameObject::Create("Terrain");
        ground->AddComponent<Terrain>()->SetTerrainData(data);
        ground->AddComponent<TerrainCollider>();
        for (int i = 0; i < 20; ++i) {
            GameObject* g = GameObject::Create("Body");
            Vector3 p(240 + 6.0f * float(i % 5), 0, 240 + 6.0f * float(i / 5));
            p.y = data->GetSurfaceHeight(p.x / 512, p.z / 512) + 3;
            g->transform()->SetPosition(p);
            switch (i % 3) {
                case 0:
                    g->AddComponent<BoxCollider>()->SetSize({2, 1.5f, 4.5f});
                    break;
                case 1:
                    g->AddComponent<SphereCollider>();
                    break;
                default:
                    g->AddComponent<CapsuleCollider>();
                    break;
            }
            auto* rb = g->AddComponent<Rigidbody>();
            rb->SetMass(i % 3 == 0 ? 1500.0f : 50.0f);
            bodies.push_back(rb);
            starts.push_back(p);
        }
    }
    void Reset() {
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->SetPosition(starts[i]);
            bodies[i]->SetRotation(Quaternion::identity());
            bodies[i]->SetVelocity(Vector3::zero());
            bodies[i]->SetAngularVelocity(Vector3::zero());
        }
    }
};

// Bodies resting on the ground, kept awake (as a car on its wheels is).
void BM_StepTerrainAnd20BodiesResting(benchmark::State& state) {
    Map map;
    PhysicsWorld& world = PhysicsWorld::Current();
    for (int i = 0; i < 300; ++i) world.FixedStep(0.02f);
    for (auto _ : state) {
        for (Rigidbody* b : map.bodies) b->WakeUp();
        world.FixedStep(0.02f);
    }
}
BENCHMARK(BM_StepTerrainAnd20BodiesResting)->Unit(benchmark::kMicrosecond);

// A car's two-box body resting on ground at the digging grid's spacing (0.125 m, rough like driven
// mud), kept awake: one step, with the sampled box-terrain contact (1) and Bullet's triangle by
// triangle (0).
void BM_StepCarBodyOnDiggingGrid(benchmark::State& state) {
    Engine engine;
    Debug::SetEcho(false);
    PhysicsWorld& world = PhysicsWorld::Current();
    world.SetSampledTerrainContacts(state.range(0) != 0);
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(257);
    data->SetSize({32, 10, 32});
    Array2D<float> h(257, 257);
    for (int y = 0; y < 257; ++y)
        for (int x = 0; x < 257; ++x)
            h(y, x) = 0.5f + 0.01f * std::sin(float(x) * 0.7f) * std::cos(float(y) * 0.5f);
    data->SetHeights(0, 0, h);
    GameObject* ground = GameObject::Create("Terrain");
    ground->AddComponent<Terrain>()->SetTerrainData(data);
    ground->AddComponent<TerrainCollider>();
    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPosition({16, 5.3f, 16});
    auto* shell = car->AddComponent<BoxCollider>();
    shell->SetCenter({0, 0.25f, 0});
    shell->SetSize({1.8f, 0.5f, 4.2f});
    GameObject* cabin = GameObject::Create("Cabin");
    cabin->transform()->SetParent(car->transform(), false);
    auto* cabinBox = cabin->AddComponent<BoxCollider>();
    cabinBox->SetCenter({0, 0.85f, -0.3f});
    cabinBox->SetSize({1.6f, 0.7f, 2.0f});
    auto* rb = car->AddComponent<Rigidbody>();
    rb->SetMass(1500);
    for (int i = 0; i < 200; ++i) world.FixedStep(0.02f);
    for (auto _ : state) {
        rb->WakeUp();
        world.FixedStep(0.02f);
    }
}
BENCHMARK(BM_StepCarBodyOnDiggingGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Bodies falling onto the ground and settling: the first 100 steps after a drop, over and over.
void BM_StepTerrainAnd20BodiesFalling(benchmark::State& state) {
    Map map;
    PhysicsWorld& world = PhysicsWorld::Current();
    int n = 0;
    for (auto _ : state) {
        if (n++ % 100 == 0) {
            state.PauseTiming();
            map.Reset();
            state.ResumeTiming();
        }
        world.FixedStep(0.02f);
    }
}
BENCHMARK(BM_StepTerrainAnd20BodiesFalling)->Unit(benchmark::kMicrosecond);

// A wheel's suspension ray: 1.5 m down onto the terrain among the bodies.
void BM_RaycastWheel(benchmark::State& state) {
    Map map;
    PhysicsWorld& world = PhysicsWorld::Current();
    for (int i = 0; i < 50; ++i) world.FixedStep(0.02f);
    float x = 100;
    RaycastHit hit;
    for (auto _ : state) {
        x = x > 400 ? 100 : x + 0.37f;
        float ground = map.data->GetSurfaceHeight(x / 512, 0.3f);
        benchmark::DoNotOptimize(
            Physics::Raycast(Vector3(x, ground + 1, 153.6f), Vector3::down(), hit, 1.5f));
    }
}
BENCHMARK(BM_RaycastWheel);

// A ray from 100 m above straight down, and one along the ground for 200 m.
void BM_RaycastLong(benchmark::State& state) {
    Map map;
    PhysicsWorld& world = PhysicsWorld::Current();
    for (int i = 0; i < 50; ++i) world.FixedStep(0.02f);
    bool down = state.range(0) == 0;
    RaycastHit hit;
    for (auto _ : state) {
        if (down)
            benchmark::DoNotOptimize(Physics::Raycast(Vector3(200, 100, 210), Vector3::down(), hit));
        else
            benchmark::DoNotOptimize(Physics::Raycast(Vector3(50, 24, 250), Vector3(1, 0, 0.1f), hit, 200));
    }
}
BENCHMARK(BM_RaycastLong)->Arg(0)->Arg(1);

// A digging wheel's write: a 16 x 16 rectangle of heights, with the level of detail deferred (Arg 1) or
// refreshed at once (Arg 0); the terrain collider wakes and refreshes the bodies over it.
void BM_SetHeights16x16(benchmark::State& state) {
    Map map;
    PhysicsWorld& world = PhysicsWorld::Current();
    for (int i = 0; i < 10; ++i) world.FixedStep(0.02f);
    bool delayed = state.range(0) == 1;
    Array2D<float> rut = map.data->GetHeights(240, 240, 16, 16);
    int n = 0;
    for (auto _ : state) {
        rut(n & 15, (n >> 4) & 15) -= 1e-6f;
        ++n;
        if (delayed)
            map.data->SetHeightsDelayLOD(240, 240, rut);
        else
            map.data->SetHeights(240, 240, rut);
    }
    map.data->SyncHeightmap();
}
BENCHMARK(BM_SetHeights16x16)->Arg(0)->Arg(1);

// The bookkeeping a step does for scenery: 500 static colliders (posts, gates, widgets) three levels deep
// in the hierarchy, nothing moving.
void BM_StepWith500StaticColliders(benchmark::State& state) {
    Debug::SetEcho(false);
    Engine engine;
    for (int i = 0; i < 50; ++i) {
        GameObject* group = GameObject::Create("Group");
        group->transform()->SetPosition({float(i) * 10, 0, 0});
        GameObject* row = GameObject::Create("Row");
        row->transform()->SetParent(group->transform(), false);
        for (int k = 0; k < 10; ++k) {
            GameObject* post = GameObject::Create("Post");
            post->transform()->SetParent(row->transform(), false);
            post->transform()->SetLocalPosition({0, 0, float(k) * 3});
            post->AddComponent<BoxCollider>()->SetSize({0.3f, 2, 0.3f});
        }
    }
    PhysicsWorld& world = PhysicsWorld::Current();
    world.FixedStep(0.02f);
    for (auto _ : state) world.FixedStep(0.02f);
}
BENCHMARK(BM_StepWith500StaticColliders)->Unit(benchmark::kMicrosecond);

void BM_SyncHeightmap513(benchmark::State& state) {
    Map map;
    Array2D<float> all = map.data->GetHeights(0, 0, 513, 513);
    for (auto _ : state) {
        state.PauseTiming();
        map.data->SetHeightsDelayLOD(0, 0, all);
        state.ResumeTiming();
        map.data->SyncHeightmap();
    }
}
BENCHMARK(BM_SyncHeightmap513)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
