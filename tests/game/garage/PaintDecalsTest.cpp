// The paint page, the decal editor and the projector stamp in the garage scene as the game builds it,
// on the Lada's own body.
#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <fstream>
#include <iterator>

#include "content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/core/Templates.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/paint/PaintableTexture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/Widgets.h"
#include "game/data/DB.h"
#include "game/flow/SCENES.h"
#include "game/flow/SceneCarLoader.h"
#include "game/garage/CarDecals.h"
#include "game/garage/CarDecalsV2.h"
#include "game/garage/CarPaint.h"
#include "game/garage/ToogleGroupButton.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace painttest {
namespace {

using namespace engine;

TEST(ShadeSliderTest, RunsFromWhiteThroughTheHueToBlackAndPlacesStoredColours) {
    // Over the first half the saturation rises as twice the shade at full value. Over the second
    // the saturation stays 1 and the value falls as 2 - 2 * shade, so 0.75 gives 0.5.
    struct Case {
        float shade, s, v;
    } cases[] = {{0, 0, 1}, {0.25f, 0.5f, 1}, {0.5f, 1, 1}, {0.75f, 1, 0.5f}, {1, 1, 0}};
    for (const Case& c : cases) {
        float s = -1, v = -1;
        CarPaintPanel::ShadeToSaturationValue(c.shade, s, v);
        EXPECT_FLOAT_EQ(s, c.s) << c.shade;
        EXPECT_FLOAT_EQ(v, c.v) << c.shade;
    }
    // The way back: at full value the slider is half the saturation, 0.4 to 0.2. Below full value
    // it is 1 - v / 2, so 0.6 gives 0.7 whatever the saturation is, as the two rows with 0.3 and 1
    // show.
    struct Back {
        float s, v, slider;
    } backs[] = {{1, 1, 0.5f}, {0.4f, 1, 0.2f}, {0.3f, 0.6f, 0.7f}, {1, 0.6f, 0.7f}, {0, 1, 0}};
    for (const Back& b : backs) EXPECT_FLOAT_EQ(CarPaintPanel::GetSliderValue(b.s, b.v), b.slider) << b.s << "," << b.v;
}

// Runs the whole garage scene on the game's content and works it as a player does: tests tap
// widgets by their path and then read the outcome from the car's material, its paint layers or the
// projector. The ray helpers tell where a decal should land, and the texel helpers tell where
// paint really lies. Preferences, saved decals and exported pictures share one temporary
// directory, so nothing passes from one test to the next.
class PaintGarageTest : public testsupport::EngineTest {
  protected:
    PaintGarageTest() {
        // The data path and the preferences have to be set before the scene loads, because the car
        // reads its stored look while it is being built.
        Application::SetPersistentDataPath(dir.Path().string());
        PlayerPrefs::Open(dir.File("prefs.sqlite"));
        content::RegisterContent();
        e.LoadSceneAsync(SCENES::MAIN, true);
        // The car arrives some time after the load is asked for, so the wait tests for a null car
        // before it asks whether the car is active.
        EXPECT_TRUE(e.RunUntil([] { return Car() && Car()->activeInHierarchy(); }, 4));
        Seconds(2.5);  // the home page is shown
    }
    ~PaintGarageTest() override { PlayerPrefs::Close(); }
    static GameObject* Car() { return SceneCarLoader::Instance ? SceneCarLoader::Instance->LOADED_CAR.get() : nullptr; }
    // A function that returns a value cannot use ASSERT, so a missing path is reported here and
    // null goes back to the caller.
    GameObject* At(const std::string& path) {
        GameObject* g = e.FindByPath("UI Root/" + path);
        EXPECT_TRUE(g) << path;
        return g;
    }
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
    void Tap(const std::string& path) {
        GameObject* g = At(path);
        ASSERT_TRUE(g && UICamera::Tap(g)) << path;
    }
    MaterialList* List() { return Car()->GetComponent<MaterialList>(); }
    PaintableTexture* Paintable() { return Car()->GetComponentInChildren<PaintableTexture>(true); }
    UISlider* Slider(const std::string& row) { return At("PaintPage/" + row + "/Slider/Background")->GetComponent<UISlider>(); }
    // Reads the hue from the body material, which is what the player sees, and not from the slider
    // or the store.
    float Hue() {
        float h, s, v;
        Color::RGBToHSV(List()->BodyMat->GetColor("_1DecalColor"), h, s, v);
        return h;
    }
    // Where the decal camera's centre ray meets the body's shot surface (false: it misses), and the same
    // for the ray mirrored across the car.
    bool CentreHit(RaycastHit& hit, bool mirrored = false) {
        Camera* cam = PaintV2Control::PAINT->ShootCamera.get();
        Ray r = cam->ScreenPointToRay({float(cam->pixelWidth()) / 2, float(cam->pixelHeight()) / 2, 0});
        if (mirrored) {
            // The ray goes into the car's space, where changing the sign of x mirrors it across
            // the middle, and then back to the world. An origin of (-2, 1, 0) heading along (1, 0,
            // 0) becomes (2, 1, 0) heading along (-1, 0, 0). Both origin and direction must
            // change, or the ray would point away from the car.
            Transform* t = Car()->transform();
            Vector3 o = t->InverseTransformPoint(r.origin), d = t->InverseTransformDirection(r.direction);
            r = Ray(t->TransformPoint({-o.x, o.y, o.z}), t->TransformDirection({-d.x, d.y, d.z}));
        }
        // All hits are asked for, triggers included, since other colliders may lie on the ray;
        // only the surface that takes the shots counts.
        for (const RaycastHit& h : Physics::RaycastAll(r, 100, Physics::kAllLayers, QueryTriggerInteraction::Collide))
            if (h.collider && h.collider->gameObject()->name == "PaintSurface") {
                hit = h;
                return true;
            }
        return false;
    }
    static Color Texel(const PaintLayer& l, Vector2 uv) {
        // Texture coordinates run from 0 to 1, so u = 0.5 on a layer 1024 wide is column 512.
        return l.GetPixel(int(uv.x * float(l.width())), int(uv.y * float(l.height())));
    }
    // The painted texels' box, in texture coordinates.
    static bool PaintedBox(const PaintLayer& l, Vector2& lo, Vector2& hi, int& count) {
        // The box starts inside out, beyond the 0 to 1 range, so the first painted texel sets both
        // corners. With no paint it stays that way, and the false result tells the caller not to
        // use it.
        lo = {2, 2};
        hi = {-1, -1};
        count = 0;
        for (int y = 0; y < l.height(); ++y)
            for (int x = 0; x < l.width(); ++x)
                if (l.GetPixel(x, y).a > 0) {
                    // The half moves from the texel's corner to its centre.
                    Vector2 uv{(float(x) + 0.5f) / float(l.width()), (float(y) + 0.5f) / float(l.height())};
                    lo = Vector2::Min(lo, uv);
                    hi = Vector2::Max(hi, uv);
                    ++count;
                }
        return count > 0;
    }
    // Painted texels whose surface point (found through the body's texture layout) lies further than reach
    // from point; texels outside every triangle count as beyond.
    int PaintedBeyond(const PaintLayer& l, const Vector3& point, float reach) {
        return PaintedWhere(l, [&](const Vector3& q) { return Vector3::Distance(q, point) > reach; });
    }
    // Painted texels whose surface point is out of the frame's square of the given half size (x, y).
    int PaintedOutside(const PaintLayer& l, Transform* frame, float half) {
        return PaintedWhere(l, [&](const Vector3& q) {
            // In the frame's own space the square is a plain comparison on x and y, however the
            // frame is turned. Depth is left out, so paint at any distance along its z axis
            // passes.
            Vector3 p = frame->InverseTransformPoint(q);
            return std::fabs(p.x) > half || std::fabs(p.y) > half;
        });
    }
    // Counts the painted texels for which no surface point is acceptable. Each one is looked up in
    // every triangle of the texture layout; where a triangle covers it, the same weights applied
    // to the triangle's corners give the point on the body, and out judges that point in world
    // space.
    template <class Out>
    int PaintedWhere(const PaintLayer& l, Out out) {
        GameObject* body = List()->BODY.get();
        const Mesh& mesh = *body->GetComponent<MeshFilter>()->sharedMesh();
        const Matrix4x4 toWorld = body->transform()->localToWorldMatrix();
        const auto& tris = mesh.triangles();
        int beyond = 0;
        for (int y = 0; y < l.height(); ++y)
            for (int x = 0; x < l.width(); ++x) {
                if (l.GetPixel(x, y).a <= 0) continue;
                const Vector2 p{(float(x) + 0.5f) / float(l.width()), (float(y) + 0.5f) / float(l.height())};
                bool inside = false;
                for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
                    const Vector2 a = mesh.uv()[std::size_t(tris[t])], b = mesh.uv()[std::size_t(tris[t + 1])],
                                  c = mesh.uv()[std::size_t(tris[t + 2])];
                    // Twice the triangle's signed area in the texture. A triangle with next to no
                    // area there cannot hold a texel, and dividing by it would spoil the weights.
                    float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
                    if (std::fabs(d) < 1e-12f) continue;
                    // The weights say how much of each corner makes up the texel: at corner a they
                    // are 1, 0 and 0. All three are positive inside the triangle, and one turns
                    // negative once the texel crosses the opposite edge.
                    float wa = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / d;
                    float wb = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / d;
                    float wc = 1 - wa - wb;
                    // A texel on a triangle's rim is painted too.
                    if (wa < -0.3f || wb < -0.3f || wc < -0.3f) continue;
                    // With the slack, a weight may be slightly negative, which puts the point a
                    // little beyond the triangle's edge in its own plane.
                    Vector3 q = mesh.vertices()[std::size_t(tris[t])] * wa + mesh.vertices()[std::size_t(tris[t + 1])] * wb +
                                mesh.vertices()[std::size_t(tris[t + 2])] * wc;
                    // One acceptable point is enough, because several triangles can cover the same
                    // texel, neighbours along a shared rim for instance.
                    inside = inside || !out(toWorld.MultiplyPoint3x4(q));
                }
                // A texel that no triangle covers never sets inside, so it is counted as well.
                beyond += !inside;
            }
        return beyond;
    }
    testsupport::TempDir dir;
};

TEST_F(PaintGarageTest, AColourChosenOnThePageIsDrawnCancelledOrStoredForTheCar) {
    // Kept from before the page opens, as this is the colour Cancel has to bring back.
    const float before = Hue();
    Tap("RightBar/PaintButtons/Paint");
    ASSERT_TRUE(At("PaintPage")->activeSelf());
    Slider("Hue")->SetValue(0.6f);
    Slider("Shade")->SetValue(0.5f);
    EXPECT_NEAR(Hue(), 0.6f, 0.01f);
    Tap("PaintPage/Cancel");
    EXPECT_NEAR(Hue(), before, 0.01f);
    EXPECT_FALSE(At("PaintPage")->activeSelf());
    // The sliders recolour the car at once, but the store must stay untouched until Save.
    EXPECT_FALSE(PlayerPrefs::HasKey("BODYCOLORKY" + SceneCarLoader::GetCarKey()));

    Seconds(1);
    Tap("RightBar/PaintButtons/Paint");
    Slider("Hue")->SetValue(0.6f);
    Slider("Shade")->SetValue(0.75f);
    Slider("Metallic")->SetValue(0.9f);
    Tap("PaintPage/Save");
    Data::CarColor stored = DB::Read_CarColor(SceneCarLoader::GetCarKey(), Material());
    EXPECT_NEAR(stored.HValue, 0.6f, 1e-4f);
    // A shade of 0.75 lies in the darkening half: the saturation is 1 and the value is 2 - 2 *
    // 0.75 = 0.5.
    EXPECT_NEAR(stored.VValue, 0.5f, 1e-4f);
    EXPECT_NEAR(List()->BodyMat->GetFloat("_Metallic"), 0.9f, 1e-4f);
    // Opened again, the sliders stand where they were saved.
    Seconds(1);
    Tap("RightBar/PaintButtons/Paint");
    // The page gets its sliders from the stored hue, saturation and value, so this also checks
    // that the shade survives the trip there and back.
    EXPECT_NEAR(Slider("Hue")->value(), 0.6f, 1e-4f);
    EXPECT_NEAR(Slider("Shade")->value(), 0.75f, 1e-4f);
    EXPECT_NEAR(Slider("Metallic")->value(), 0.9f, 1e-4f);
}

TEST_F(PaintGarageTest, AShotLandsAtTheHitsTextureCoordinatesAndTheMirrorPutsItsCopyOnTheOtherSide) {
    Tap("RightBar/PaintButtons/Decals");
    Frames(2);
    RaycastHit hit;
    // The hit is taken before the shot, so the expected place does not depend on anything the shot
    // does.
    ASSERT_TRUE(CentreHit(hit)) << "the decal camera looks at the door";
    EXPECT_LT(Car()->transform()->InverseTransformPoint(hit.point).x, 0) << "the driver's side";
    Tap("DecalPage/Shoot");
    Frames(2);
    auto layer = Paintable()->CurrentLayer();
    ASSERT_TRUE(layer);
    Vector2 lo, hi;
    int count = 0;
    ASSERT_TRUE(PaintedBox(*layer, lo, hi, count));
    EXPECT_GT(Texel(*layer, hit.textureCoord).a, 0.5f);
    // Nowhere else: every painted texel's place on the body is within the decal's reach of the hit
    // (half its diagonal, 0.4 m across, and a texel's worth of slack).
    EXPECT_EQ(PaintedBeyond(*layer, hit.point, 0.4f * 0.71f + 0.03f), 0);

    // With the mirror on, a shot paints the same place again and its copy across the car.
    RaycastHit other;
    ASSERT_TRUE(CentreHit(other, true));
    // The far side is still bare after the plain shot, so paint found there later can only come
    // from the mirrored one.
    EXPECT_EQ(Texel(*layer, other.textureCoord).a, 0);
    Tap("DecalPage/Mirror");
    Tap("DecalPage/Shoot");
    Frames(2);
    EXPECT_GT(Texel(*layer, other.textureCoord).a, 0.5f);
    int after = 0;
    PaintedBox(*layer, lo, hi, after);
    // The second shot covers its first place again and adds only the copy, so the count about
    // doubles. For 1,000 texels the test takes 1,750 to 2,250, as the two sides need not cover
    // exactly the same number.
    EXPECT_NEAR(double(after), 2.0 * count, 0.25 * count);

    // Clear takes every decal away.
    Tap("DecalPage/Clear");
    // The layer pointer dates from the first shot, so Clear has to empty that same layer and not
    // just put another in its place.
    EXPECT_FALSE(PaintedBox(*layer, lo, hi, count));
}

TEST_F(PaintGarageTest, ShotDecalsAreKeptAndTheNextCarOfTheNameShowsThem) {
    Tap("RightBar/PaintButtons/Decals");
    Frames(2);
    Tap("DecalPage/Shoot");
    Frames(2);
    // Copied out before the second car exists, so the comparison is with the picture as it was
    // shot. No save button is pressed: the shot alone must leave the file behind.
    const auto kept = Paintable()->CurrentLayer()->ToTexture2D()->GetPixels32();
    ASSERT_TRUE(std::filesystem::exists(Paintable()->SavePath()));
    // The same car built again, as the next run or a map builds it.
    e.BeginConstruction();
    // The new car shares only its name with the first one, and that is how it finds the saved
    // picture. It stands 20 units away to keep clear of the car on show.
    GameObject* again = Instantiate(*Resources::Load("CARS/" + Car()->name), {20, 0, 0}, Quaternion::identity());
    e.EndConstruction();
    Frames(1);
    auto* p = again->GetComponentInChildren<PaintableTexture>(true);
    ASSERT_TRUE(p && p->CurrentLayer());
    EXPECT_EQ(p->CurrentLayer()->ToTexture2D()->GetPixels32(), kept);
}

TEST_F(PaintGarageTest, CategoriesChooseTheirFirstDecalOnceAndUntintableDecalsPaintInTheirOwnColours) {
    Tap("RightBar/PaintButtons/Decals");
    Frames(2);
    auto* connect = Car()->GetComponent<PaintV2DecalBodyConnect>();
    DecalPainter* painter = connect->Painter();
    // The swatch chosen tints the decal and the colour button.
    Tap("DecalPage/ColorButton");
    ASSERT_TRUE(At("DecalPage/ColorGrid")->activeSelf());
    Tap("DecalPage/ColorGrid/Colour3");
    Seconds(0.5);
    EXPECT_FALSE(At("DecalPage/ColorGrid")->activeSelf());
    EXPECT_TRUE(At("DecalPage/BasicGrid")->activeSelf());
    // The tint is checked on the painter, which is what a shot uses, and not only on the swatch.
    EXPECT_TRUE(Color::Approximately(painter->color, Color(Color32(200, 30, 30, 255)), 1e-3f));

    // A colour of the player's own joins the swatches.
    Tap("DecalPage/ColorButton");
    // Counted before the colour is added, because the new swatch takes the next number as its
    // name: after ten swatches it would be Colour11.
    const std::size_t swatches = At("DecalPage/ColorGrid")->transform()->childCount();
    At("DecalPage/CustomColor/Hue/Slider/Background")->GetComponent<UISlider>()->SetValue(0.33f);
    At("DecalPage/CustomColor/Shade/Slider/Background")->GetComponent<UISlider>()->SetValue(0.5f);
    // A shade of 0.5 is the pure hue, with saturation and value both 1.
    EXPECT_TRUE(Color::Approximately(At("DecalPage/CustomColor/View")->GetComponent<UIWidget>()->color,
                                     Color::HSVToRGB(0.33f, 1, 1), 1e-3f));
    Tap("DecalPage/CustomColor/Add");
    ASSERT_EQ(At("DecalPage/ColorGrid")->transform()->childCount(), swatches + 1);
    auto* added = At("DecalPage/ColorGrid/Colour" + std::to_string(swatches + 1))->GetComponent<BrushColorItem>();
    EXPECT_TRUE(Color::Approximately(added->brushColor, Color::HSVToRGB(0.33f, 1, 1), 0.01f));
    // Goes back to the red swatch so that the checks below have a known tint.
    Tap("DecalPage/ColorGrid/Colour3");
    Seconds(0.5);

    // A second decal of the category, then the category again: nothing changes.
    GameObject* star = At("DecalPage/BasicGrid/Star");
    Tap("DecalPage/BasicGrid/Star");
    Seconds(0.5);
    EXPECT_EQ(painter->texture, star->GetComponent<BrushSprite>()->brushTexture);
    // The category is raised directly while it is already open. It must not fall back to its first
    // decal, or the player's choice of the star would be lost.
    ToogleGroupButton::ClickDecal.Raise(Vardo::DecalButtonType::BASIC);
    EXPECT_EQ(painter->texture, star->GetComponent<BrushSprite>()->brushTexture);
    EXPECT_TRUE(Color::Approximately(painter->color, Color(Color32(200, 30, 30, 255)), 1e-3f));

    // Badges are drawn in their own colours: the tint goes back to white and the colour button away.
    Tap("DecalPage/Categories/Badges");
    EXPECT_TRUE(At("DecalPage/BadgesGrid")->activeSelf());
    EXPECT_FALSE(At("DecalPage/BasicGrid")->activeSelf());
    EXPECT_FALSE(At("DecalPage/ColorButton")->activeSelf());
    // Nobody tapped a badge: opening the category for the first time picks its first decal.
    EXPECT_EQ(painter->texture, At("DecalPage/BadgesGrid/Mud splat")->GetComponent<BrushSprite>()->brushTexture);
    EXPECT_TRUE(Color::Approximately(painter->color, Color::white()));
    // Letters take the colour button's colour again.
    Tap("DecalPage/Categories/Letters");
    EXPECT_TRUE(At("DecalPage/ColorButton")->activeSelf());
    // White was only the painter's tint while badges were open. The red chosen earlier was kept
    // and comes back without another tap.
    EXPECT_TRUE(Color::Approximately(painter->color, Color(Color32(200, 30, 30, 255)), 1e-3f));
}

TEST_F(PaintGarageTest, TheProjectorStampsTheDecalLayerOnceOrOnBothSidesAndExportsIt) {
    Tap("RightBar/PaintButtons/Decals");
    Frames(2);
    CarDecalsV2* stamp = CarDecalsV2::Instance.get();
    ASSERT_TRUE(stamp);
    // The projector has to aim at the body of the car now loaded, or its stamps would go to
    // another mesh.
    EXPECT_EQ(stamp->PaintTarget.get(), List()->BODY.get());
    Tap("DecalPage/BasicGrid/Circle");
    Seconds(0.5);
    EXPECT_EQ(stamp->Paint(), 1);
    // The stamp paints a layer of its own in the material's second decal slot, apart from the one
    // the shots use. The cast gives null if the slot holds an ordinary texture.
    auto layer = std::dynamic_pointer_cast<PaintLayer>(List()->BodyMat->GetTexture("_2Decal"));
    ASSERT_TRUE(layer);
    Vector2 lo, hi;
    int one = 0;
    ASSERT_TRUE(PaintedBox(*layer, lo, hi, one));
    // Only what the projector's square covers, a texel's worth of slack round it.
    EXPECT_EQ(PaintedOutside(*layer, stamp->ProjectorObj->transform(), stamp->prj->orthographicSize + 0.02f), 0);

    // Flipped, the main projector shows the decal back to front and the mirror one the decal itself.
    const auto plain = stamp->ProjectorMaterial->mainTexture();
    Tap("DecalPage/Flip");
    EXPECT_TRUE(stamp->isMirror);
    auto flipped = std::dynamic_pointer_cast<Texture2D>(stamp->ProjectorMaterial->mainTexture());
    ASSERT_TRUE(flipped);
    // The flipped picture is a separate texture, so it is compared pixel by pixel. The mirror
    // projector must hold the original object itself, so there the pointers are compared.
    EXPECT_EQ(flipped->GetPixels32(), MirrorPicture(*std::dynamic_pointer_cast<Texture2D>(plain))->GetPixels32());
    EXPECT_EQ(stamp->MirrorProjectorMaterial->mainTexture(), plain);
    Tap("DecalPage/Flip");
    EXPECT_EQ(stamp->ProjectorMaterial->mainTexture(), plain);

    // Both sides: one press, two stamps.
    Tap("DecalPage/MirrorDesign");
    EXPECT_TRUE(stamp->isMirrorDesign);
    Frames(1);  // the mirror projector follows the main one
    // The layer's version must grow when it is painted, which shows the press did something before
    // any texels are counted.
    const std::uint64_t version = layer->version();
    Tap("DecalPage/Stamp");
    EXPECT_GT(layer->version(), version);
    int two = 0;
    PaintedBox(*layer, lo, hi, two);
    // The first stamp's place was painted already, so the growth must come from the far side. With
    // 1,000 texels before, more than 1,500 are needed now.
    EXPECT_GT(two, one * 3 / 2);
    RaycastHit mirrored;
    ASSERT_TRUE(CentreHit(mirrored, true));
    EXPECT_GT(Texel(*layer, mirrored.textureCoord).a, 0.3f) << "the second stamp is on the other side";

    // The export is a picture of the layer, named after the car.
    ASSERT_TRUE(stamp->SaveExitTexture());
    // The file is looked for in the temporary directory, because the fixture made that the
    // persistent data path.
    std::ifstream in(dir.File(Car()->name + ".png"), std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The starting size does not matter, as LoadImage takes the picture's own size.
    Texture2D decoded(1, 1);
    ASSERT_TRUE(decoded.LoadImage(bytes));
    ASSERT_EQ(decoded.width(), 1024);
    EXPECT_EQ(decoded.GetPixels32(), layer->ToTexture2D()->GetPixels32());

    // A new layer: nothing painted any more.
    stamp->NewPaint();
    // Read from the material again, since NewPaint may put a different layer there and the old
    // pointer would still show the old stamps.
    auto fresh = std::dynamic_pointer_cast<PaintLayer>(List()->BodyMat->GetTexture("_2Decal"));
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(PaintedBox(*fresh, lo, hi, two));
}

TEST_F(PaintGarageTest, TheProjectorsSizeStopsAtTwoEitherWayAndItsHandleScalesWithTheDrag) {
    Tap("RightBar/PaintButtons/Decals");
    Frames(2);
    CarDecalsV2* stamp = CarDecalsV2::Instance.get();
    stamp->SetSize(10);
    EXPECT_FLOAT_EQ(stamp->prj->orthographicSize, 2);
    // The size may go below zero, and the limit is the same on that side.
    stamp->SetSize(-10);
    EXPECT_FLOAT_EQ(stamp->prj->orthographicSize, -2);
    // A known size makes the drag sums below exact.
    stamp->prj->orthographicSize = 0.3f;
    auto* handle = At("DecalPage/Resize")->GetComponent<ResizeCursor>();
    handle->OnDragStart();
    EXPECT_NEAR(At("DecalPage/Resize")->GetComponent<UIWidget>()->alpha(), 128 / 255.0f, 1e-3f);
    handle->OnDrag({0, 100});
    // 100 px take off 0.05, so 0.3 becomes 0.25.
    EXPECT_NEAR(stamp->prj->orthographicSize, 0.25f, 1e-5f);
    handle->OnDrag({0, 0});  // still 100 px from where the drag began
    // This event moved nothing, yet another 0.05 goes. Each drag event shrinks the square by the
    // whole distance from where the drag began, not by its own movement, so a held finger keeps
    // resizing.
    EXPECT_NEAR(stamp->prj->orthographicSize, 0.2f, 1e-5f);
    handle->OnDragEnd();
    EXPECT_FLOAT_EQ(At("DecalPage/Resize")->GetComponent<UIWidget>()->alpha(), 1);

    // An untintable decal: white tint, no colour button, the preview see-through.
    Tap("DecalPage/Categories/Flags");
    // Opening the category selects its first flag for the projector without a tap on the flag
    // itself.
    EXPECT_EQ(stamp->ActivedBrush.get(), At("DecalPage/FlagsGrid/Germany")->GetComponent<BrushSprite>());
    EXPECT_FALSE(stamp->enColor);
    EXPECT_FALSE(At("DecalPage/ColorButton")->activeSelf());
    EXPECT_EQ(stamp->activeColor, Color32(255, 255, 255, 255));
    // Only the projector's preview is see-through; the active colour just checked stays fully
    // opaque.
    EXPECT_NEAR(stamp->ProjectorMaterial->GetColor("_Color").a, 184 / 255.0f, 1e-3f);
}

TEST_F(PaintGarageTest, TheDecalCameraTurnsOnlyForDragsOffTheWidgetsAndZoomsWithinItsBounds) {
    Tap("RightBar/PaintButtons/Decals");
    Frames(2);
    auto* cam = e.FindByPath("DecalCamera/Center")->GetComponent<PaintCamera>();
    ASSERT_TRUE(cam);
    const Quaternion start = cam->center->rotation();
    // A finger that goes down on the shoot button and slides off it.
    GameObject* shoot = At("DecalPage/Shoot");
    // Turns the button's place into screen pixels through the camera that draws its layer, so the
    // touch lands on it whatever the layout.
    Vector3 on = UICamera::FindCameraForLayer(shoot->layer)->WorldToScreenPoint(shoot->transform()->position());
    auto& input = InputSystem::Current();
    input.TouchBegin(7, {on.x, on.y});
    Frames(1);
    // The finger leaves the button, but what counts is where it went down: a drag begun on a
    // widget must not turn the camera even once it is over open screen.
    input.TouchMove(7, {on.x - 100, on.y});
    Frames(2);
    EXPECT_LT(Quaternion::Angle(start, cam->center->rotation()), 0.01f) << "a drag from a button";
    input.TouchEnd(7);
    Frames(1);
    // The same 100 px drag, this time begun on open screen, so the starting place is what makes
    // the difference.
    input.TouchBegin(8, {600, 300});
    Frames(1);
    input.TouchMove(8, {700, 300});
    Frames(2);
    input.TouchEnd(8);
    EXPECT_GT(Quaternion::Angle(start, cam->center->rotation()), 1.0f) << "a drag from the open screen";

    // Amounts this large pass either limit in one call. The camera's local z stays within
    // ZoomDistance of -5 on both sides: a ZoomDistance of 2 would give -7 and -3.
    cam->Zoom(1e6f, 1);
    EXPECT_FLOAT_EQ(cam->camera->transform()->localPosition().z, -cam->ZoomDistance - 5);
    cam->Zoom(-1e6f, 1);
    EXPECT_FLOAT_EQ(cam->camera->transform()->localPosition().z, cam->ZoomDistance - 5);
}

}  // namespace
}  // namespace painttest

