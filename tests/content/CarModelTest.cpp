// The cars' models: each within its figures, its wheels in its arches, clean triangles, and a body
// atlas the decals can be painted into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/Content.h"
#include "content/cars/CarData.h"
#include "content/cars/CarModel.h"
#include "engine/core/Templates.h"
#include "engine/render/Renderer.h"
#include "support/EngineFixture.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// Whether two triangles in the plane share more than an edge or a corner (separating axes, with a
// little slack so that neighbours which only touch do not count).
bool Overlap(const Vector2 (&a)[3], const Vector2 (&b)[3]) {
    auto separated = [](const Vector2 (&p)[3], const Vector2 (&q)[3]) {
        for (int i = 0; i < 3; ++i) {
            Vector2 e = p[(i + 1) % 3] - p[i];
            Vector2 axis{-e.y, e.x};
            float len = axis.magnitude();
            if (len < 1e-9f) continue;
            axis = axis / len;
            float p0 = 1e9f, p1 = -1e9f, q0 = 1e9f, q1 = -1e9f;
            for (const Vector2& v : p) {
                p0 = std::min(p0, Vector2::Dot(v, axis));
                p1 = std::max(p1, Vector2::Dot(v, axis));
            }
            for (const Vector2& v : q) {
                q0 = std::min(q0, Vector2::Dot(v, axis));
                q1 = std::max(q1, Vector2::Dot(v, axis));
            }
            if (p1 <= q0 + 1e-5f || q1 <= p0 + 1e-5f) return true;
        }
        return false;
    };
    return !separated(a, b) && !separated(b, a);
}

float Area(const Vector3& a, const Vector3& b, const Vector3& c) {
    return Vector3::Cross(b - a, c - a).magnitude() / 2;
}

class CarModelTest : public testsupport::EngineTest {
  protected:
    CarModelTest() { content::RegisterContent(); }
};

TEST_F(CarModelTest, EveryCarsBodyStaysWithinItsFiguresAndItsWheelsInItsArches) {
    ASSERT_EQ(content::Cars().cars.size(), 7u);
    for (const auto& [name, f] : content::Cars().cars) {
        const content::CarModel m = content::BuildCarModel(f);
        // The shell hangs from "Body" at the ground clearance, the glass from "Cabin" at the beltline.
        const engine::Bounds body = m.body->bounds();
        const Vector3 lo = body.min() + Vector3{0, f.groundClearance, 0};
        const Vector3 hi = body.max() + Vector3{0, f.groundClearance, 0};
        EXPECT_GE(lo.x, -f.width / 2 - 1e-4f) << name;
        EXPECT_LE(hi.x, f.width / 2 + 1e-4f) << name;
        EXPECT_GE(lo.z, -f.length / 2 - 1e-4f) << name;
        EXPECT_LE(hi.z, f.length / 2 + 1e-4f) << name;
        EXPECT_GE(lo.y, f.groundClearance - 1e-4f) << name;
        EXPECT_LE(hi.y, f.height + 1e-4f) << name;
        // And it fills them: a body, not a toy (a spare wheel on the tailgate takes its share).
        EXPECT_GT(hi.z - lo.z, f.length * 0.85f) << name;
        EXPECT_GT(hi.y, f.height - 0.1f) << name;
        const engine::Bounds glass = m.glass->bounds();
        const Vector3 cabin{0, m.beltline, f.length * f.cabinOffset};
        EXPECT_LE((glass.max() + cabin).y, f.height + 1e-4f) << name;
        EXPECT_LE(std::fabs((glass.max() + cabin).x), f.width / 2) << name;
        EXPECT_LE((glass.max() + cabin).z, f.length / 2) << name;
        EXPECT_GE((glass.min() + cabin).z, -f.length / 2) << name;

        // Each wheel turns about its arch's centre with room to spare, and its tyre stays inside the
        // body's width.
        for (int a = 0; a < 2; ++a) {
            const content::CarModel::Arch& arch = m.arches[std::size_t(a)];
            EXPECT_NEAR(arch.z, (a == 0 ? 1 : -1) * f.wheelbase / 2, 1e-4) << name;
            EXPECT_NEAR(arch.y, f.wheelRadius, 1e-4) << name;
            EXPECT_GT(arch.radius, f.wheelRadius * 1.05f) << name;
            EXPECT_LT(arch.y + arch.radius, m.beltline) << name;
        }
        EXPECT_LE(f.track / 2 + f.wheelWidth / 2, f.width / 2) << name;
        // Nothing of the shell reaches into a wheel's circle on the flank.
        const auto& v = m.body->vertices();
        for (const Vector3& p : v) {
            if (std::fabs(p.x) < m.side - 1e-3f) continue;
            for (const content::CarModel::Arch& arch : m.arches) {
                Vector2 d{p.z - arch.z, p.y + f.groundClearance - arch.y};
                EXPECT_GE(d.magnitude(), f.wheelRadius) << name << " at " << p.ToString();
            }
        }
    }
}

TEST_F(CarModelTest, EveryMeshOfEveryCarHasCleanTrianglesAndTheBodyANonOverlappingAtlas) {
    for (const std::string& path : engine::Templates::Paths("CARS/")) {
        engine::GameObject* car = engine::Instantiate(*engine::Resources::Load(path), {0, 0, 0},
                                                      engine::Quaternion::identity());
        int triangles = 0;
        for (auto* filter : car->GetComponentsInChildren<engine::MeshFilter>(true)) {
            const engine::MeshPtr mesh = filter->sharedMesh();
            ASSERT_TRUE(mesh) << path << " " << filter->gameObject()->name;
            const auto& v = mesh->vertices();
            const auto& t = mesh->triangles();
            ASSERT_FALSE(t.empty()) << path << " " << filter->gameObject()->name;
            for (const Vector3& p : v) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << path;
            for (std::size_t i = 0; i < t.size(); i += 3)
                EXPECT_GT(Area(v[std::size_t(t[i])], v[std::size_t(t[i + 1])], v[std::size_t(t[i + 2])]), 1e-8f)
                    << path << " " << mesh->name << " triangle " << i / 3;
            // The blur mesh is shown only while a wheel spins fast.
            if (filter->gameObject()->name != "Blur") triangles += int(t.size() / 3);
        }
        // What Mesa's software renderer draws for one car stays in the low thousands.
        EXPECT_LT(triangles, 8000) << path;

        engine::Transform* body = car->transform()->Find("Body");
        ASSERT_TRUE(body) << path;
        const engine::MeshPtr mesh = body->gameObject()->GetComponent<engine::MeshFilter>()->sharedMesh();
        const auto& uv = mesh->uv();
        const auto& t = mesh->triangles();
        ASSERT_EQ(uv.size(), mesh->vertices().size());
        for (const Vector2& p : uv) {
            EXPECT_GE(p.x, 0) << path;
            EXPECT_LE(p.x, 1) << path;
            EXPECT_GE(p.y, 0) << path;
            EXPECT_LE(p.y, 1) << path;
        }
        int overlaps = 0;
        for (std::size_t i = 0; i < t.size(); i += 3) {
            const Vector2 a[3] = {uv[std::size_t(t[i])], uv[std::size_t(t[i + 1])], uv[std::size_t(t[i + 2])]};
            for (std::size_t j = i + 3; j < t.size(); j += 3) {
                const Vector2 b[3] = {uv[std::size_t(t[j])], uv[std::size_t(t[j + 1])], uv[std::size_t(t[j + 2])]};
                if (Overlap(a, b) && ++overlaps < 4) {
                    const auto& v = mesh->vertices();
                    ADD_FAILURE() << path << ": the texture places of triangles at " << v[std::size_t(t[i])].ToString()
                                  << " and " << v[std::size_t(t[j])].ToString() << " overlap";
                }
            }
        }
        EXPECT_EQ(overlaps, 0) << path;
        engine::Destroy(car);
        Frames(1);
    }
}

}  // namespace
