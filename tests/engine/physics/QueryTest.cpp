/*
 * Casts rays and spheres at walls whose distances can be worked out by hand, then rays at meshes
 * and at one very large box. The wall tests share a SetUp that builds three tagged walls anew for
 * each test, so a test may change a wall's layer or make it a trigger without affecting the next.
 * The mesh tests take their geometry from Quad and Cube, whose texture coordinates follow directly
 * from the position on the face. None of these tests runs a frame.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/physics/MeshCollider.h"

namespace physicstest {
namespace {

// Three walls across the x axis at 5, 10 and 15, tagged A, B and C.
class RayTest : public PhysicsTest {
protected:
    void SetUp() override {
        const char* tags[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            // The walls are 1 thick around centres 5, 10 and 15, so their near faces stand at 4.5,
            // 9.5 and 14.5; the distances in the tests follow from these.
            walls[i] = Box(tags[i], {5.0f * float(i + 1), 0, 0}, {1, 4, 4});
            walls[i]->tag = tags[i];
        }
    }
    GameObject* walls[3] = {};
};

TEST_F(RayTest, TheClosestColliderIsHitWithItsPointNormalAndDistance) {
    RaycastHit hit;
    // The direction has length 2, yet the distance expected below is 4.5 in world units, not 2.25
    // direction lengths.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0.5f, 0), Vector3(2, 0, 0), hit));
    EXPECT_EQ(hit.collider, walls[0]->GetComponent<Collider>());
    EXPECT_EQ(hit.transform, walls[0]->transform());
    // The walls have no Rigidbody, so the hit names none and its transform is the wall's own.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_TRUE(Vector3::Approximately(hit.point, {4.5f, 0.5f, 0}, 1e-4f));
    EXPECT_TRUE(Vector3::Approximately(hit.normal, {-1, 0, 0}, 1e-4f));
    // A reach of 4.4 ends just before the face at 4.5.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0.5f, 0), Vector3(1, 0, 0), 4.4f));
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 0.5f, 0), Vector3(-1, 0, 0)));
}

TEST_F(RayTest, MasksTriggersAndTheIgnoreRaycastLayerDecideWhatIsHit) {
    LayerMask::SetLayerName(9, "Scenery");
    walls[0]->layer = 9;
    walls[1]->GetComponent<Collider>()->SetIsTrigger(true);
    walls[2]->layer = LayerMask::NameToLayer("Ignore Raycast");
    // A sits on layer 9, B is a trigger and C is on the Ignore Raycast layer. Masking out Scenery
    // lets the ray reach B, ignoring triggers as well takes it on to C, and removing C's layer too
    // leaves nothing to hit.
    struct Case {
        int mask;
        QueryTriggerInteraction triggers;
        const char* expected;  // tag, or nullptr for no hit
    } cases[] = {
        {Physics::kDefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, "A"},
        {~LayerMask::GetMask({"Scenery"}), QueryTriggerInteraction::UseGlobal, "B"},
        {~LayerMask::GetMask({"Scenery"}), QueryTriggerInteraction::Ignore, "C"},
        {~LayerMask::GetMask({"Scenery"}) & ~Physics::kIgnoreRaycastLayer, QueryTriggerInteraction::Ignore,
         nullptr},
        {LayerMask::GetMask({"Ignore Raycast"}), QueryTriggerInteraction::UseGlobal, "C"},
        {LayerMask::GetMask({"Default"}), QueryTriggerInteraction::Collide, "B"},
    };
    for (auto& c : cases) {
        RaycastHit hit;
        bool found = Physics::Raycast(Ray({0, 0, 0}, {1, 0, 0}), hit, 100, c.mask, c.triggers);
        if (!c.expected) {
            EXPECT_FALSE(found) << "mask " << c.mask;
        } else {
            // Must be an ASSERT, because the next line reads through hit.collider.
            ASSERT_TRUE(found) << "mask " << c.mask;
            EXPECT_EQ(hit.collider->tag(), c.expected) << "mask " << c.mask;
        }
    }
    // With the global switch off, a cast that names no trigger choice passes through B. The mask
    // drops bit 9, A's layer, so C is what remains.
    Physics::SetQueriesHitTriggers(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {1, 0, 0}), hit, 100, Physics::kAllLayers & ~(1 << 9)));
    EXPECT_EQ(hit.collider->tag(), "C");
}

TEST_F(RayTest, RaycastAllGivesEveryColliderNearestFirst) {
    auto hits = Physics::RaycastAll(Vector3(0, 0, 0), Vector3(1, 0, 0), 100);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].collider->tag(), "A");
    EXPECT_EQ(hits[1].collider->tag(), "B");
    EXPECT_EQ(hits[2].collider->tag(), "C");
    EXPECT_NEAR(hits[2].distance, 14.5f, 1e-4f);
    // A reach of 12 takes in the faces at 4.5 and 9.5 but not the one at 14.5.
    EXPECT_EQ(Physics::RaycastAll(Vector3(0, 0, 0), Vector3(1, 0, 0), 12).size(), 2u);
}

TEST_F(RayTest, ACastAgainstOneColliderSeesOnlyThatCollider) {
    RaycastHit hit;
    auto* far = walls[2]->GetComponent<Collider>();
    // Neither being a trigger nor having two walls in front keeps this collider from being hit by
    // its own cast.
    far->SetIsTrigger(true);
    ASSERT_TRUE(far->Raycast(Ray({0, 0, 0}, {1, 0, 0}), hit, 100));
    EXPECT_EQ(hit.collider, far);
    EXPECT_NEAR(hit.distance, 14.5f, 1e-4f);
    EXPECT_FALSE(far->Raycast(Ray({0, 0, 0}, {1, 0, 0}), hit, 10));
    // The wall spans y from -2 to 2, so a ray at height 5 passes over it.
    EXPECT_FALSE(far->Raycast(Ray({0, 5, 0}, {1, 0, 0}), hit, 100));
}

TEST_F(RayTest, SphereCastAndOverlapSphereFindTheWalls) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 1.0f, {1, 0, 0}, hit, 100));
    EXPECT_EQ(hit.collider->tag(), "A");
    // The distance is how far the sphere's centre travels: it stops one radius before the face,
    // 4.5 - 1 = 3.5, while the contact point lies on the face itself.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-2f);
    EXPECT_NEAR(hit.point.x, 4.5f, 1e-2f);

    // The centre is midway between A's far face at 5.5 and B's near face at 9.5, 2 from each, so
    // radius 2.2 touches both and 1.5 touches neither.
    auto near = Physics::OverlapSphere({7.5f, 0, 0}, 2.2f);
    ASSERT_EQ(near.size(), 2u);
    EXPECT_EQ(near[0]->tag(), "A");
    EXPECT_EQ(near[1]->tag(), "B");
    EXPECT_TRUE(Physics::OverlapSphere({7.5f, 0, 0}, 1.5f).empty());
}

TEST_F(RayTest, ABodysPartIsReportedWithItsBody) {
    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPosition({0, 0, 20});
    auto* rb = car->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    GameObject* bumper = Box("Bumper", {0, 0, 18}, {2, 1, 0.5f});
    // The bumper was placed in world space, and the expected distance relies on parenting keeping
    // that pose: its near face is at 18 - 0.25 = 17.75, which is 7.75 from the ray's start at 10.
    bumper->transform()->SetParent(car->transform());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 10), Vector3(0, 0, 1), hit));
    EXPECT_EQ(hit.collider, bumper->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_EQ(hit.transform, car->transform());
    EXPECT_NEAR(hit.distance, 7.75f, 1e-4f);
}

// A 10 m square in the xz plane, texture coordinates (0,0) at its -x,-z corner and (1,1) at +x,+z.
std::shared_ptr<Mesh> Quad() {
    auto m = std::make_shared<Mesh>();
    m->SetVertices({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}});
    m->SetUVs({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // Both triangles share the diagonal from corner 0 to corner 2. In this order the cross product
    // of their first two edges points to +y, towards the rays that come from above.
    m->SetTriangles({0, 2, 1, 0, 3, 2});
    return m;
}

// A unit cube whose top face maps the whole texture, (0,0) at -x,-z.
std::shared_ptr<Mesh> Cube() {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uv;
    std::vector<int> triangles;
    // Every face gets four vertices of its own, because a corner shared between faces could hold
    // only one texture coordinate. base shifts the face's local indices into the common list: the
    // second face has base 4 and adds 4,6,5 and 4,7,6.
    auto face = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        int base = int(vertices.size());
        vertices.insert(vertices.end(), {a, b, c, d});
        uv.insert(uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    };
    float h = 0.5f;
    face({-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h});      // top
    face({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // bottom
    face({-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-h, -h, h});
    face({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});
    face({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h});
    face({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});
    auto m = std::make_shared<Mesh>();
    m->SetVertices(vertices);
    m->SetUVs(uv);
    m->SetTriangles(triangles);
    return m;
}

TEST_F(PhysicsTest, RayHitsOnAMeshReportTheTextureCoordinate) {
    GameObject* mud = GameObject::Create("Mud");
    mud->transform()->SetPosition({100, 0, 0});
    auto* mc = mud->AddComponent<MeshCollider>();
    mc->SetSharedMesh(Quad());
    // x and z are offsets from the quad's centre, and u and v are (x + 5) / 10 and (z + 5) / 10:
    // 2.5 and -1 give 0.75 and 0.4.
    struct Case {
        float x, z, u, v;
    } cases[] = {
        {0, 0, 0.5f, 0.5f}, {-4, -4, 0.1f, 0.1f}, {2.5f, -1, 0.75f, 0.4f}, {4.9f, 4.9f, 0.99f, 0.99f}};
    for (auto& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vector3(100 + c.x, 3, c.z), Vector3::down(), hit, 10));
        EXPECT_EQ(hit.collider, mc);
        EXPECT_NEAR(hit.distance, 3, 1e-4f);
        EXPECT_NEAR(hit.textureCoord.x, c.u, 1e-4f) << c.x << "," << c.z;
        EXPECT_NEAR(hit.textureCoord.y, c.v, 1e-4f) << c.x << "," << c.z;
        EXPECT_GE(hit.triangleIndex, 0);
    }
    // Scaled with its object.
    mud->transform()->SetLocalScale({2, 1, 2});
    // No frame runs between the scale change and the ray, so the change is handed to physics here.
    // The quad now spans 20 m, and 5 m off centre is (5 / 2 + 5) / 10 = 0.75.
    Physics::SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(105, 3, 5), Vector3::down(), hit, 10));
    EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, 0.75f, 1e-4f);

    // A convex mesh finds its face too.
    GameObject* clump = GameObject::Create("Clump");
    clump->transform()->SetPosition({-50, 0, 0});
    auto* cc = clump->AddComponent<MeshCollider>();
    cc->SetConvex(true);
    cc->SetSharedMesh(Cube());
    // On the unit top face the coordinate is the offset plus 0.5: -0.25 gives 0.25 and 0.25 gives
    // 0.75.
    ASSERT_TRUE(Physics::Raycast(Vector3(-50.25f, 3, 0.25f), Vector3::down(), hit, 10));
    EXPECT_EQ(hit.collider, cc);
    EXPECT_NEAR(hit.point.y, 0.5f, 0.02f);
    EXPECT_NEAR(hit.textureCoord.x, 0.25f, 0.03f);
    EXPECT_NEAR(hit.textureCoord.y, 0.75f, 0.03f);
}

TEST_F(PhysicsTest, ABrokenMeshIsRefusedWithAnError) {
    // Vertices taken away after the triangles were set.
    auto bad = Quad();
    // Two vertices remain while the triangles still refer to indices up to 3.
    bad->SetVertices({{-5, 0, -5}, {5, 0, -5}});
    GameObject* g = GameObject::Create("Broken");
    auto* mc = g->AddComponent<MeshCollider>();
    mc->SetSharedMesh(bad);
    EXPECT_EQ(mc->sharedMesh(), nullptr);
    EXPECT_TRUE(ConsoleHas("out of range"));
    // The refused mesh leaves no shape behind, so a ray through the object's position finds
    // nothing.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 3, 0), Vector3::down(), 10));
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

// A ground slab the size of a map: every ray straight down lands on its top face, exactly.
TEST_F(PhysicsTest, RaysOntoALargeBoxHitItsFaceExactly) {
    GameObject* slab = Box("slab", {0, -1, 0}, {400, 2, 3400});
    int misses = 0;
    float worst = 0;
    // A grid of 13 columns and 10 rows: i % 13 takes x from -190 to 190 and i / 13 takes z from
    // -1650 to 1650, which stays 10 m and 50 m inside the slab's edges.
    for (int i = 0; i < 130; ++i) {
        float x = -190.0f + 380.0f * float(i % 13) / 12.0f;
        float z = -1650.0f + 3300.0f * float(i / 13) / 9.0f;
        RaycastHit hit;
        if (!Physics::Raycast(Vector3(x, 1.5f, z), Vector3(0, -1, 0), hit, 3.0f)) {
            // Counted rather than asserted, so one run reports the total number of misses.
            ++misses;
            continue;
        }
        EXPECT_EQ(hit.collider, slab->GetComponent<Collider>());
        // The slab is 2 thick around y = -1, so its top is at y = 0 and the height of the hit
        // point is itself the error.
        worst = std::max(worst, std::fabs(hit.point.y));
    }
    EXPECT_EQ(misses, 0);
    EXPECT_LT(worst, 1e-3f);
}

}  // namespace
}  // namespace physicstest
