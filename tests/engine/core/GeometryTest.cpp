/*
 * Checks three small core helpers against hand-worked numbers: box growth and ray entry distance,
 * layer names turned into bit masks, and curve values at, between and beyond the keys.
 */
#include <gtest/gtest.h>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Bounds.h"
#include "engine/core/LayerMask.h"

using namespace engine;

TEST(Bounds, EncapsulateAndRayEntry) {
    // The arguments are centre and full size, so the box starts as -1 to 1 on each axis. Taking in
    // x = 3 moves only the maximum x.
    Bounds b({0, 0, 0}, {2, 2, 2});
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.max(), Vector3(3, 1, 1));

    float d = -1;
    EXPECT_TRUE(b.IntersectRay(Ray({-5, 0, 0}, {1, 0, 0}), d));
    // The ray starts at x = -5 and meets the face at x = -1 after 4 units.
    EXPECT_FLOAT_EQ(d, 4);
    EXPECT_TRUE(b.IntersectRay(Ray({0, 0, 0}, {0, 1, 0}), d));  // from inside
    EXPECT_FLOAT_EQ(d, 0);
    EXPECT_FALSE(b.IntersectRay(Ray({-5, 0, 0}, {-1, 0, 0})));  // pointing away
    EXPECT_FALSE(b.IntersectRay(Ray({-5, 2, 0}, {1, 0, 0})));   // parallel, outside the slab
}

TEST(LayerMask, BuiltInNamesAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
    // An unknown name adds no bit, so the result is 1 + 32 = 33.
    EXPECT_EQ(LayerMask::GetMask({"Default", "UI", "NoSuchLayer"}), (1 << 0) | (1 << 5));
    EXPECT_TRUE(LayerMask::Contains(LayerMask::GetMask({"UI"}), 5));
    EXPECT_FALSE(LayerMask::Contains(LayerMask::GetMask({"UI"}), 4));
}

TEST(AnimationCurve, EndsHoldAndSegmentsInterpolate) {
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(0.5f), 0);

    auto lin = AnimationCurve::Linear(0, 0, 2, 10);
    EXPECT_FLOAT_EQ(lin.Evaluate(-1), 0);
    // The slope is 10 / 2 = 5 per unit of time, so 0.5 gives 2.5. Outside 0 to 2 the end values
    // hold.
    EXPECT_FLOAT_EQ(lin.Evaluate(0.5f), 2.5f);
    EXPECT_FLOAT_EQ(lin.Evaluate(1), 5);
    EXPECT_FLOAT_EQ(lin.Evaluate(3), 10);

    auto ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);  // slow start
    EXPECT_GT(ease.Evaluate(0.9f), 0.9f);  // slow end

    AnimationCurve c{Keyframe(1, 5), Keyframe(0, 2)};  // keys sorted on insertion
    EXPECT_EQ(c.keys().front().time, 0);
    EXPECT_EQ(c.AddKey(1, 7), -1);  // a key at that time exists
}
