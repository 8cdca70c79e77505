#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/paint/UVPaint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace painttest {
namespace {

using namespace engine;

// A flat panel facing along -normalAxis... given by its four corners, normal and texture rectangle.
void AddPanel(std::vector<Vector3>& v, std::vector<Vector3>& n, std::vector<Vector2>& uv, std::vector<int>& tris,
              const Vector3 corners[4], const Vector3& normal, Vector2 uvLo, Vector2 uvHi) {
    const int base = int(v.size());
    const Vector2 uvs[4] = {{uvLo.x, uvLo.y}, {uvHi.x, uvLo.y}, {uvHi.x, uvHi.y}, {uvLo.x, uvHi.y}};
    for (int i = 0; i < 4; ++i) {
        v.push_back(corners[i]);
        n.push_back(normal);
        uv.push_back(uvs[i]);
    }
    tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshPtr Build(const std::vector<Vector3>& v, const std::vector<Vector3>& n, const std::vector<Vector2>& uv,
              const std::vector<int>& tris) {
    auto m = std::make_shared<Mesh>();
    m->SetVertices(v);
    m->SetNormals(n);
    m->SetUVs(uv);
    m->SetTriangles(tris);
    return m;
}

// A 1 x 1 m square in the z = 0 plane facing -z, its texture coordinates (x + 0.5, y + 0.5); with a
// second square 0.5 m behind it, the two sharing the texture side by side.
MeshPtr Square(bool withOneBehind = false) {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> t;
    const Vector3 front[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    AddPanel(v, n, uv, t, front, {0, 0, -1}, {0, 0}, {withOneBehind ? 0.5f : 1.0f, 1});
    if (withOneBehind) {
        const Vector3 back[4] = {{-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}};
        AddPanel(v, n, uv, t, back, {0, 0, -1}, {0.5f, 0}, {1, 1});
    }
    return Build(v, n, uv, t);
}

// A left half red, right half blue picture.
std::shared_ptr<Texture2D> RedBlue() {
    auto t = std::make_shared<Texture2D>(2, 1);
    t->SetPixels32({Color32(255, 0, 0, 255), Color32(0, 0, 255, 255)});
    return t;
}

Color At(const PaintLayer& l, float u, float v) { return l.GetPixel(int(u * float(l.width())), int(v * float(l.height()))); }

// Texels with any paint outside every one of the rectangles (lo, hi) of texture coordinates.
int PaintedOutside(const PaintLayer& l, std::vector<std::pair<Vector2, Vector2>> rects) {
    int n = 0;
    for (int y = 0; y < l.height(); ++y)
        for (int x = 0; x < l.width(); ++x) {
            float u = (float(x) + 0.5f) / float(l.width()), v = (float(y) + 0.5f) / float(l.height());
            if (l.GetPixel(x, y).a <= 0) continue;
            bool inside = false;
            for (const auto& [lo, hi] : rects) inside = inside || (u >= lo.x && u <= hi.x && v >= lo.y && v <= hi.y);
            if (!inside) ++n;
        }
    return n;
}
int PaintedOutside(const PaintLayer& l, Vector2 lo, Vector2 hi) { return PaintedOutside(l, {{lo, hi}}); }

DecalBox BoxBefore(float half) {
    DecalBox b;
    b.position = {0, 0, -1};
    b.halfSize = {half, half};
    b.nearZ = 0;
    b.farZ = 3;
    return b;
}

TEST(PaintLayerTest, AProjectionPaintsTheFacingSurfaceInsideTheBoxAtItsTextureCoordinates) {
    auto mesh = Square();
    auto decal = RedBlue();
    struct Case {
        const char* name;
        bool flip;
        Color left, right;
    } cases[] = {{"plain", false, Color::red(), Color::blue()}, {"flipped", true, Color::blue(), Color::red()}};
    for (const Case& c : cases) {
        PaintLayer layer(64, 64);
        DecalStamp s;
        s.decal = decal.get();
        s.flipX = c.flip;
        StampResult r = layer.Project(*mesh, Matrix4x4::identity(), BoxBefore(0.25f), s);
        EXPECT_NEAR(double(r.texels), 32 * 32, 80) << c.name;
        // The picture's left is the surface's -x as the frame sees it.
        Color l = At(layer, 0.35f, 0.5f), rr = At(layer, 0.65f, 0.5f);
        EXPECT_NEAR(l.r, c.left.r, 0.05f) << c.name;
        EXPECT_NEAR(l.b, c.left.b, 0.05f) << c.name;
        EXPECT_NEAR(rr.r, c.right.r, 0.05f) << c.name;
        EXPECT_NEAR(l.a, 1, 1e-4f) << c.name;
        EXPECT_EQ(PaintedOutside(layer, {0.24f, 0.24f}, {0.76f, 0.76f}), 0) << c.name;
    }
}

TEST(PaintLayerTest, ASurfaceFacingAwayOrHiddenBehindAnotherIsNotPainted) {
    // From behind: the square turns its back on the frame.
    PaintLayer layer(64, 64);
    DecalBox behind = BoxBefore(0.25f);
    behind.position = {0, 0, 1};
    behind.rotation = Quaternion::LookRotation(Vector3::back());
    EXPECT_EQ(layer.Project(*Square(), Matrix4x4::identity(), behind, {}).texels, 0);

    // Two squares in a row: the stamp reaches only the front one (the left half of the texture).
    PaintLayer two(64, 64);
    StampResult r = two.Project(*Square(true), Matrix4x4::identity(), BoxBefore(0.25f), {});
    EXPECT_GT(r.texels, 0);
    EXPECT_EQ(PaintedOutside(two, {0, 0}, {0.5f, 1}), 0);
}

TEST(PaintLayerTest, CoatsBlendByTheirAlphaMode) {
    auto mesh = Square();
    struct Case {
        const char* name;
        DecalBlend mode;
        float strength;
        float alpha;          // the decal's
        float afterOne, afterTwo;  // the layer's alpha after one and two stamps
    } cases[] = {
        {"deep at 0.5 draws the decal as it is", DecalBlend::DeepAlpha, 0.5f, 0.5f, 0.5f, 0.75f},
        {"deep at 1 doubles it", DecalBlend::DeepAlpha, 1.0f, 0.4f, 0.8f, 0.96f},
        {"plain at 0 changes nothing", DecalBlend::Alpha, 0.0f, 1.0f, 0.0f, 0.0f},
        {"plain at 1 takes the decal's", DecalBlend::Alpha, 1.0f, 0.6f, 0.36f, 0.504f},
    };
    for (const Case& c : cases) {
        PaintLayer layer(32, 32);
        DecalStamp s;
        s.tint = Color(0, 1, 0, c.alpha);
        s.blend = c.mode;
        s.strength = c.strength;
        layer.Project(*mesh, Matrix4x4::identity(), BoxBefore(0.6f), s);
        EXPECT_NEAR(At(layer, 0.5f, 0.5f).a, c.afterOne, 1e-3f) << c.name;
        layer.Project(*mesh, Matrix4x4::identity(), BoxBefore(0.6f), s);
        EXPECT_NEAR(At(layer, 0.5f, 0.5f).a, c.afterTwo, 1e-3f) << c.name;
    }
}

TEST(PaintLayerTest, AMirroredPictureSwapsLeftAndRight) {
    Texture2D t(3, 2);
    std::vector<Color32> px;
    for (int i = 0; i < 6; ++i) px.push_back(Color32(std::uint8_t(i * 40), 0, 0, 255));
    t.SetPixels32(px);
    auto m = MirrorPicture(t);
    ASSERT_EQ(m->width(), 3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(m->GetPixel32(2 - x, y).r, t.GetPixel32(x, y).r) << x << "," << y;
    // Mirrored twice is the picture again.
    EXPECT_EQ(MirrorPicture(*m)->GetPixels32()[1].r, px[1].r);
}

// A car-like pair of doors: the left one at x = -1 facing -x (texture u 0.05 .. 0.45), the right one at
// x = +1 facing +x (u 0.55 .. 0.95), both 2 m long (z) and 1 m high, with a mesh collider.
class DoorsTest : public testsupport::EngineTest {
protected:
    DoorsTest() {
        Application::SetPersistentDataPath(dir.Path().string());
        e.BeginConstruction();
        car = GameObject::Create("Car");
        body = GameObject::Create("Body");
        body->transform()->SetParent(car->transform(), false);
        std::vector<Vector3> v, n;
        std::vector<Vector2> uv;
        std::vector<int> t;
        const Vector3 left[4] = {{-1, 0, 1}, {-1, 0, -1}, {-1, 1, -1}, {-1, 1, 1}};
        AddPanel(v, n, uv, t, left, {-1, 0, 0}, {0.05f, 0.05f}, {0.45f, 0.95f});
        const Vector3 right[4] = {{1, 0, -1}, {1, 0, 1}, {1, 1, 1}, {1, 1, -1}};
        AddPanel(v, n, uv, t, right, {1, 0, 0}, {0.55f, 0.05f}, {0.95f, 0.95f});
        mesh = Build(v, n, uv, t);
        body->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
        shared = std::make_shared<Material>();
        body->AddComponent<MeshRenderer>()->SetSharedMaterial(shared);
        paintable = body->AddComponent<PaintableTexture>();
        paintable->width = paintable->height = 256;
        paintable->saveName = "Car";
        body->AddComponent<MeshCollider>()->SetSharedMesh(mesh);
        GameObject* cam = GameObject::Create("ShootCamera");
        camera = cam->AddComponent<Camera>();
        screen = cam->AddComponent<HitScreenPainter>();
        screen->camera = camera;
        main = GameObject::Create("PaintObj")->AddComponent<DecalPainter>();
        mirror = GameObject::Create("MirrorObj")->AddComponent<DecalPainter>();
        mirror->mirrorPlane = car->transform();
        for (DecalPainter* p : {main, mirror}) {
            p->texture = RedBlue();
            p->scale = {0.4f, 0.4f, 5};
        }
        screen->painters = {main, mirror};
        e.EndConstruction();
        Frames(1);
    }
    // The left door's texture coordinate at (z, y).
    static Vector2 LeftUV(float z, float y) { return {0.05f + 0.4f * (1 - z) / 2, 0.05f + 0.9f * y}; }
    static Vector2 RightUV(float z, float y) { return {0.55f + 0.4f * (z + 1) / 2, 0.05f + 0.9f * y}; }

    testsupport::TempDir dir;
    GameObject *car = nullptr, *body = nullptr;
    MeshPtr mesh;
    MaterialPtr shared;
    PaintableTexture* paintable = nullptr;
    Camera* camera = nullptr;
    HitScreenPainter* screen = nullptr;
    DecalPainter *main = nullptr, *mirror = nullptr;
};

TEST_F(DoorsTest, AShotAtTheScreenCentreLandsAtTheHitsTextureCoordinatesAndNowhereElse) {
    mirror->gameObject()->SetActive(false);
    camera->transform()->SetPosition({-5, 0.5f, 0.3f});
    camera->transform()->LookAt({-1, 0.5f, 0.3f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(-5, 0.5f, 0.3f), Vector3::right(), hit));
    screen->Tap({float(camera->pixelWidth()) / 2, float(camera->pixelHeight()) / 2});
    Frames(1);
    auto layer = paintable->CurrentLayer();
    ASSERT_TRUE(layer);
    EXPECT_GT(screen->lastTexels, 100);
    // The shared material keeps no paint: the layer is on the renderer's own copy.
    EXPECT_EQ(shared->GetTexture("_2Decal"), nullptr);
    const Vector2 uv = hit.textureCoord;
    EXPECT_NEAR(uv.x, LeftUV(0.3f, 0.5f).x, 1e-3f);
    // 0.4 m of door is 0.08 of u and 0.36 of v.
    EXPECT_EQ(PaintedOutside(*layer, uv - Vector2(0.045f, 0.185f), uv + Vector2(0.045f, 0.185f)), 0);
    EXPECT_GT(At(*layer, uv.x, uv.y).a, 0.9f);
    // Seen from outside, the picture's left (red) is towards the front (+z), which is lower u here.
    EXPECT_GT(At(*layer, uv.x - 0.02f, uv.y).r, 0.9f);
    EXPECT_GT(At(*layer, uv.x + 0.02f, uv.y).b, 0.9f);
}

TEST_F(DoorsTest, TheMirrorPainterPutsItsCopyOnTheOtherDoor) {
    for (bool flip : {true, false}) {
        paintable->Clear(nullptr, Color::clear());
        mirror->flipMirrored = flip;
        ASSERT_TRUE(screen->PaintRay({-5, 0.5f, 0.3f}, Vector3::right()));
        auto layer = paintable->CurrentLayer();
        const Vector2 there = RightUV(0.3f, 0.5f);
        EXPECT_GT(At(*layer, there.x, there.y).a, 0.9f) << flip;
        const Vector2 here = LeftUV(0.3f, 0.5f), reach(0.045f, 0.185f);
        EXPECT_EQ(PaintedOutside(*layer, {{here - reach, here + reach}, {there - reach, there + reach}}), 0) << flip;
        // A true mirror image keeps red towards the front (+z: higher u on this door); unflipped it reads
        // the right way round from this side, red towards the back.
        const float front = At(*layer, there.x + 0.02f, there.y).r;
        EXPECT_EQ(front > 0.9f, flip) << flip;
    }
}

TEST_F(DoorsTest, PaintIsKeptAndComesBackOnTheNextRun) {
    ASSERT_TRUE(screen->PaintRay({-5, 0.5f, 0.3f}, Vector3::right()));
    Frames(1);  // kept at the end of the frame
    ASSERT_TRUE(std::filesystem::exists(paintable->SavePath()));
    const auto kept = paintable->CurrentLayer()->ToTexture2D()->GetPixels32();

    // A new car of the same name on the next run: a fresh object reads the kept layer when it starts.
    e.BeginConstruction();
    GameObject* again = GameObject::Create("Body");
    again->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    again->AddComponent<MeshRenderer>()->SetSharedMaterial(shared);
    auto* p = again->AddComponent<PaintableTexture>();
    p->width = p->height = 256;
    p->saveName = "Car";
    e.EndConstruction();
    Frames(1);
    ASSERT_TRUE(p->CurrentLayer());
    EXPECT_EQ(p->CurrentLayer()->ToTexture2D()->GetPixels32(), kept);

    // A broken file: the car shows no paint, says why, and the file stays for the player to keep.
    { std::ofstream(paintable->SavePath(), std::ios::binary | std::ios::trunc) << "not a picture"; }
    e.BeginConstruction();
    GameObject* third = GameObject::Create("Body");
    third->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    third->AddComponent<MeshRenderer>()->SetSharedMaterial(shared);
    auto* broken = third->AddComponent<PaintableTexture>();
    broken->saveName = "Car";
    e.EndConstruction();
    Frames(1);
    EXPECT_FALSE(broken->CurrentLayer());
    EXPECT_TRUE(ConsoleHas("is not a picture"));
    EXPECT_EQ(std::filesystem::file_size(paintable->SavePath()), std::string("not a picture").size());
}

TEST(UVPaintTest, AStampWritesTheMaterialsTextureWhereTheProjectorReaches) {
    Engine e;
    GameObject* g = GameObject::Create("Target");
    g->AddComponent<MeshFilter>()->SetSharedMesh(Square());
    auto shared = std::make_shared<Material>();
    g->AddComponent<MeshRenderer>()->SetSharedMaterial(shared);
    UVPaintOptions o;
    // A projector of orthographic size 0.25 stamps at size 0.25 x 3.3 what its preview shows: +-0.25 m.
    o.size = 0.25f * 3.3f;
    o.color = Color(1, 1, 0, 1);
    StampResult r = UVPaint::Stamp(g, {0, 0, -2}, Quaternion::identity(), RedBlue().get(), "_2Decal", o);
    auto layer = UVPaint::LayerOf(g, "_2Decal");
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->width(), UVPaint::kLayerSize);
    EXPECT_GT(r.texels, 0);
    EXPECT_EQ(PaintedOutside(*layer, {0.249f, 0.249f}, {0.751f, 0.751f}), 0);
    // Tinted: red times yellow stays red, blue times yellow is black.
    EXPECT_GT(At(*layer, 0.3f, 0.5f).r, 0.95f);
    EXPECT_LT(At(*layer, 0.7f, 0.5f).b, 0.05f);
    EXPECT_EQ(shared->GetTexture("_2Decal"), nullptr);
}

}  // namespace
}  // namespace painttest
