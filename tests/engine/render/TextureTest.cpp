/*
 * Checks pixel storage on the CPU: PNG encoding and decoding, wrapping, copying from a render
 * target, and textures that a shader repaints zone by zone. For the last kind, a test sets the
 * zones and calls Update, which runs each zone's pass over the result of the zone before, so the
 * order of zones matters. OnDemand mode leaves the stepping to the test; the final test lets
 * engine frames drive it instead.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "support/EngineFixture.h"

using namespace engine;

TEST(Texture2D, PngRoundTripKeepsEveryPixelAndTheOrientation) {
    Texture2D t(3, 2);
    // The six pixels all differ, so a flipped row or swapped channel shows up. The white one with
    // alpha 0 checks that colour survives under full transparency.
    const Color32 px[6] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                           {10, 20, 30, 40}, {255, 255, 255, 0}, {1, 2, 3, 4}};
    for (int i = 0; i < 6; ++i) t.SetPixel(i % 3, i / 3, px[i]);
    std::vector<std::uint8_t> png = t.EncodeToPNG();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(png[2], 'N');
    EXPECT_EQ(png[3], 'G');

    // The size differs from the picture's on purpose: LoadImage has to resize the texture to 3 x
    // 2.
    Texture2D back(1, 1);
    ASSERT_TRUE(back.LoadImage(png));
    ASSERT_EQ(back.width(), 3);
    ASSERT_EQ(back.height(), 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back.GetPixel32(i % 3, i / 3), px[i]) << i;
}

TEST(Texture2D, BrokenPictureBytesChangeNothing) {
    Texture2D t(2, 2);
    t.Fill({9, 9, 9, 9});
    std::vector<std::uint8_t> png = t.EncodeToPNG();
    std::vector<std::uint8_t> cut(png.begin(), png.begin() + long(png.size() / 2));
    // Three ways to fail: no bytes, bytes that are no PNG, and a real PNG cut in half, which
    // starts correctly and breaks off later. One texture takes them all, so damage from any of
    // them would show.
    for (const auto& bytes : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{1, 2, 3, 4, 5}, cut}) {
        EXPECT_FALSE(t.LoadImage(bytes));
        EXPECT_EQ(t.width(), 2);
        EXPECT_EQ(t.GetPixel32(1, 1), Color32(9, 9, 9, 9));
    }
}

TEST(Texture2D, WrapModesAndReadingFromARenderTarget) {
    Texture2D t(4, 1);
    // Red is ten times the column, so each value read names its column. Repeat takes 5 to column 1
    // and -1 to column 3; Mirror repeats the edge, taking 4 to column 3 and 5 to column 2.
    for (int x = 0; x < 4; ++x) t.SetPixel(x, 0, Color32(std::uint8_t(x * 10), 0, 0, 255));
    t.wrapMode = TextureWrapMode::Repeat;
    EXPECT_EQ(t.GetPixel32(5, 0).r, 10);
    EXPECT_EQ(t.GetPixel32(-1, 0).r, 30);
    t.wrapMode = TextureWrapMode::Clamp;
    EXPECT_EQ(t.GetPixel32(9, 0).r, 30);
    EXPECT_EQ(t.GetPixel32(-3, 0).r, 0);
    t.wrapMode = TextureWrapMode::Mirror;
    EXPECT_EQ(t.GetPixel32(4, 0).r, 30);
    EXPECT_EQ(t.GetPixel32(5, 0).r, 20);

    RenderTexture rt(2, 2);
    rt.SetPixel(1, 1, Color(1, 0.5f, 0, 1));
    Texture2D copy(2, 2);
    EXPECT_FALSE(copy.ReadPixels(0, 0, 2, 2, 0, 0));  // nothing active
    RenderTexture::SetActive(&rt);
    EXPECT_TRUE(copy.ReadPixels(0, 0, 4, 4, 0, 0));  // the part outside is skipped
    // The active target is static and rt is a local, so it is cleared before rt goes out of scope.
    // Green 0.5 * 255 = 127.5 is stored as 128.
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(copy.GetPixel32(1, 1), Color32(255, 128, 0, 255));
}

namespace {
// Centre and size are fractions of the texture, and the rotation is in degrees.
UpdateZone Zone(float u, float v, float w, float h, float rot, int pass) {
    UpdateZone z;
    z.updateZoneCenter = {u, v, 0};
    z.updateZoneSize = {w, h, 0};
    z.rotation = rot;
    z.passIndex = pass;
    z.needSwap = true;
    return z;
}
float Height(const UpdatableTexture& t, int x, int y) { return t.GetPixel(x, y).r; }
}  // namespace

TEST(UpdatableTexture, RippleBrushDentsTheSurfaceAndTheWaveSpreadsAndDies) {
    auto t = std::make_shared<UpdatableTexture>(32, 32);
    t->shader = std::make_shared<RippleUpdateShader>();
    t->updateMode = UpdateMode::OnDemand;
    t->Initialize();
    const UpdateZone idle = Zone(0.5f, 0.5f, 1, 1, 180, 0);
    // The wave step comes before the brush, so the fresh dent has not spread yet. The brush is
    // 0.25 * 32 = 8 texels wide, covering about 12 to 20, which leaves row 27 untouched.
    t->SetUpdateZones({idle, Zone(0.5f, 0.5f, 0.25f, 0.25f, 0, 1)});
    t->Update();
    EXPECT_LT(Height(*t, 16, 16), -0.4f);  // the wheel's dent, deepest at the centre
    EXPECT_EQ(Height(*t, 2, 2), 0);        // far away nothing yet
    EXPECT_EQ(Height(*t, 16, 27), 0);

    t->SetUpdateZones({idle});
    t->Update(12);
    EXPECT_NE(Height(*t, 16, 27), 0);  // the ring has travelled outwards

    // Squaring makes crests and troughs both count, where a plain sum could cancel out.
    auto energy = [&] {
        double e = 0;
        for (const Color& c : t->pixels()) e += double(c.r) * c.r;
        return e;
    };
    double before = energy();
    t->Update(400);
    EXPECT_LT(energy(), before * 0.05);  // damped
}

TEST(UpdatableTexture, BrushZonesAreRotatedRectanglesAndTheBodyPushesHardest) {
    auto t = std::make_shared<UpdatableTexture>(40, 40);
    t->shader = std::make_shared<RippleUpdateShader>();
    t->updateMode = UpdateMode::OnDemand;
    t->Initialize();
    // A long thin brush turned by 90 degrees lies along v.
    t->SetUpdateZones({Zone(0.5f, 0.5f, 0.6f, 0.1f, 90, 2)});
    t->Update();
    EXPECT_LT(Height(*t, 20, 28), 0);   // along the turned brush
    EXPECT_EQ(Height(*t, 28, 20), 0);   // across it: untouched
    float wheel = Height(*t, 20, 20);

    // Starting afresh with the same zone leaves the pass, 3 instead of 2, as the one difference
    // between the two depths.
    t->Initialize();
    t->SetUpdateZones({Zone(0.5f, 0.5f, 0.6f, 0.1f, 90, 3)});
    t->Update();
    EXPECT_LT(Height(*t, 20, 20), wheel);

    // Passes the shader does not know leave the texture alone.
    t->Initialize();
    t->SetUpdateZones({Zone(0.5f, 0.5f, 1, 1, 0, 7)});
    t->Update();
    for (const Color& c : t->pixels()) ASSERT_EQ(c.r, 0);
}

TEST(UpdatableTexture, MudPrintsStayWhereTheTyreWent) {
    auto t = std::make_shared<UpdatableTexture>(64, 64);
    t->shader = std::make_shared<TrackUpdateShader>();
    t->updateMode = UpdateMode::OnDemand;
    t->Initialize();
    t->SetUpdateZones({Zone(0.25f, 0.5f, 0.1f, 0.1f, 0, 1)});
    t->Update();
    EXPECT_GT(t->GetPixel(16, 32).r, 0.5f);
    EXPECT_EQ(t->GetPixel(48, 32).r, 0);
    // This replaces the first zone; the earlier print stays because it is already in the pixels.
    t->SetUpdateZones({Zone(0.75f, 0.5f, 0.1f, 0.1f, 0, 1)});
    t->Update();
    t->ClearUpdateZones();
    t->Update(5);  // the idle pass keeps the prints
    EXPECT_GT(t->GetPixel(16, 32).r, 0.5f);
    EXPECT_GT(t->GetPixel(48, 32).r, 0.5f);
    EXPECT_EQ(t->GetPixel(32, 32).r, 0);

    // Without a swap the result lands in the current buffer all the same.
    UpdateZone z = Zone(0.5f, 0.8f, 0.1f, 0.1f, 0, 1);
    z.needSwap = false;
    t->SetUpdateZones({z});
    t->Update();
    EXPECT_GT(t->GetPixel(32, 51).r, 0.5f);
}

// Zones copy only the rows the last zone wrote into the other buffer, not the whole texture: a run of
// ripple and brush zones, swapped or not, leaves the same pixels as copying everything before each zone.
TEST(UpdatableTexture, ZonesGiveWhatCopyingTheWholeTextureGives) {
    auto shader = std::make_shared<RippleUpdateShader>();
    auto t = std::make_shared<UpdatableTexture>(48, 40);
    t->shader = shader;
    t->updateMode = UpdateMode::OnDemand;
    t->Initialize();
    std::vector<Color> current(48 * 40, Color(0, 0, 0, 0));
    uint32_t seed = 7;
    // The fixed seed gives the same run each time. Unsigned overflow wraps, and the top 24 bits
    // divided by 2^24 give a float from 0 up to but not including 1.
    auto next = [&] { return float((seed = seed * 1664525u + 1013904223u) >> 8) / float(1 << 24); };
    for (int frame = 0; frame < 60; ++frame) {
        std::vector<UpdateZone> zones;
        for (int k = 0; k < 3; ++k) {
            UpdateZone z = Zone(next(), next(), 0.05f + 0.3f * next(), 0.05f + 0.3f * next(), 360 * next(),
                                1 + int(3 * next()));
            z.needSwap = next() < 0.5f;
            zones.push_back(z);
        }
        zones.push_back(Zone(0.5f, 0.5f, 1, 1, 0, 0));  // the wave step over everything
        t->SetUpdateZones(zones);
        t->Update();
        for (const UpdateZone& z : zones) {
            // The reference starts each target as a full copy, so texels the pass does not write
            // keep their value. Source and target stay separate while the pass runs.
            std::vector<Color> target = current;
            UpdatePassContext ctx;
            ctx.width = 48;
            ctx.height = 40;
            ctx.source = &current;
            ctx.target = &target;
            ctx.zone = &z;
            shader->RunPass(z.passIndex, ctx);
            current = target;  // swapped or not, the result is what is current
        }
        for (size_t i = 0; i < current.size(); ++i) {
            // Exact equality is right here, since both sides run the same shader on what should be
            // the same input.
            ASSERT_EQ(t->pixels()[i].r, current[i].r) << "frame " << frame << " texel " << i;
            ASSERT_EQ(t->pixels()[i].g, current[i].g) << "frame " << frame << " texel " << i;
        }
    }
}

class RealtimeTexture : public testsupport::EngineTest {};

TEST_F(RealtimeTexture, UpdatesOncePerFrameAndGoesWithTheEngine) {
    auto t = std::make_shared<UpdatableTexture>(8, 8);
    t->shader = std::make_shared<TrackUpdateShader>();
    t->Initialize();
    // No Update calls here: in the default mode each engine frame updates the texture once.
    Frames(3);
    EXPECT_EQ(t->updateCount(), 3);
    EXPECT_EQ(RenderSystem::Current().textureCount(), 1u);
    t.reset();
    Frames(1);  // a texture nobody holds any more is dropped
    EXPECT_EQ(RenderSystem::Current().textureCount(), 0u);
}
