// Tyre tracks: sections in a ring of 512 with their spacing, track breaks and the zero-length first
// quad, the mesh they make and its fading tail, and the car laying a track in the ground's colour.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "game/terrain/Skidmarks.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

const Vector3 kUp{0, 1, 0};
const Color32 kMud{58, 40, 24, 230};

class SkidmarksTest : public testsupport::EngineTest {
  protected:
    SkidmarksTest() {
        GameObject* g = GameObject::Create("Skidmarks");
        g->transform()->SetPosition({5, 2, 1});
        g->transform()->SetEulerAngles({0, 40, 0});
        marks = g->AddComponent<Skidmarks>();
        marks->skidmarksMaterial = std::make_shared<Material>("Tracks");
        Frames(1);
    }
    // A straight track along +z, one section every `step` metres from z0.
    int Lay(int n, float step, float z0 = 0, int last = -1, Color32 c = kMud) {
        for (int i = 0; i < n; ++i) last = marks->AddSkidMark({0, 0, z0 + float(i) * step}, kUp, c, last);
        return last;
    }
    Skidmarks* marks = nullptr;
};

TEST_F(SkidmarksTest, SitsAtTheOriginWithAnUnshadedRendererAndAnEmptyRing) {
    EXPECT_EQ(Skidmarks::Instance.get(), marks);
    EXPECT_EQ(marks->transform()->position(), Vector3::zero());
    EXPECT_EQ(marks->transform()->rotation(), Quaternion::identity());
    ASSERT_EQ(marks->skidmarks.size(), 512u);
    EXPECT_EQ(marks->vertices.size(), 2048u);
    EXPECT_EQ(marks->triangles.size(), 3072u);
    ASSERT_TRUE(marks->mr && marks->mf && marks->marksMesh);
    EXPECT_EQ(marks->mr->shadowCastingMode, ShadowCastingMode::Off);
    EXPECT_FALSE(marks->mr->receiveShadows);
    EXPECT_EQ(marks->mr->lightProbeUsage, LightProbeUsage::Off);
    EXPECT_EQ(marks->mr->sharedMaterial(), marks->skidmarksMaterial);
    EXPECT_EQ(marks->mf->sharedMesh(), marks->marksMesh);
    EXPECT_TRUE(marks->marksMesh->isDynamic());
}

TEST_F(SkidmarksTest, ATrackIsAStripOfQuadsOnTheGroundWithAZeroLengthFirstQuad) {
    int first = marks->AddSkidMark({0, 0, 0}, kUp, kMud, -1);
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(marks->meshUpdated);  // a track's first section draws nothing yet
    int second = marks->AddSkidMark({0, 0, 1}, kUp, kMud, first);
    int third = marks->AddSkidMark({0, 0, 2}, kUp, kMud, second);
    ASSERT_EQ(second, 1);
    ASSERT_EQ(third, 2);
    const auto& s = marks->skidmarks;
    EXPECT_EQ(s[1].Pos, Vector3(0, 0.02f, 1));
    EXPECT_EQ(s[1].LastIndex, 0);
    // Across the direction of travel, half the width to each side (left is -x driving along +z).
    EXPECT_NEAR((s[1].Posl - Vector3(-0.175f, 0.02f, 1)).magnitude(), 0, 1e-5);
    EXPECT_NEAR((s[1].Posr - Vector3(0.175f, 0.02f, 1)).magnitude(), 0, 1e-5);
    EXPECT_EQ(s[1].Tangent, Vector4(-1, 0, 0, 1));
    // The first section took the second's edges: its quad (slot 1) has no length.
    EXPECT_EQ(s[0].Posl, s[1].Posl);
    EXPECT_EQ(s[0].Tangent, s[1].Tangent);
    // Slot 2 joins section 1 to section 2.
    const auto& v = marks->vertices;
    EXPECT_EQ(v[8], s[1].Posl);
    EXPECT_EQ(v[9], s[1].Posr);
    EXPECT_EQ(v[10], s[2].Posl);
    EXPECT_EQ(v[11], s[2].Posr);
    EXPECT_EQ(std::vector<int>(marks->triangles.begin() + 12, marks->triangles.begin() + 18),
              (std::vector<int>{8, 10, 9, 10, 11, 9}));
    EXPECT_EQ(marks->colors[10], kMud);
    EXPECT_EQ(marks->uvs[11], Vector2(1, 1));
    EXPECT_TRUE(marks->meshUpdated);
    Frames(1);
    EXPECT_FALSE(marks->meshUpdated);
    EXPECT_EQ(marks->marksMesh->vertices()[10], s[2].Posl);
    EXPECT_TRUE(marks->haveSetBounds);
}

TEST_F(SkidmarksTest, SpacingTransparencyAndOpacity) {
    int a = marks->AddSkidMark({0, 0, 0}, kUp, kMud, -1);
    int b = marks->AddSkidMark({0, 0, 1}, kUp, kMud, a);
    // Closer than 0.25 m to the last section: the track waits.
    EXPECT_EQ(marks->AddSkidMark({0, 0, 1.2f}, kUp, kMud, b), b);
    EXPECT_EQ(marks->markIndex, 2);
    // From slot 0 the spacing does not hold.
    EXPECT_EQ(marks->AddSkidMark({0, 0, 0.1f}, kUp, kMud, a), 2);
    // A clear colour draws nothing and ends the track.
    EXPECT_EQ(marks->AddSkidMark({0, 0, 3}, kUp, Color32(90, 90, 90, 0), b), -1);
    EXPECT_EQ(marks->markIndex, 3);

    struct Case {
        float opacity;
        int alpha;  // -1: nothing drawn
    } cases[] = {{0.5f, 127}, {2.0f, 255}, {0, -1}, {-0.1f, -1}, {0.999f, 254}};
    for (const Case& c : cases) {
        int slot = marks->AddSkidMark({10, 0, 0}, kUp, c.opacity, -1);
        if (c.alpha < 0) {
            EXPECT_EQ(slot, -1) << c.opacity;
        } else {
            ASSERT_GE(slot, 0) << c.opacity;
            EXPECT_EQ(marks->skidmarks[std::size_t(slot)].Colour, Color32(0, 0, 0, std::uint8_t(c.alpha)));
        }
    }
    int w = marks->AddSkidMarkColored({20, 0, 0}, kUp, kMud, -1, 0.6f);
    marks->AddSkidMarkColored({20, 0, 1}, kUp, kMud, w, 0.6f);
    EXPECT_FLOAT_EQ(marks->MARK_WIDTH, 0.6f);
    EXPECT_NEAR(
        (marks->skidmarks[std::size_t(w) + 1].Posl - marks->skidmarks[std::size_t(w) + 1].Posr).magnitude(),
        0.6f, 1e-5);
}

TEST_F(SkidmarksTest, TheRingReusesTheOldestSlotAndItsTailFadesOut) {
    int last = Lay(512, 0.5f);
    EXPECT_EQ(last, 511);
    EXPECT_EQ(marks->markIndex, 0);
    // The slot written next draws faintest, the newest in full, the tail rising steadily between.
    auto alpha = [&](int slot) { return int(marks->colors[std::size_t(slot) * 4 + 2].a); };
    EXPECT_LT(alpha(1), 10);
    EXPECT_EQ(alpha(511), kMud.a);
    EXPECT_EQ(alpha(Skidmarks::FADE_MARKS + 10), kMud.a);
    for (int slot = 2; slot < Skidmarks::FADE_MARKS; ++slot) EXPECT_GE(alpha(slot), alpha(slot - 1));
    // The 513th section lands in slot 0.
    EXPECT_EQ(marks->AddSkidMark({0, 0, 256.5f}, kUp, kMud, last), 0);
    EXPECT_EQ(marks->skidmarks[0].LastIndex, 511);
    EXPECT_EQ(marks->markIndex, 1);
    EXPECT_EQ(alpha(0), kMud.a);
}

}  // namespace
