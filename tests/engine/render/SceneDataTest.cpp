/*
 * Checks the data side of rendering by comparing numbers and state; no pixels are read back. The
 * tests build objects with GameObject::Create and AddComponent, change them, and read the result
 * from the component or from a static list such as DrawList. Where a result depends on time,
 * Frames or Seconds must run the engine between the change and the check. Quality settings are
 * static, so their test resets them at both ends.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Effects.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/core/MathExpect.h"
#include "support/EngineFixture.h"

using namespace engine;

class RenderTest : public testsupport::EngineTest {};

TEST_F(RenderTest, PerspectiveCameraProjectsAndUnprojects) {
    GameObject* g = GameObject::Create("Main Camera");
    g->tag = "MainCamera";
    auto* cam = g->AddComponent<Camera>();
    g->transform()->SetPosition({0, 2, -10});
    EXPECT_EQ(Camera::main(), cam);

    // Screen points hold pixels in x and y and the distance along the view in z. On a 1280 x 720
    // screen a point straight ahead lands at 640, 360, and from z -10 to 0 is 10 deep.
    Vector3 s = cam->WorldToScreenPoint({0, 2, 0});
    EXPECT_TRUE(mathtest::Near(s, Vector3(640, 360, 10), 1e-3f));
    // The top edge of the view at 10 m is 10 * tan(30 deg) above the centre.
    Vector3 top = cam->WorldToScreenPoint({0, 2 + 10 * std::tan(30 * Mathf::Deg2Rad), 0});
    EXPECT_NEAR(top.y, 720, 1e-2f);
    // The z passed in is a depth, not a world coordinate. Projecting the result again must give
    // back the same pixel and depth.
    Vector3 back = cam->ScreenToWorldPoint({100, 600, 25});
    EXPECT_TRUE(mathtest::Near(cam->WorldToScreenPoint(back), Vector3(100, 600, 25), 1e-2f));
    EXPECT_LT(cam->WorldToScreenPoint({0, 2, -20}).z, 0);  // behind

    Ray r = cam->ScreenPointToRay({640, 360, 0});
    EXPECT_TRUE(mathtest::Near(r.direction, Vector3(0, 0, 1)));
    // Rays start on the near plane, not at the camera itself.
    EXPECT_NEAR(r.origin.z, -10 + cam->nearClipPlane, 1e-4f);
    Ray corner = cam->ScreenPointToRay({1280, 720, 0});
    Vector3 far = cam->WorldToScreenPoint(corner.GetPoint(50));  // every point of the ray shows at the corner
    EXPECT_NEAR(far.x, 1280, 0.05f);
    EXPECT_NEAR(far.y, 720, 0.05f);

    g->transform()->SetEulerAngles({0, 90, 0});  // now looking along +x
    EXPECT_TRUE(mathtest::Near(cam->WorldToScreenPoint({5, 2, -10}), Vector3(640, 360, 5), 1e-3f));
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderTest, OrthographicCameraAndViewports) {
    auto* cam = GameObject::Create("Ortho")->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 1;
    // orthographicSize is half the view's height, so the top right corner is 1 up and 1280 / 720 =
    // 16/9 across.
    EXPECT_TRUE(mathtest::Near(cam->ScreenToWorldPoint({1280, 720, 0}), Vector3(16.0f / 9, 1, 0), 1e-4f));
    EXPECT_TRUE(mathtest::Near(cam->WorldToViewportPoint({0, -1, 3}), Vector3(0.5f, 0, 3), 1e-5f));
    cam->rect = {0.5f, 0, 0.5f, 1};  // the right half of the screen
    EXPECT_EQ(cam->pixelWidth(), 640);
    // Screen points count from the left edge of the whole screen: the view starts at 640 and is
    // 640 wide, so its middle is 640 + 320 = 960.
    EXPECT_TRUE(mathtest::Near(cam->WorldToScreenPoint({0, 0, 0}), Vector3(960, 360, 0), 1e-3f));

    auto* early = GameObject::Create("Early")->AddComponent<Camera>();
    // The lower depth puts this camera first although it was created second.
    early->depth = -1;
    auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], early);
}

TEST_F(RenderTest, DrawablesAreListedWhileEnabledAndActive) {
    // The argument's type picks the list, so a Light* reads DrawList<Light>. Counting instead of
    // searching makes a drawable listed twice fail with 2.
    auto listed = [](auto* d) {
        const auto& all = DrawList<std::remove_pointer_t<decltype(d)>>::members();
        return std::count(all.begin(), all.end(), d);
    };
    GameObject* car = GameObject::Create("Car");
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetParent(car->transform());
    auto* mesh = body->AddComponent<MeshRenderer>();
    auto* lamp = body->AddComponent<Light>();
    auto* dust = car->AddComponent<ParticleSystem>();
    EXPECT_EQ(listed(mesh), 1);
    EXPECT_EQ(listed(lamp), 1);
    EXPECT_EQ(listed(dust), 1);

    mesh->SetEnabled(false);
    EXPECT_EQ(listed(mesh), 0);
    EXPECT_EQ(listed(lamp), 1);
    mesh->SetEnabled(true);
    car->SetActive(false);  // the whole tree goes off
    EXPECT_EQ(listed(mesh) + listed(lamp) + listed(dust), 0);
    car->SetActive(true);
    EXPECT_EQ(listed(mesh) + listed(lamp) + listed(dust), 3);

    // The order they came on in; one leaving keeps the others' order.
    auto* second = GameObject::Create("Second")->AddComponent<MeshRenderer>();
    auto* third = GameObject::Create("Third")->AddComponent<MeshRenderer>();
    // Going off and on gives up the place in the list: mesh, second, third becomes mesh, third,
    // second. The mesh leads because the car came back on before the other two were made.
    second->SetEnabled(false);
    second->SetEnabled(true);
    std::vector<MeshRenderer*> meshes = DrawList<MeshRenderer>::members();
    EXPECT_EQ(meshes, (std::vector<MeshRenderer*>{mesh, third, second}));

    Destroy(car);
    // The body goes with its parent, so its mesh and lamp leave their lists too, while the two
    // separate objects keep their order.
    Frames(1);
    EXPECT_EQ(DrawList<MeshRenderer>::members(), (std::vector<MeshRenderer*>{third, second}));
    EXPECT_TRUE(DrawList<Light>::members().empty());
}

TEST_F(RenderTest, RenderersShareMaterialsUntilTheyAskForTheirOwn) {
    auto body = std::make_shared<Material>("Car/Body");
    body->SetFloat("_DirtIntensity", 0);
    body->SetColor("_DirtColor", Color::white());
    auto* a = GameObject::Create("a")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("b")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(body);
    b->SetSharedMaterial(body);

    body->SetFloat("_MudIntensity", 0.5f);  // the shared one reaches both
    EXPECT_EQ(b->sharedMaterial()->GetFloat("_MudIntensity"), 0.5f);

    // The first material() call gives this renderer a copy of the shared material and keeps it.
    // From here on, changes through own no longer reach body or b.
    MaterialPtr own = a->material();
    EXPECT_NE(own, body);
    EXPECT_EQ(a->material(), own);  // made once
    own->SetFloat("_DirtIntensity", 0.8f);
    EXPECT_EQ(body->GetFloat("_DirtIntensity"), 0);
    EXPECT_EQ(b->sharedMaterial()->GetFloat("_DirtIntensity"), 0);
    EXPECT_EQ(own->GetColor("_DirtColor"), Color::white());  // the copy starts with every property
    // A property that was never set reads as 0, so only HasProperty tells it from a stored zero.
    EXPECT_FALSE(own->HasProperty("_Metallic"));
    EXPECT_EQ(own->GetFloat("_Metallic"), 0);

    auto decal = std::make_shared<Texture2D>(4, 4);
    own->SetTexture("_2Decal", decal);
    EXPECT_EQ(own->GetTexture("_2Decal"), decal);
    a->shadowCastingMode = ShadowCastingMode::Off;
    a->lightProbeUsage = LightProbeUsage::Off;
    EXPECT_FALSE(b->shadowCastingMode == ShadowCastingMode::Off);

    // The kind of drawing goes with the copy, and changing it is a change the renderer sees.
    auto glass = std::make_shared<Material>("Glass", MaterialKind::Transparent);
    b->SetSharedMaterial(glass);
    MaterialPtr ownGlass = b->material();
    EXPECT_EQ(ownGlass->kind(), MaterialKind::Transparent);
    std::uint64_t before = ownGlass->version();
    ownGlass->SetKind(MaterialKind::Cutout);
    EXPECT_GT(ownGlass->version(), before);
    EXPECT_EQ(glass->kind(), MaterialKind::Transparent);
}

TEST_F(RenderTest, MeshesCheckTheirTrianglesAndKeepBounds) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {1, 2, 3}});
    EXPECT_TRUE(mathtest::Near(mesh->bounds().max(), Vector3(1, 2, 3)));
    mesh->SetTriangles({0, 2, 1, 2, 3, 1});
    // Four vertices allow indices 0 to 3, so 4 is refused, and so are two indices, which make no
    // whole triangle.
    EXPECT_THROW(mesh->SetTriangles({0, 1, 4}), std::invalid_argument);
    EXPECT_THROW(mesh->SetTriangles({0, 1}), std::invalid_argument);
    EXPECT_EQ(mesh->triangles().size(), 6u);  // unchanged
    mesh->RecalculateNormals();
    // Vertex 0 belongs to the first triangle alone. Its winding 0, 2, 1 gives the edges (0, 2, 0)
    // and (1, 0, 0), whose cross product (0, 0, -2) normalises to (0, 0, -1).
    EXPECT_TRUE(mathtest::Near(mesh->normals()[0], Vector3(0, 0, -1)));
    std::uint64_t v = mesh->version();
    mesh->SetColors(std::vector<Color32>(4, Color32(0, 0, 0, 255)));
    EXPECT_GT(mesh->version(), v);

    GameObject* g = GameObject::Create("Marks");
    g->transform()->SetPosition({10, 0, 0});
    auto* filter = g->AddComponent<MeshFilter>();
    filter->SetMesh(mesh);
    auto* renderer = g->AddComponent<MeshRenderer>();
    EXPECT_TRUE(mathtest::Near(renderer->bounds().min(), Vector3(10, 0, 0)));
    EXPECT_EQ(filter->mesh(), mesh);  // its own already

    auto* line = g->AddComponent<LineRenderer>();
    // The count must be set first, because SetPosition does not grow the line.
    line->SetPositionCount(2);
    line->SetPosition(0, {0, 1, 0});
    line->SetPosition(1, {0, 1, 10});
    line->SetPosition(5, {9, 9, 9});  // out of range: ignored
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 1, 10));
    EXPECT_EQ(line->positionCount(), 2);
}

TEST_F(RenderTest, ThrownParticlesArcUpAndComeDown) {
    GameObject* g = GameObject::Create("Clods");
    g->transform()->SetPosition({0, 1, 0});
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main().playOnAwake = false;
    ps->main().worldSpace = true;
    ps->main().startSpeed = 4;
    ps->main().startLifetime = 2;
    ps->main().upward = true;
    ps->main().gravityModifier = 1;
    Frames(1);
    ps->Emit(50);
    for (const Particle& p : ps->particles()) EXPECT_GE(p.velocity.y, 0);
    // Up at first, at most v²/2g above the start, then back below it before their time is up.
    float highest = 0;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        for (const Particle& p : ps->particles()) highest = std::max(highest, p.position.y);
    }
    EXPECT_GT(highest, 1.2f);
    // With v = 4 the rise is 16 / 19.62 = 0.82, so the limit is about 1.82 plus 0.05 of slack.
    EXPECT_LE(highest, 1 + 16 / (2 * 9.81f) + 0.05f);
    // A particle thrown straight up is back at its start after 2 * 4 / 9.81 = 0.82 s, so 1.2 s
    // more puts it below. The count is asserted first because the loop would pass on an empty
    // list.
    Seconds(1.2);
    ASSERT_EQ(ps->particleCount(), 50);
    for (const Particle& p : ps->particles()) {
        EXPECT_LT(p.position.y, 1);
        EXPECT_LT(p.velocity.y, 0);
    }
}

TEST_F(RenderTest, ParticleSystemsEmitPlayAndClearWithTheirChildren) {
    GameObject* g = GameObject::Create("Splash");
    auto* ps = g->AddComponent<ParticleSystem>();
    ps->main().playOnAwake = false;
    ps->main().startLifetime = 0.5f;
    ps->main().startSize = 2;
    GameObject* c = GameObject::Create("Drops");
    c->transform()->SetParent(g->transform());
    auto* child = c->AddComponent<ParticleSystem>();
    child->main().playOnAwake = false;
    Frames(1);
    EXPECT_TRUE(ps->isStopped());

    ps->Emit(15);  // works without playing
    EXPECT_EQ(ps->particleCount(), 15);
    EXPECT_EQ(ps->particles()[0].size, 2);
    Seconds(0.6);
    EXPECT_EQ(ps->particleCount(), 0);  // lived out

    ps->emission().rateOverTime = 100;
    ps->Play();
    EXPECT_TRUE(child->isPlaying());
    Seconds(0.25);
    // 100 a second for 0.25 s makes 25, with 2 either way for where the frames fall. The 0.5 s
    // lifetime means none of them has died yet.
    EXPECT_NEAR(ps->particleCount(), 25, 2);
    ps->main().startSize = 0;  // new particles shrink, the old keep their size
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(child->particleCount(), 0);
    // Play and Clear above took the child along; passing false stops this system alone.
    ps->Stop(false);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_TRUE(child->isPlaying());
}

TEST(QualitySettings, ShadowAndFrameSettingsAreKept) {
    QualitySettings::Reset();
    QualitySettings::SetShadows(ShadowQuality::HardOnly);
    QualitySettings::SetShadowDistance(20);
    QualitySettings::SetVSyncCount(2);
    EXPECT_EQ(QualitySettings::shadows(), ShadowQuality::HardOnly);
    EXPECT_EQ(QualitySettings::shadowDistance(), 20);
    EXPECT_EQ(QualitySettings::vSyncCount(), 2);
    // A count above the range is clamped to 4, not refused.
    QualitySettings::SetVSyncCount(9);
    EXPECT_EQ(QualitySettings::vSyncCount(), 4);
    QualitySettings::Reset();
    EXPECT_EQ(QualitySettings::vSyncCount(), 1);
}
