// The OpenGL backend on a real context (Mesa under a private Xvfb): scenes built in code, drawn, and
// their pixels read back.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/Application.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/InstancedMesh.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/GlTerrain.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"
#include "engine/window/Window.h"
#include "support/EngineFixture.h"
#include "support/VirtualDisplay.h"

using namespace engine;

namespace {

constexpr int kW = 320, kH = 180;

class GlRendererTest : public testsupport::EngineTest {
protected:
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    Camera* cam = nullptr;

    void SetUp() override {
        REQUIRE_VIRTUAL_DISPLAY();
        WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.hidden = true;
        o.vsync = false;
        window = std::make_unique<Window>(o);
        renderer = std::make_unique<GlRenderer>();
        Screen::SetSize(kW, kH);
        QualitySettings::Reset();
        RenderSettings::Reset();
        auto* g = GameObject::Create("Main Camera");
        g->tag = "MainCamera";
        g->transform()->SetPosition({0, 0, -5});
        cam = g->AddComponent<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color(0, 0, 1, 1);
        cam->cullingMask = ~(1 << LayerMask::NameToLayer("UI"));
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
        QualitySettings::Reset();
        RenderSettings::Reset();
    }

    std::shared_ptr<Texture2D> Draw(int w = kW, int h = kH) {
        Frames(1);
        renderer->DrawFrame(w, h);
        return renderer->ReadFrame();
    }
    // The pixel at a fraction of the picture (0, 0 bottom left).
    static Color32 At(const Texture2D& t, float fx, float fy) {
        return t.GetPixel32(std::min(t.width() - 1, int(fx * float(t.width()))), std::min(t.height() - 1, int(fy * float(t.height()))));
    }
    static bool Near(Color32 c, int r, int g, int b, int tol = 12) {
        return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
    }
    static std::string Str(Color32 c) {
        return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
    }
    static MaterialPtr Mat(const std::string& shader, MaterialKind kind, Color c) {
        auto m = std::make_shared<Material>(shader, kind);
        m->SetColor(c);
        return m;
    }
    GameObject* Box(Vector3 pos, Vector3 size, MaterialPtr mat, MeshPtr mesh = Mesh::Cube()) {
        auto* g = GameObject::Create("Box");
        g->transform()->SetPosition(pos);
        g->transform()->SetLocalScale(size);
        g->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
        g->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(mat));
        return g;
    }
    Light* Sun(Vector3 euler, LightShadows shadows = LightShadows::Hard) {
        auto* g = GameObject::Create("Sun");
        g->transform()->SetEulerAngles(euler);
        auto* l = g->AddComponent<Light>();
        l->shadows = shadows;
        return l;
    }
};

TEST_F(GlRendererTest, DrawsMeshesAndWidgetsWhereTheyAre) {
    Box({0, 0, 0}, {1, 1, 1}, Mat("Unlit/Color", MaterialKind::Unlit, Color::red()));
    auto* ui = CreateUIRoot();
    // A green block at the top-left corner of the 720-unit-high UI, and a white title.
    auto* corner = AddUIChild(ui, "Corner");
    corner->transform()->SetLocalPosition({-640, 360, 0});  // 320 x 180 shows 1280 x 720 virtual pixels
    auto* s = corner->AddComponent<UISprite>();
    s->pivot = UIPivot::TopLeft;
    s->SetDimensions(160, 160);
    s->color = Color::green();
    auto* title = AddUIChild(ui, "Title");
    title->transform()->SetLocalPosition({0, -250, 0});
    auto* label = title->AddComponent<UILabel>();
    label->SetText("RUTMARK");
    label->fontSize = 80;
    label->SetDimensions(800, 100);

    auto pic = Draw();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width(), kW);
    EXPECT_TRUE(Near(At(*pic, 0.5f, 0.5f), 255, 0, 0)) << Str(At(*pic, 0.5f, 0.5f));
    EXPECT_TRUE(Near(At(*pic, 0.95f, 0.5f), 0, 0, 255)) << Str(At(*pic, 0.95f, 0.5f));
    EXPECT_TRUE(Near(At(*pic, 0.3f, 0.95f), 0, 0, 255));
    EXPECT_TRUE(Near(At(*pic, 0.02f, 0.97f), 0, 255, 0)) << Str(At(*pic, 0.02f, 0.97f));
    // The title's letters: white and blended edges on the blue below the cube.
    int white = 0;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Color32 c = pic->GetPixel32(x, y);
            colours.insert(std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b);
            if (y < kH / 4 && c.r > 200 && c.g > 200 && c.b > 200) ++white;
        }
    EXPECT_GT(white, 100);
    EXPECT_GT(colours.size(), 20u);
    EXPECT_GE(renderer->stats().drawCalls, 3);
    EXPECT_EQ(renderer->stats().widgets, 2);
    EXPECT_EQ(renderer->stats().glyphs, 7);
}

TEST_F(GlRendererTest, WhatIsSwitchedOffIsNotDrawn) {
    auto* box = Box({0, 0, 0}, {1, 1, 1}, Mat("Unlit/Color", MaterialKind::Unlit, Color::red()));
    auto* renderer = box->GetComponent<MeshRenderer>();
    auto* ui = CreateUIRoot();
    auto* corner = AddUIChild(ui, "Corner");
    corner->transform()->SetLocalPosition({-640, 360, 0});
    auto* sprite = corner->AddComponent<UISprite>();
    sprite->pivot = UIPivot::TopLeft;
    sprite->SetDimensions(160, 160);
    sprite->color = Color::green();
    auto shows = [&] {
        auto pic = Draw();
        return std::pair<bool, bool>(Near(At(*pic, 0.5f, 0.5f), 255, 0, 0), Near(At(*pic, 0.02f, 0.97f), 0, 255, 0));
    };
    EXPECT_EQ(shows(), std::pair(true, true));
    renderer->SetEnabled(false);
    sprite->SetEnabled(false);
    EXPECT_EQ(shows(), std::pair(false, false));
    renderer->SetEnabled(true);
    sprite->SetEnabled(true);
    EXPECT_EQ(shows(), std::pair(true, true));
    box->SetActive(false);
    ui->SetActive(false);
    EXPECT_EQ(shows(), std::pair(false, false));
    box->SetActive(true);
    ui->SetActive(true);
    EXPECT_EQ(shows(), std::pair(true, true));
    Destroy(box);
    Destroy(corner);
    EXPECT_EQ(shows(), std::pair(false, false));
}

TEST_F(GlRendererTest, ShadowsFollowTheQualitySettings) {
    cam->transform()->SetPosition({0, 10, 0});
    cam->transform()->SetEulerAngles({90, 0, 0});  // straight down, +z up the picture
    Box({0, -0.5f, 0}, {20, 1, 20}, Mat("Standard", MaterialKind::Opaque, Color::white()));
    Box({0, 2, 0}, {1, 1, 1}, Mat("Standard", MaterialKind::Opaque, Color::white()));
    Sun({60, 0, 0});  // down and towards +z: the shadow falls up the picture from the box
    auto shadowAt = [&](ShadowQuality q) {
        QualitySettings::SetShadows(q);
        auto pic = Draw();
        Vector3 inShadow = cam->WorldToViewportPoint({0, 0, 1.2f});
        Vector3 inSun = cam->WorldToViewportPoint({0, 0, -2.5f});
        int a = At(*pic, inShadow.x, inShadow.y).g, b = At(*pic, inSun.x, inSun.y).g;
        return std::pair<int, int>(a, b);
    };
    auto [shaded, lit] = shadowAt(ShadowQuality::All);
    EXPECT_LT(shaded, lit - 40) << shaded << " vs " << lit;
    auto [off, litOff] = shadowAt(ShadowQuality::Disable);
    EXPECT_NEAR(off, litOff, 3);
    // No distance, no shadows.
    QualitySettings::SetShadowDistance(0);
    auto [none, litNone] = shadowAt(ShadowQuality::All);
    EXPECT_NEAR(none, litNone, 3);
}

TEST_F(GlRendererTest, TheGamesMaterialPropertiesShow) {
    auto decal = std::make_shared<Texture2D>(4, 4);
    decal->Fill(Color32(0, 0, 255, 255));
    decal->Apply();
    struct Case {
        const char* what;
        std::function<void(Material&)> set;
        int r, g, b;
    } cases[] = {
        {"plain", [](Material&) {}, 255, 255, 255},
        {"colour", [](Material& m) { m.SetColor(Color(1, 0.5f, 0)); }, 255, 128, 0},
        {"body paint", [](Material& m) { m.SetColor("_1DecalColor", Color(0, 1, 0)); }, 0, 255, 0},
        {"decal layer", [&](Material& m) { m.SetTexture("_2Decal", decal); }, 0, 0, 255},
        {"dirt", [](Material& m) {
             m.SetColor("_DirtColor", Color(0.4f, 0.3f, 0.2f));
             m.SetFloat("_DirtIntensity", 1);
         }, 102, 77, 51},
        {"mud", [](Material& m) {
             m.SetColor("_DirtColor", Color(0.2f, 0.15f, 0.1f));
             m.SetFloat("_MudIntensity", 1);
         }, 51, 38, 26},
    };
    auto mat = std::make_shared<Material>("Unlit/Texture", MaterialKind::Unlit);
    Box({0, 0, 0}, {2, 2, 2}, mat);
    for (const Case& c : cases) {
        auto m = std::make_shared<Material>("Unlit/Texture", MaterialKind::Unlit);
        c.set(*m);
        GameObject::Find("Box")->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
        auto pic = Draw();
        EXPECT_TRUE(Near(At(*pic, 0.5f, 0.5f), c.r, c.g, c.b)) << c.what << ": " << Str(At(*pic, 0.5f, 0.5f));
    }
}

TEST_F(GlRendererTest, TheMaterialKindAloneDecidesHowItDraws) {
    // A red, 30 % opaque square in front of a green wall; every material has the same shader name.
    Box({0, 0, 1}, {6, 6, 1}, Mat("Standard", MaterialKind::Unlit, Color::green()), Mesh::Quad());
    auto* square = Box({0, 0, 0}, {2, 2, 1}, Mat("Standard", MaterialKind::Opaque, Color::red()), Mesh::Quad());
    struct Case {
        MaterialKind kind;
        const char* what;
        std::function<bool(Color32)> looks;
    } cases[] = {
        {MaterialKind::Opaque, "hides the wall", [](Color32 c) { return c.g < 20; }},
        {MaterialKind::Unlit, "shows its colour as it is", [](Color32 c) { return Near(c, 255, 0, 0); }},
        {MaterialKind::Cutout, "has a hole where alpha is under the cut-off", [](Color32 c) { return Near(c, 0, 255, 0); }},
        {MaterialKind::Transparent, "lets the wall through", [](Color32 c) { return c.g > 150 && c.g < 200; }},
        {MaterialKind::Additive, "adds its light onto the wall", [](Color32 c) { return Near(c, 77, 255, 0); }},
    };
    for (const Case& c : cases) {
        auto m = Mat("Standard", c.kind, Color(1, 0, 0, 0.3f));
        square->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
        Color32 mid = At(*Draw(), 0.5f, 0.5f);
        EXPECT_TRUE(c.looks(mid)) << int(c.kind) << " " << c.what << ": " << Str(mid);
    }
}

TEST_F(GlRendererTest, MetalAndGlossChangeTheLitLook) {
    Sun({20, 0, 0}, LightShadows::None);  // from behind the camera
    auto* box = Box({0, 0, 0}, {2, 2, 2}, Mat("Standard", MaterialKind::Opaque, Color(0.8f, 0.2f, 0.2f)));
    auto look = [&](float metallic, float gloss) {
        auto m = Mat("Standard", MaterialKind::Opaque, Color(0.8f, 0.2f, 0.2f));
        m->SetFloat("_Metallic", metallic);
        m->SetFloat("_Glossiness", gloss);
        box->GetComponent<MeshRenderer>()->SetSharedMaterial(m);
        return At(*Draw(), 0.5f, 0.5f);
    };
    Color32 matte = look(0, 0), metal = look(1, 0), glossy = look(0, 1);
    EXPECT_LT(metal.r + metal.g + metal.b, matte.r + matte.g + matte.b - 60) << Str(matte) << Str(metal);
    EXPECT_NE(Str(glossy), Str(matte));
}

TEST_F(GlRendererTest, AnyFrameSizeKeepsTheView) {
    Box({0, 0, 0}, {1, 1, 1}, Mat("Unlit/Color", MaterialKind::Unlit, Color::red()));
    for (auto [w, h] : {std::pair{333, 197}, std::pair{64, 400}, std::pair{1, 1}}) {
        auto pic = Draw(w, h);
        ASSERT_EQ(pic->width(), w);
        ASSERT_EQ(pic->height(), h);
        EXPECT_TRUE(Near(At(*pic, 0.5f, 0.5f), 255, 0, 0)) << w << "x" << h;
    }
    // A camera drawing into part of the frame leaves the rest black.
    cam->rect = ViewportRect{0.5f, 0, 0.5f, 1};
    auto pic = Draw();
    EXPECT_TRUE(Near(At(*pic, 0.1f, 0.5f), 0, 0, 0));
    EXPECT_TRUE(Near(At(*pic, 0.9f, 0.9f), 0, 0, 255));
    EXPECT_TRUE(Near(At(*pic, 0.75f, 0.5f), 255, 0, 0));
}

TEST_F(GlRendererTest, ACameraDrawsIntoATextureOthersShow) {
    // A second camera looks at a green box far away and draws into a texture; the main camera shows
    // that texture on a quad.
    Box({100, 0, 0}, {1, 1, 1}, Mat("Unlit/Color", MaterialKind::Unlit, Color::green()));
    auto* g = GameObject::Create("Mirror Camera");
    g->transform()->SetPosition({100, 0, -2});
    auto* mirror = g->AddComponent<Camera>();
    mirror->clearFlags = CameraClearFlags::SolidColor;
    mirror->backgroundColor = Color::green();
    mirror->targetTexture = std::make_shared<RenderTexture>(64, 64);
    auto m = std::make_shared<Material>("Unlit/Texture", MaterialKind::Unlit);
    m->SetMainTexture(mirror->targetTexture);
    auto* screen = Box({0, 0, 0}, {2, 2, 1}, m, Mesh::Quad());
    (void)screen;
    auto pic = Draw();
    EXPECT_TRUE(Near(At(*pic, 0.5f, 0.5f), 0, 255, 0)) << Str(At(*pic, 0.5f, 0.5f));
}

TEST_F(GlRendererTest, ParticlesLinesAndChangedMeshes) {
    auto* smoke = GameObject::Create("Smoke");
    auto* ps = smoke->AddComponent<ParticleSystem>();
    ps->main().startSpeed = 0;
    ps->main().startSize = 1.5f;
    ps->main().startLifetime = 100;
    ps->main().startColor = Color(1, 1, 0, 1);
    ps->main().playOnAwake = false;
    ps->material = Mat("Particles/Standard Unlit", MaterialKind::Particle, Color::white());
    ps->Emit(20);

    auto* cable = GameObject::Create("Cable");
    auto* line = cable->AddComponent<LineRenderer>();
    line->SetPositions({{-3, -1, 0}, {3, -1, 0}});
    line->startWidth = line->endWidth = 0.3f;
    line->startColor = line->endColor = Color::magenta();
    line->SetSharedMaterial(Mat("Unlit/Color", MaterialKind::Unlit, Color::white()));

    auto mesh = std::make_shared<Mesh>(*Mesh::Quad());
    mesh->SetColors(std::vector<Color32>(4, Color32(255, 255, 255, 255)));
    Box({0, 1.2f, 0}, {1, 0.5f, 1}, Mat("Unlit/Color", MaterialKind::Unlit, Color::white()), mesh);

    auto pic = Draw();
    Color32 centre = At(*pic, 0.5f, 0.5f);
    EXPECT_GT(centre.r, 200);
    EXPECT_GT(centre.g, 200);
    EXPECT_LT(centre.b, 100) << Str(centre);  // the yellow puff over the blue
    Vector3 onLine = cam->WorldToViewportPoint({2, -1, 0});
    EXPECT_TRUE(Near(At(*pic, onLine.x, onLine.y), 255, 0, 255)) << Str(At(*pic, onLine.x, onLine.y));
    Vector3 onQuad = cam->WorldToViewportPoint({0, 1.2f, 0});
    EXPECT_TRUE(Near(At(*pic, onQuad.x, onQuad.y), 255, 255, 255));
    EXPECT_EQ(renderer->stats().particles, 20);

    // New vertex colours reach the screen.
    mesh->SetColors(std::vector<Color32>(4, Color32(0, 255, 255, 255)));
    pic = Draw();
    EXPECT_TRUE(Near(At(*pic, onQuad.x, onQuad.y), 0, 255, 255)) << Str(At(*pic, onQuad.x, onQuad.y));
}

TEST_F(GlRendererTest, SkidMarksDarkenTheGroundByTheirVertexAlpha) {
    Box({0, 0, 0}, {6, 6, 1}, Mat("Unlit/Color", MaterialKind::Unlit, Color::white()), Mesh::Quad());
    // A mark as the skid-mark generator lays it: vertex colours, half see-through, a little in front.
    auto mark = std::make_shared<Mesh>(*Mesh::Quad());
    mark->SetColors(std::vector<Color32>(4, Color32(0, 0, 0, 128)));
    Box({0, 0, -0.01f}, {1, 1, 1}, std::make_shared<Material>("Skidmarks", MaterialKind::Track), mark);
    auto pic = Draw();
    Color32 onMark = At(*pic, 0.5f, 0.5f), beside = At(*pic, 0.5f, 0.8f);
    EXPECT_TRUE(Near(onMark, 127, 127, 127, 6)) << Str(onMark);
    EXPECT_TRUE(Near(beside, 255, 255, 255)) << Str(beside);
}

TEST_F(GlRendererTest, AProjectorThrowsItsPictureOnWhatIsInFront) {
    Box({0, 0, 0}, {6, 6, 1}, Mat("Unlit/Color", MaterialKind::Unlit, Color::white()), Mesh::Quad());
    // A see-through red decal preview from straight in front, reaching a 1 x 1 square of the wall.
    auto* g = GameObject::Create("Projector");
    g->transform()->SetPosition({0, 0, -2});
    auto* p = g->AddComponent<Projector>();
    p->orthographic = true;
    p->orthographicSize = 0.5f;
    p->material = Mat("Projector/Light", MaterialKind::Unlit, Color(1, 0, 0, 184 / 255.0f));
    // Something see-through drawn after it still takes its own program.
    auto glass = Mat("Transparent/Diffuse", MaterialKind::Transparent, Color(0, 1, 0, 0.5f));
    Box({2, 2, -0.5f}, {0.5f, 0.5f, 0.5f}, glass);
    auto pic = Draw();
    Color32 inside = At(*pic, 0.5f, 0.5f);
    Vector3 edge = cam->WorldToViewportPoint({0.8f, 0, 0});
    EXPECT_TRUE(Near(inside, 255, 72, 72, 8)) << Str(inside);
    EXPECT_TRUE(Near(At(*pic, edge.x, edge.y), 255, 255, 255)) << Str(At(*pic, edge.x, edge.y));
    Vector3 onGlass = cam->WorldToViewportPoint({2, 2, -0.75f});
    Color32 g2 = At(*pic, onGlass.x, onGlass.y);
    EXPECT_GT(g2.g, g2.r) << Str(g2);
}

TEST_F(GlRendererTest, FlaresShineUnlessSomethingHidesTheLamp) {
    auto lamp = [&](Vector3 pos) {
        auto* g = GameObject::Create("Lamp");
        g->transform()->SetPosition(pos);
        auto* f = g->AddComponent<LensFlare>();
        f->color = Color(1, 1, 1);
        f->fadeSpeed = 0;  // at once
        return f;
    };
    lamp({-1.5f, 0, 0});
    lamp({1.5f, 0, 2});
    Box({1.5f, 0, 0}, {1, 1, 1}, Mat("Unlit/Color", MaterialKind::Unlit, Color::black()));  // in front of the second lamp
    Draw();
    auto pic = Draw();  // the occlusion answer arrives a frame later
    Vector3 free = cam->WorldToViewportPoint({-1.5f, 0, 0});
    Vector3 hidden = cam->WorldToViewportPoint({1.5f, 0, 2});
    Color32 a = At(*pic, free.x, free.y), b = At(*pic, hidden.x, hidden.y);
    EXPECT_GT(a.r, 200) << Str(a);
    EXPECT_LT(b.r, 40) << Str(b);
    EXPECT_EQ(renderer->stats().flares, 1);
}

TEST_F(GlRendererTest, TerrainLayersBlendByWeightAndRutsRebuildOnlyTheirChunks) {
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(129);  // 4 x 4 chunks of 32 cells
    data->SetSize({64, 10, 64});
    data->SetHeights(0, 0, Array2D<float>(129, 129, 0.5f));
    auto solid = [](Color32 c) {
        auto t = std::make_shared<Texture2D>(4, 4);
        t->Fill(c);
        return t;
    };
    TerrainLayer red, green;
    red.diffuseTexture = solid(Color32(230, 20, 20, 255));
    green.diffuseTexture = solid(Color32(20, 230, 20, 255));
    data->SetTerrainLayers({red, green});
    data->SetAlphamapResolution(16);
    // The left half red, the right half green.
    Array3D<float> w(16, 16, 2);
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) w(r, c, c < 8 ? 0 : 1) = 1;
    data->SetAlphamaps(0, 0, w);
    auto* g = GameObject::Create("Ground");
    g->transform()->SetPosition({-32, 0, -32});
    g->AddComponent<Terrain>()->SetTerrainData(data);
    cam->transform()->SetPosition({0, 60, 0});
    cam->transform()->SetEulerAngles({90, 0, 0});
    Sun({90, 0, 0}, LightShadows::None);

    auto pic = Draw();
    Color32 left = At(*pic, 0.4f, 0.5f), right = At(*pic, 0.6f, 0.5f);
    EXPECT_GT(left.r, left.g + 80) << Str(left);
    EXPECT_GT(right.g, right.r + 80) << Str(right);
    EXPECT_EQ(renderer->stats().terrainRebuilds, 16);
    EXPECT_GT(renderer->stats().terrainChunks, 0);
    Draw();
    EXPECT_EQ(renderer->stats().terrainRebuilds, 0);

    // A rut across a chunk corner rebuilds the four chunks that meet there, and only those.
    data->SetHeights(60, 60, Array2D<float>(6, 6, 0.0f));
    auto dug = Draw();
    EXPECT_EQ(renderer->stats().terrainRebuilds, 4);
    int changed = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) changed += !Near(dug->GetPixel32(x, y), pic->GetPixel32(x, y).r, pic->GetPixel32(x, y).g, pic->GetPixel32(x, y).b, 4);
    EXPECT_GT(changed, 10);

    // Painting mud over part of the red half shows at once.
    Array3D<float> patch(4, 4, 2);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) patch(r, c, 1) = 1;
    data->SetAlphamaps(2, 6, patch);
    Vector3 painted = cam->WorldToViewportPoint({-32 + 4 * 4 + 2, 5, -32 + 8 * 4});
    Color32 now = At(*Draw(), painted.x, painted.y);
    EXPECT_GT(now.g, now.r + 80) << Str(now);
}

TEST_F(GlRendererTest, WaterShowsItsRipplesAndTheGroundBelow) {
    cam->transform()->SetPosition({0, 6, -6});
    cam->transform()->LookAt(Vector3::zero());
    Sun({50, 20, 0}, LightShadows::None);
    Box({0, -1, 0}, {40, 0.2f, 40}, Mat("Unlit/Color", MaterialKind::Unlit, Color(1, 0.9f, 0.2f)));
    auto ripple = std::make_shared<UpdatableTexture>(64, 64);
    ripple->shader = std::make_shared<RippleUpdateShader>();
    ripple->updateMode = UpdateMode::OnDemand;
    ripple->Initialize();
    auto water = Mat("Water", MaterialKind::Water, Color(0.1f, 0.3f, 0.5f, 0.5f));
    water->SetTexture("_RippleTex", ripple);
    auto* surface = Box({0, 0, 0}, {40, 40, 1}, water, Mesh::Quad());
    surface->transform()->SetEulerAngles({90, 0, 0});

    auto calm = Draw();
    // See-through: the yellow floor tints the water.
    Color32 mid = At(*calm, 0.5f, 0.3f);
    EXPECT_GT(mid.r, 60) << Str(mid);
    // A body pushes into the water in the middle: the ripples show there.
    UpdateZone z;
    z.updateZoneCenter = {0.5f, 0.5f, 0};
    z.updateZoneSize = {0.2f, 0.2f, 0};
    z.passIndex = 3;
    z.needSwap = true;
    ripple->SetUpdateZones({z});
    ripple->Update(3);
    auto rippled = Draw();
    int changed = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            Color32 a = calm->GetPixel32(x, y), b = rippled->GetPixel32(x, y);
            changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 12;
        }
    EXPECT_GT(changed, 200);
}

// Fine ground (0.125 m samples, as the deformable map's) casts its shadow with a coarser mesh: fewer
// triangles, still the shadow of a mound, and a rut narrower than the coarse cells stays in the sun.
TEST_F(GlRendererTest, FineGroundCastsCoarseShadowsThatLeaveItsRutsInTheSun) {
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(129);
    data->SetSize({16, 10, 16});
    data->SetHeights(0, 0, Array2D<float>(129, 129, 0.5f));
    // A rut three samples wide along z, 0.3 m deep, between the coarse mesh's samples; a mound 3 m
    // across and 2 m high.
    data->SetHeights(41, 0, Array2D<float>(129, 3, 0.47f));
    data->SetHeights(72, 40, Array2D<float>(24, 24, 0.7f));
    auto* g = GameObject::Create("Ground");
    g->transform()->SetPosition({-8, -5, -8});
    g->AddComponent<Terrain>()->SetTerrainData(data);
    cam->transform()->SetPosition({0, 6, 0});
    cam->transform()->SetEulerAngles({90, 0, 0});  // straight down, +z up the picture
    Sun({45, 0, 0});  // down and towards +z: along the rut, so nothing real shades its floor
    auto green = [&](const Texture2D& pic, Vector3 world) {
        Vector3 p = cam->WorldToViewportPoint(world);
        return int(At(pic, p.x, p.y).g);
    };
    const Vector3 rutFloor{-8 + 42 * 0.125f, -0.3f, -1}, open{-2, 0, -1};
    const Vector3 behindMound{2.5f, 0, 0.4f}, besideMound{0, 0, -2};

    QualitySettings::SetShadows(ShadowQuality::Disable);
    auto plain = Draw();
    QualitySettings::SetShadows(ShadowQuality::All);
    auto shaded = Draw();
    const RenderStats& s = renderer->stats();
    EXPECT_GT(s.shadowTriangles, 0);
    EXPECT_LT(s.shadowTriangles * 4, s.triangles) << s.shadowTriangles << " shadow triangles, " << s.triangles << " drawn";
    EXPECT_NEAR(green(*shaded, rutFloor), green(*plain, rutFloor), 3);
    EXPECT_NEAR(green(*shaded, rutFloor), green(*shaded, open), 3);
    EXPECT_LT(green(*shaded, behindMound), green(*shaded, besideMound) - 30)
        << green(*shaded, behindMound) << " vs " << green(*shaded, besideMound);
}

TEST(TerrainLevels, DetailFallsWithDistanceAndChunksKeepAWorkableSize) {
    // One-metre samples: full detail near the camera, coarser further out, never past a whole chunk.
    EXPECT_EQ(GlTerrains::StepFor(0, 1), 1);
    EXPECT_EQ(GlTerrains::StepFor(60, 1), 1);
    EXPECT_EQ(GlTerrains::StepFor(70, 1), 2);
    EXPECT_EQ(GlTerrains::StepFor(300, 1), 8);
    EXPECT_EQ(GlTerrains::StepFor(1e6f, 1, 32), 32);
    // Finer samples (a deformable map) keep their detail near the wheels, and drop it sooner in steps.
    EXPECT_EQ(GlTerrains::StepFor(5, 0.125f, 64), 1);
    EXPECT_EQ(GlTerrains::StepFor(40, 0.125f, 64), 8);
    // Chunks of 32 one-metre cells; fine maps take more cells a chunk, so draws stay few.
    EXPECT_EQ(GlTerrains::ChunkCellsFor(256, 1), 32);
    EXPECT_EQ(GlTerrains::ChunkCellsFor(512, 0.125f), 64);
    EXPECT_EQ(GlTerrains::ChunkCellsFor(16, 1), 16);
}

TEST_F(GlRendererTest, AShaderThatDoesNotCompileIsAClearError) {
    try {
        GlProgram p("broken", glsl::kUiVertex, "#version 330 core\nvoid main() { nonsense; }\n");
        FAIL();
    } catch (const GlError& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("shader 'broken'"), std::string::npos) << what;
        EXPECT_NE(what.find("fragment stage"), std::string::npos) << what;
        EXPECT_NE(what.find("does not compile"), std::string::npos) << what;
    }
}

}  // namespace

namespace {

// Copies of a unit cube at the given points, in one instanced renderer that fades out from 20 to 30 m.
InstancedMeshRenderer* Copies(std::vector<Vector3> at, const Color& colour) {
    auto* g = GameObject::Create("Copies");
    auto* r = g->AddComponent<InstancedMeshRenderer>();
    r->mesh = Mesh::Cube();
    r->cellSize = 8;
    r->fadeStart = 20;
    r->fadeEnd = 30;
    auto m = std::make_shared<Material>("Standard");
    m->SetColor(colour);
    r->SetSharedMaterial(m);
    std::vector<MeshInstance> list;
    for (const Vector3& p : at) list.push_back({p, 1, 0});
    r->SetInstances(std::move(list));
    return r;
}

}  // namespace

// Instanced copies draw where they stand, a cell in one call; cells behind the camera or past the fade
// distance cost no call, and a copy inside the fade is drawn smaller.
TEST_F(GlRendererTest, InstancedCopiesDrawInCellsCulledByViewAndDistance) {
    auto reddish = [](Color32 c) { return c.r > c.g + 30 && c.r > c.b + 30; };
    const int bare = [&] {
        Draw();
        return renderer->stats().drawCalls;
    }();
    // Two copies in front (one cell), one behind the camera, one beyond the fade distance.
    auto* copies = Copies({{0, 0, 0}, {1.5f, 0, 0}, {0, 0, -20}, {0, 0, 60}}, Color::red());
    auto pic = Draw();
    EXPECT_TRUE(reddish(At(*pic, 0.5f, 0.5f))) << Str(At(*pic, 0.5f, 0.5f));
    EXPECT_EQ(renderer->stats().drawCalls - bare, 1);
    EXPECT_EQ(renderer->stats().triangles, 2 * 12);

    // Moved out to 25 m from the camera the copies are inside the fade: smaller than perspective makes
    // them, still drawn; at 45 m they are past it and cost no call.
    auto redPixels = [&](const Texture2D& p) {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += reddish(p.GetPixel32(x, y));
        return n;
    };
    const int nearRed = redPixels(*pic);
    copies->SetInstances({{{0, 0, 20}, 1, 0}});
    pic = Draw();
    EXPECT_EQ(renderer->stats().drawCalls - bare, 1);
    const int farRed = redPixels(*pic);
    EXPECT_GT(farRed, 0);
    // Perspective alone would leave a twenty-fifth of the near copy's area (both copies: a fiftieth).
    EXPECT_LT(farRed * 60, nearRed) << farRed << " against " << nearRed;
    copies->SetInstances({{{0, 0, 40}, 1, 0}});
    Draw();
    EXPECT_EQ(renderer->stats().drawCalls - bare, 0);

    // New instances rebuild the cells; switched off, none is drawn.
    copies->SetInstances({{{0, 2, 0}, 1, 45}});
    pic = Draw();
    // 2 m up at 5 m, with a vertical field of 60 degrees.
    const float up = 0.5f + 0.5f * 2 / (5 * std::tan(30 * Mathf::Deg2Rad));
    EXPECT_TRUE(reddish(At(*pic, 0.5f, up))) << Str(At(*pic, 0.5f, up));
    EXPECT_FALSE(reddish(At(*pic, 0.5f, 0.5f)));
    copies->SetEnabled(false);
    Draw();
    EXPECT_EQ(renderer->stats().drawCalls - bare, 0);
}
