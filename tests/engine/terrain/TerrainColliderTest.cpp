#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/core/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainCollider.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine;

// A 64 m x 64 m terrain, 20 m high, 1 m cells, cornered at (100, -5, 200), with gentle bumps around
// half height.
class TerrainTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        data = std::make_shared<TerrainData>();
        data->SetHeightmapResolution(65);
        data->SetSize({64, 20, 64});
        Array2D<float> h(65, 65);
        for (int y = 0; y < 65; ++y)
            for (int x = 0; x < 65; ++x)
                h(y, x) = 0.5f + 0.05f * std::sin(float(x) * 0.4f) * std::cos(float(y) * 0.3f);
        data->SetHeights(0, 0, h);
        ground = GameObject::Create("Terrain");
        ground->tag = "Terrain";
        ground->transform()->SetPosition(corner);
        terrain = ground->AddComponent<Terrain>();
        terrain->SetTerrainData(data);
        collider = ground->AddComponent<TerrainCollider>();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) e.Frame(0.02);
    }
    RaycastHit Down(float x, float z) {
        RaycastHit hit;
        EXPECT_TRUE(Physics::Raycast(Vector3(x, 50, z), Vector3::down(), hit, 100)) << x << "," << z;
        return hit;
    }
    // Sets every sample of the square [x0, x0 + n) x [z0, z0 + n) to h (normalised).
    void Flatten(int x0, int z0, int n, float h, bool delayed = false) {
        Array2D<float> pit(n, n, h);
        if (delayed)
            data->SetHeightsDelayLOD(x0, z0, pit);
        else
            data->SetHeights(x0, z0, pit);
    }

    Vector3 corner{100, -5, 200};
    std::shared_ptr<TerrainData> data;
    GameObject* ground = nullptr;
    Terrain* terrain = nullptr;
    TerrainCollider* collider = nullptr;
};

TEST_F(TerrainTest, RaysMeetTheGroundWhereSampleHeightSaysWithItsTextureCoordinate) {
    EXPECT_EQ(collider->terrainData(), data);  // taken from the terrain
    for (float fx : {0.1f, 0.33f, 0.5f, 0.77f, 0.93f})
        for (float fz : {0.07f, 0.41f, 0.5f, 0.86f}) {
            float x = corner.x + fx * 64, z = corner.z + fz * 64;
            RaycastHit hit = Down(x, z);
            EXPECT_EQ(hit.collider, collider);
            EXPECT_NEAR(hit.point.y, corner.y + terrain->SampleHeight({x, 0, z}), 2e-3f) << fx << "," << fz;
            EXPECT_NEAR(hit.textureCoord.x, fx, 1e-4f);
            EXPECT_NEAR(hit.textureCoord.y, fz, 1e-4f);
            EXPECT_GT(hit.normal.y, 0.9f);
            EXPECT_GE(hit.triangleIndex, 0);
            EXPECT_LT(hit.triangleIndex, 64 * 64 * 2);
        }
    EXPECT_TRUE(Vector3::Approximately(terrain->NormalizedPosition({132, 5, 216}), {0.5f, 0.5f, 0.25f}));
}

TEST_F(TerrainTest, ALoweredCellIsFeltByTheNextRayDelayedOrNot) {
    RaycastHit before = Down(132.5f, 232.5f);
    // A rut 8 m deep below the first ground (down to 0.1 of the height).
    Flatten(30, 30, 6, 0.1f, true);
    RaycastHit after = Down(132.5f, 232.5f);
    EXPECT_NEAR(after.point.y, corner.y + 0.1f * 20, 1e-3f);
    EXPECT_LT(after.point.y, before.point.y - 7);
    // Down to the very bottom of the height range, and back up to the top.
    Flatten(30, 30, 6, 0, true);
    EXPECT_NEAR(Down(132.5f, 232.5f).point.y, corner.y, 1e-3f);
    Flatten(30, 30, 6, 1);
    EXPECT_NEAR(Down(132.5f, 232.5f).point.y, corner.y + 20, 1e-3f);
    data->SyncHeightmap();
}

TEST_F(TerrainTest, ARestingBodySinksIntoAPitDugUnderIt) {
    GameObject* crate = GameObject::Create("Crate");
    float top = corner.y + terrain->SampleHeight({132.5f, 0, 232.5f});
    crate->transform()->SetPosition({132.5f, top + 1.0f, 232.5f});
    crate->AddComponent<BoxCollider>();
    auto* rb = crate->AddComponent<Rigidbody>();
    Steps(250);
    ASSERT_TRUE(rb->IsSleeping());
    float resting = crate->transform()->position().y;
    EXPECT_LT(resting, top + 0.8f);

    Flatten(28, 28, 10, 0.2f, true);  // a 10 m pit down to 4 m above the corner
    Steps(150);
    EXPECT_NEAR(crate->transform()->position().y, corner.y + 0.2f * 20 + 0.5f, 0.05f);
}

TEST_F(TerrainTest, ANewResolutionOrSizeRebuildsTheCollider) {
    data->SetSize({128, 40, 128});
    EXPECT_NEAR(Down(100 + 64, 200 + 64).textureCoord.x, 0.5f, 1e-4f);
    data->SetHeightmapResolution(129);  // flat at 0 again
    EXPECT_NEAR(Down(150, 250).point.y, corner.y, 1e-3f);
    // Moving the terrain moves its collider at the next step.
    ground->transform()->SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_NEAR(Down(50, 50).point.y, 0, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(Vector3(150, 50, 250), Vector3::down(), 100));
}

// Boxes and spheres meet terrains through points of theirs against the height function instead of
// Bullet's triangle-by-triangle contact. On a digging grid (0.125 m) a crate, a ball and a car's two-box
// body come to rest where the ground puts them, within a centimetre: on flat ground, on a slope, down
// in a rut dug wider than the body or across it, and on the ridge between two wheel ruts; on rough
// ground, where the crate rests as Bullet's own contact rests it. (Bullet's contact lets the car's long
// body sink about 10 cm into the fine grid, which is what held cars high-centred in their ruts.)
TEST(TerrainRest, BoxesAndBallsRestOnDugGroundWhereTheGroundPutsThem) {
    constexpr int kRes = 257;  // 32 m at 0.125 m
    constexpr float kSize = 32, kHeight = 10, kBase = 5, kCrateHalf = 0.3f;
    const float slope = std::tan(12 * Mathf::Deg2Rad);
    auto rut = [](float x, float from, float to, float depth) { return x > from && x < to ? -depth : 0.0f; };
    struct Ground {
        const char* name;
        std::function<float(float x, float z)> metres;  // height above the terrain's corner
        // Where the body's origin rests for a body resting at x, the crate's and the ball's (their
        // centres, kCrateHalf above their undersides) or the car's (the middle of its underside); NaN:
        // where Bullet's contact rests the crate.
        std::function<float(bool car, float x)> rest;
    };
    const float kNaN = std::nanf("");
    const Ground grounds[] = {
        {"flat", [&](float, float) { return kBase; }, [&](bool car, float) { return car ? kBase : kBase + kCrateHalf; }},
        {"a slope of 12 degrees", [&](float x, float) { return kBase + (x - 16) * slope; },
         [&](bool car, float x) {
             float under = kBase + (x - 16) * slope;
             return car ? under : under + kCrateHalf / std::cos(12 * Mathf::Deg2Rad);
         }},
        {"a rut wider than the crate", [&](float x, float) { return kBase + rut(x, 15.2f, 16.8f, 0.45f); },
         [&](bool car, float) { return car ? kBase : kBase - 0.45f + kCrateHalf; }},
        {"two wheel ruts, the ridge between",
         [&](float x, float) { return kBase + rut(x, 14.9f, 15.5f, 0.5f) + rut(x, 16.5f, 17.1f, 0.5f); },
         [&](bool car, float) { return car ? kBase : kBase + kCrateHalf; }},
        {"rough ground",
         [&](float x, float z) {
             return kBase + 0.12f * std::sin(x * 2.7f) * std::cos(z * 1.9f) + 0.07f * std::sin(x * 7.1f + z * 5.3f);
         },
         [&](bool, float) { return kNaN; }},
    };
    // The body's pose after six seconds, dropped from 0.8 m at 25 degrees to the grid's lines.
    enum class Kind { Crate, Ball, Car };
    auto settle = [&](const Ground& ground, Kind kind, bool sampled) {
        Engine e;
        PhysicsWorld::Current().SetSampledTerrainContacts(sampled);
        auto data = std::make_shared<TerrainData>();
        data->SetHeightmapResolution(kRes);
        data->SetSize({kSize, kHeight, kSize});
        Array2D<float> h(kRes, kRes);
        for (int r = 0; r < kRes; ++r)
            for (int c = 0; c < kRes; ++c)
                h(r, c) = ground.metres(float(c) * kSize / (kRes - 1), float(r) * kSize / (kRes - 1)) / kHeight;
        data->SetHeights(0, 0, h);
        GameObject* t = GameObject::Create("Terrain");
        t->AddComponent<Terrain>()->SetTerrainData(data);
        t->AddComponent<TerrainCollider>();

        GameObject* g = GameObject::Create("Body");
        g->transform()->SetPosition({16, kBase + 0.8f, 16});
        g->transform()->SetEulerAngles({0, 25, 0});
        auto* rb = g->AddComponent<Rigidbody>();
        if (kind == Kind::Car) {
            rb->SetMass(1500);
            auto* shell = g->AddComponent<BoxCollider>();
            shell->SetCenter({0, 0.25f, 0});
            shell->SetSize({1.8f, 0.5f, 4.2f});
            GameObject* cabin = GameObject::Create("Cabin");
            cabin->transform()->SetParent(g->transform(), false);
            auto* cabinBox = cabin->AddComponent<BoxCollider>();
            cabinBox->SetCenter({0, 0.85f, -0.3f});
            cabinBox->SetSize({1.6f, 0.7f, 2.0f});
            rb->SetCenterOfMass({0, 0.2f, 0.1f});
        } else if (kind == Kind::Ball) {
            rb->SetMass(20);
            g->AddComponent<SphereCollider>()->SetRadius(kCrateHalf);
        } else {
            rb->SetMass(50);
            g->AddComponent<BoxCollider>()->SetSize({1, 2 * kCrateHalf, 1});
        }
        for (int i = 0; i < 300; ++i) e.Frame(0.02);
        return g->transform()->position();
    };
    for (const Ground& ground : grounds)
        for (Kind kind : {Kind::Crate, Kind::Ball, Kind::Car}) {
            const char* names[] = {"crate", "ball", "car body"};
            std::string what = std::string(names[int(kind)]) + " on " + ground.name;
            Vector3 at = settle(ground, kind, true);
            float expected = ground.rest(kind == Kind::Car, at.x);
            if (std::isnan(expected)) {
                if (kind != Kind::Crate) continue;
                expected = settle(ground, kind, false).y;
            }
            EXPECT_NEAR(at.y, expected, 0.01f) << what;
            if (kind != Kind::Ball) {
                EXPECT_NEAR(at.x, 16, 0.15f) << what;  // resting, not sliding away
            }
        }
}

// A sphere cast meets a terrain through the swept sphere against the cells along its path, as Bullet's
// triangle-by-triangle cast meets it: the same collider at the same distance (within a few
// millimetres), the same normal and point; no hit for a sphere that starts touching the ground or
// passes over a ridge.
TEST(TerrainSphereCast, SweptSpheresMeetTheGroundWhereBulletsCastDoes) {
    constexpr int kRes = 257;
    constexpr float kSize = 32, kHeight = 10, kBase = 5;
    auto ground = [](float x, float z) {
        float ridge = std::fabs(x - 20) < 0.5f ? 1.0f : 0.0f;
        return kBase + 0.15f * std::sin(x * 2.1f) * std::cos(z * 1.7f) + ridge + (x < 8 ? (8 - x) * 0.4f : 0.0f);
    };
    struct Cast {
        const char* name;
        Vector3 from, direction;
        float radius, distance;
    };
    const Cast casts[] = {
        {"straight down", {12, 9, 12}, {0, -1, 0}, 0.3f, 10},
        {"down at a slant", {14, 8, 10}, {0.4f, -1, 0.3f}, 0.25f, 10},
        {"level into the ridge", {17, kBase + 0.6f, 15}, {1, 0, 0}, 0.3f, 10},
        {"over the ridge, clear", {17, kBase + 2.0f, 15}, {1, 0, 0}, 0.3f, 10},
        {"up the slope", {12, kBase + 0.4f, 20}, {-1, 0.05f, 0.2f}, 0.35f, 10},
        {"a camera's pull back onto the slope", {15, kBase + 1.2f, 16}, {-0.8f, -0.02f, -0.5f}, 0.3f, 14},
        {"starting in the ground", {12, kBase, 12}, {0, 1, 0}, 0.3f, 5},
    };
    struct Result {
        bool hit;
        RaycastHit at;
    };
    auto cast = [&](bool sampled) {
        Engine e;
        PhysicsWorld::Current().SetSampledTerrainContacts(sampled);
        auto data = std::make_shared<TerrainData>();
        data->SetHeightmapResolution(kRes);
        data->SetSize({kSize, kHeight, kSize});
        Array2D<float> h(kRes, kRes);
        for (int r = 0; r < kRes; ++r)
            for (int c = 0; c < kRes; ++c) h(r, c) = ground(float(c) * kSize / (kRes - 1), float(r) * kSize / (kRes - 1)) / kHeight;
        data->SetHeights(0, 0, h);
        GameObject* t = GameObject::Create("Terrain");
        t->AddComponent<Terrain>()->SetTerrainData(data);
        t->AddComponent<TerrainCollider>();
        std::vector<Result> out;
        for (const Cast& c : casts) {
            Result r;
            r.hit = Physics::SphereCast(c.from, c.radius, c.direction, r.at, c.distance);
            out.push_back(r);
        }
        return out;
    };
    const auto bullet = cast(false), sampled = cast(true);
    for (size_t i = 0; i < std::size(casts); ++i) {
        const char* what = casts[i].name;
        ASSERT_EQ(sampled[i].hit, bullet[i].hit) << what;
        if (!sampled[i].hit) continue;
        EXPECT_NEAR(sampled[i].at.distance, bullet[i].at.distance, 0.005f) << what;
        EXPECT_LT(Vector3::Angle(sampled[i].at.normal, bullet[i].at.normal), 3.0f) << what;
        EXPECT_LT(Vector3::Distance(sampled[i].at.point, bullet[i].at.point), 0.02f) << what;
    }
    for (size_t i : {0, 1, 2, 4, 5}) EXPECT_TRUE(sampled[i].hit) << casts[i].name;
    EXPECT_FALSE(sampled[3].hit);
    EXPECT_FALSE(sampled[6].hit);
}

}  // namespace
