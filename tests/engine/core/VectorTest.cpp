/*
 * Pins down the arithmetic and the conventions of the 2D, 3D and 4D vectors: handedness, angle
 * signs, tolerance, clamping and conversions between sizes. The cases are pure calls without an
 * engine. Exact comparison is used where the expected floats must come out exactly, and Near or an
 * explicit tolerance where rounding is expected. The static assertions at the end run at compile
 * time, so a break there stops the build instead of failing a test.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "MathExpect.h"
#include "engine/core/Math.h"

using engine::Mathf;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using mathtest::Near;

TEST(Vector3, LeftHandedBasisAndCross) {
    EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_EQ(Vector3::Cross(Vector3::forward(), Vector3::right()), Vector3::up());
    // Worked by components: 2*6-3*5 = -3, 3*4-1*6 = 6, 1*5-2*4 = -3.
    EXPECT_EQ(Vector3::Cross(Vector3(1, 2, 3), Vector3(4, 5, 6)), Vector3(-3, 6, -3));
    EXPECT_EQ(Vector3::Dot(Vector3(1, 2, 3), Vector3(4, -5, 6)), 12.0f);
}

TEST(Vector3, EqualityIsExact) {
    Vector3 a(1, 2, 3);
    EXPECT_TRUE(a == Vector3(1, 2, 3));
    // The step of 0.000001 spans several float values near 3, so exact equality sees it, while the
    // default tolerance of Approximately absorbs it but not 0.001.
    EXPECT_TRUE(a != Vector3(1, 2, 3.000001f));
    EXPECT_TRUE(Vector3::Approximately(a, Vector3(1, 2, 3.000001f)));
    EXPECT_FALSE(Vector3::Approximately(a, Vector3(1, 2, 3.001f)));
    EXPECT_TRUE(Vector3::Approximately(a, Vector3(1, 2, 3.001f), 0.01f));
}

TEST(Vector3, LengthAndNormalising) {
    EXPECT_EQ(Vector3(3, 4, 12).magnitude(), 13.0f);
    EXPECT_EQ(Vector3(3, 4, 12).sqrMagnitude(), 169.0f);
    EXPECT_TRUE(Near(Vector3(0, 0, 5).normalized(), Vector3::forward()));
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero());  // too short to have a direction
    Vector3 v(0, -2, 0);
    v.Normalize();
    EXPECT_EQ(v, Vector3::down());
    // The length is 10, so the vector is halved to reach 5; the next one is already shorter than 5
    // and must come back unchanged.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(0, 6, 8), 5), Vector3(0, 3, 4)));
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 3, 0), 5), Vector3(0, 3, 0));
    EXPECT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f);
}

TEST(Vector3, AnglesInDegrees) {
    struct Case {
        Vector3 from, to;
        float angle, signedAboutUp;
    };
    // In the last row the cosine differs from 1 by about 5e-9, which a float cannot hold, so an
    // angle taken from the cosine alone would come out as 0 instead of 0.0057 degrees.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, 90, 90},  // a positive turn about up takes forward to right
        {{1, 0, 0}, {0, 0, 1}, 90, -90},
        {{0, 0, 1}, {1, 0, 1}, 45, 45},
        {{1, 0, 0}, {-3, 0, 0}, 180, 180},
        {{2, 0, 0}, {2, 0, 0}, 0, 0},
        {{0, 0, 0}, {1, 0, 0}, 0, 0},                        // no direction
        {{1, 0, 0}, {1, 1e-4f, 0}, 0.0057296f, 0.0057296f},  // tiny angles stay accurate
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-4f) << c.from << " " << c.to;
        EXPECT_NEAR(std::fabs(Vector3::SignedAngle(c.from, c.to, Vector3::up())), c.angle, 1e-4f);
    }
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::right(), Vector3::forward(), Vector3::up()), -90, 1e-4f);
    // Turning the axis round flips the sign: the same pair gave -90 about up.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::right(), Vector3::forward(), Vector3::down()), 90, 1e-4f);
    EXPECT_NEAR(Vector2::Angle(Vector2(1, 0), Vector2(-1, 1)), 135, 1e-4f);
    // In 2D a turn from +x towards +y counts as positive.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2(1, 0), Vector2(0, 1)), 90, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2(1, 0), Vector2(0, -1)), -90, 1e-4f);
}

TEST(Vector3, ProjectionsAndReflection) {
    Vector3 v(3, 4, 5);
    // The axis need not have unit length: 40 / 100 * 10 gives 4 along y.
    EXPECT_TRUE(Near(Vector3::Project(v, Vector3(0, 10, 0)), Vector3(0, 4, 0)));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(v, Vector3(0, 10, 0)), Vector3(3, 0, 5)));
    // A zero axis has no direction to divide by, so the projection is zero and the plane version
    // hands v back whole.
    EXPECT_EQ(Vector3::Project(v, Vector3::zero()), Vector3::zero());
    EXPECT_EQ(Vector3::ProjectOnPlane(v, Vector3::zero()), v);
    EXPECT_TRUE(Near(Vector3::Reflect(Vector3(1, -1, 0), Vector3::up()), Vector3(1, 1, 0)));
    EXPECT_TRUE(Near(Vector2::Reflect(Vector2(1, -2), Vector2(0, 1)), Vector2(1, 2)));
    EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(2, 3, 4)), Vector3(2, 6, 12));
    // Min and Max choose per component, so the result may mix both inputs and equal neither.
    EXPECT_EQ(Vector3::Min(Vector3(1, 5, -3), Vector3(2, 4, -6)), Vector3(1, 4, -6));
    EXPECT_EQ(Vector3::Max(Vector3(1, 5, -3), Vector3(2, 4, -6)), Vector3(2, 5, -3));
}

TEST(Vector3, Interpolation) {
    Vector3 a(0, 0, 0), b(10, -10, 20);
    EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(5, -5, 10));
    // Lerp clamps its factor, so 3 acts as 1; LerpUnclamped carries on past the ends.
    EXPECT_EQ(Vector3::Lerp(a, b, 3), b);
    EXPECT_EQ(Vector3::LerpUnclamped(a, b, -0.5f), Vector3(-5, 5, -10));
    EXPECT_TRUE(Near(Vector3::MoveTowards(a, Vector3(0, 0, 10), 4), Vector3(0, 0, 4)));
    // The step of 4 is longer than the remaining 3, so the result stops on the target instead of
    // overshooting.
    EXPECT_EQ(Vector3::MoveTowards(a, Vector3(0, 0, 3), 4), Vector3(0, 0, 3));
    // With no distance left there is no direction to normalise, and the point must stay put.
    EXPECT_EQ(Vector3::MoveTowards(b, b, 4), b);
    // Slerp turns the direction at constant speed and blends the length.
    Vector3 s = Vector3::Slerp(Vector3(1, 0, 0), Vector3(0, 0, 3), 0.5f);
    // Halfway is 45 degrees with a length of (1+3)/2 = 2, so x and z are both 2*cos(45) = sqrt(2).
    EXPECT_TRUE(Near(s, Vector3(std::sqrt(2.0f), 0, std::sqrt(2.0f)), 1e-5f));
    // Opposite directions leave the plane of the turn open, so the checks cover just the length
    // and the right angle to the start, not a particular direction.
    Vector3 opposite = Vector3::Slerp(Vector3(1, 0, 0), Vector3(-1, 0, 0), 0.5f);
    EXPECT_NEAR(opposite.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(opposite, Vector3::right()), 0.0f, 1e-5f);
    Vector3 velocity;
    Vector3 p = a;
    // velocity carries the motion from one call to the next and must not be reset inside the loop.
    // The 200 steps of 1/50 s make 4 s, twenty times the smoothing time, which is ample to settle.
    for (int i = 0; i < 200; ++i) p = Vector3::SmoothDamp(p, b, velocity, 0.2f, 1.0f / 50.0f);
    EXPECT_TRUE(Near(p, b, 1e-3f));
}

TEST(Vectors, IndexingAndConversions) {
    Vector3 v(1, 2, 3);
    v[1] = 7;
    EXPECT_EQ(v.y, 7.0f);
    EXPECT_EQ(v[2], 3.0f);
    EXPECT_THROW(v[3], std::out_of_range);
    EXPECT_THROW(Vector2()[-1], std::out_of_range);
    EXPECT_THROW(Vector4()[4], std::out_of_range);

    Vector2 flat = Vector3(1, 2, 3);
    EXPECT_EQ(flat, Vector2(1, 2));
    Vector3 lifted = Vector2(4, 5);
    EXPECT_EQ(lifted, Vector3(4, 5, 0));
    // The added w is 0, not 1.
    Vector4 h = Vector3(1, 2, 3);
    EXPECT_EQ(h, Vector4(1, 2, 3, 0));
    // w is dropped without dividing by it, so the result is (1,2,3) and not (0.25,0.5,0.75).
    Vector3 back = Vector4(1, 2, 3, 4);
    EXPECT_EQ(back, Vector3(1, 2, 3));
    EXPECT_EQ(Vector2::Distance(Vector3(0, 0, 9), Vector3(3, 4, -9)), 5.0f);  // z ignored in 2D
    EXPECT_EQ(Vector2(2, 3) * Vector2(4, 5), Vector2(8, 15));
    EXPECT_EQ(Vector2::Perpendicular(Vector2(1, 0)), Vector2(0, 1));
    EXPECT_EQ(Vector3(1, 2, 3).ToString(), "(1.00, 2.00, 3.00)");
}

TEST(Vectors, Operators) {
    EXPECT_EQ(Vector3(1, 2, 3) + Vector3(1, 1, 1), Vector3(2, 3, 4));
    EXPECT_EQ(Vector3(1, 2, 3) - Vector3(1, 1, 1), Vector3(0, 1, 2));
    EXPECT_EQ(-Vector3(1, -2, 3), Vector3(-1, 2, -3));
    EXPECT_EQ(Vector3(1, 2, 3) * 2, Vector3(2, 4, 6));
    EXPECT_EQ(2 * Vector3(1, 2, 3), Vector3(2, 4, 6));
    EXPECT_EQ(Vector3(2, 4, 6) / 2, Vector3(1, 2, 3));
    Vector4 q(1, 2, 3, 4);
    q *= 2;
    q -= Vector4(1, 1, 1, 1);
    // (1,2,3,4) doubled is (2,4,6,8), and less one it is (1,3,5,7), whose sum is the 16 below.
    EXPECT_EQ(q, Vector4(1, 3, 5, 7));
    EXPECT_EQ(Vector4::Dot(q, Vector4::one()), 16.0f);
    EXPECT_TRUE(Near(Vector2(3, 4).normalized(), Vector2(0.6f, 0.8f)));
    EXPECT_EQ(Vector2::ClampMagnitude(Vector2(30, 40), 5), Vector2(3, 4));
}

namespace {
// An expression that does not compile, or is ambiguous, makes the concept false instead of
// breaking the build, which is what lets the assertions below demand that an operator is absent.
template <typename A, typename B>
concept Multipliable = requires(A a, B b) {
    a* b;
};
template <typename A, typename B>
concept Addable = requires(A a, B b) {
    a + b;
};
}  // namespace

// The implicit conversions between vector sizes must not let one size borrow another's operators:
// 3D times 3D has no meaning and must not quietly become a component-wise 2D product.
static_assert(!Multipliable<Vector3, Vector3>);
static_assert(!Multipliable<Vector4, Vector4>);
static_assert(Multipliable<Vector2, Vector2>);
static_assert(!Addable<Vector3, Vector2>);  // ambiguous: say which size is meant
// The product has to keep its type; a conversion to a smaller vector on the way would lose z
// unnoticed.
static_assert(std::is_same_v<decltype(Vector3() * 2), Vector3>);
