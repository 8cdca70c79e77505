/*
 * Checks quaternion maths in degrees against matrices worked out elsewhere, hand-made cases and
 * algebraic identities. One table of Euler triples feeds two tests, the first on where the axes
 * land and the second on the angles read back. Results are mostly compared as rotations or rotated
 * vectors, because q and -q turn space the same way and several triples can name one rotation. A
 * small helper supplies the angle for the two wheel tests. The tests share no changing state, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "MathExpect.h"
#include "engine/core/Math.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;
using mathtest::Near;
using mathtest::SameAngles;
using mathtest::SameRotation;

namespace {

// Rotation matrices R = Ry * Rx * Rz for these angles were computed independently (python, from the
// elementary rotation matrices); the columns are where right, up and forward end up.
struct EulerCase {
    // Input in degrees, on purpose also outside 0 to 360, such as 400 or -360.
    Vector3 euler;
    Vector3 right, up, forward;
    // Pitch x lies in 0..90 or 270..360, y and z in 0..360 with 360 itself left out. A pitch past
    // the vertical is folded back: {120, 30, 10} becomes 180 - 120 = 60 with y and z each moved by
    // 180, so {60, 210, 190}.
    Vector3 canonical;  // what eulerAngles gives back
};

// Rows cover plain angles, wrap-around (-30 reads back as 330, 400 as 40), pitches beyond the
// vertical, and one at 89 that is close to the lock but must still keep y and z apart.
const std::vector<EulerCase> kEulerCases = {
    {{30, 45, 60},
     {0.6597396f, 0.75f, -0.0473672f},
     {-0.4355957f, 0.4330127f, 0.7891491f},
     {0.6123724f, -0.5f, 0.6123724f},
     {30, 45, 60}},
    {{10, 20, 30},
     {0.8434933f, 0.4924039f, -0.2146102f},
     {-0.4184120f, 0.8528685f, 0.3123246f},
     {0.3368241f, -0.1736482f, 0.9254166f},
     {10, 20, 30}},
    {{-30, 400, -45},
     {0.7689350f, -0.6123724f, -0.1836819f},
     {0.3144155f, 0.6123724f, -0.7253571f},
     {0.5566704f, 0.5f, 0.6634139f},
     {330, 40, 315}},
    {{120, 30, 10},
     {0.9280604f, -0.0868241f, -0.3621677f},
     {0.2760505f, -0.4924039f, 0.8254299f},
     {-0.25f, -0.8660254f, -0.4330127f},
     {60, 210, 190}},
    {{200, -10, 370},
     {0.9801595f, -0.1631759f, 0.1125212f},
     {-0.1125212f, -0.9254166f, -0.3618607f},
     {0.1631759f, 0.3420201f, -0.9254166f},
     {340, 170, 190}},
    {{-45, -135, -225},
     {0.8535534f, 0.5f, -0.1464466f},
     {0.1464466f, -0.5f, -0.8535534f},
     {-0.5f, 0.7071068f, -0.5f},
     {315, 225, 135}},
    {{-100, 50, 80},
     {-0.6313265f, -0.1710101f, -0.7564274f},
     {-0.7640235f, -0.0301537f, 0.6444834f},
     {-0.1330222f, 0.9848078f, -0.1116189f},
     {280, 230, 260}},
    {{89, 200, 300},
     {-0.1736933f, -0.0151142f, 0.9846838f},
     {-0.9847817f, 0.0087262f, -0.1735766f},
     {-0.0059691f, -0.9998477f, -0.0163999f},
     {89, 200, 300}},
    {{180, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 180, 180}},
    {{450, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {90, 0, 0}},
    {{0, -360, 720}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}},
    // Gimbal lock: only y - z (x = 90) or y + z (x = 270) is defined, and it all goes to y.
    {{90, 30, 10}, {0.9396926f, 0, -0.3420201f}, {0.3420201f, 0, 0.9396926f}, {0, -1, 0}, {90, 20, 0}},
    {{270, 30, 10}, {0.7660444f, 0, -0.6427876f}, {-0.6427876f, 0, -0.7660444f}, {0, 1, 0}, {270, 40, 0}},
    {{-90, 30, 10}, {0.7660444f, 0, -0.6427876f}, {-0.6427876f, 0, -0.7660444f}, {0, 1, 0}, {270, 40, 0}},
};

}  // namespace

TEST(QuaternionEuler, MatchesIndependentlyComputedMatrices) {
    for (const auto& c : kEulerCases) {
        SCOPED_TRACE(c.euler.ToString());
        Quaternion q = Quaternion::Euler(c.euler);
        // Rotating a unit axis yields the matching column of the matrix, so these three checks pin
        // down the whole rotation without looking at the sign of q.
        EXPECT_TRUE(Near(q * Vector3::right(), c.right, 2e-6f));
        EXPECT_TRUE(Near(q * Vector3::up(), c.up, 2e-6f));
        EXPECT_TRUE(Near(q * Vector3::forward(), c.forward, 2e-6f));
        // The squared length is enough here: it is 1 exactly when the length is 1.
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-6f);
    }
}

TEST(QuaternionEuler, EulerAnglesGiveTheCanonicalTripleInRange) {
    for (const auto& c : kEulerCases) {
        SCOPED_TRACE(c.euler.ToString());
        Vector3 e = Quaternion::Euler(c.euler).eulerAngles();
        // The tolerance is in degrees and wider than for the vectors, since turning components
        // back into angles magnifies float rounding, above all near a pitch of 90.
        EXPECT_TRUE(SameAngles(e, c.canonical, 2e-3f));
        // The range needs its own check: 360 and 0 are the same direction, yet only 0 is an
        // accepted answer.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
        // Limiting pitch to the half turn facing forward is what makes the triple unique away from
        // the lock.
        EXPECT_TRUE(e.x <= 90.0f || e.x >= 270.0f) << e;
        // Feeding the angles back in must give the starting rotation, even where the triple itself
        // has changed.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), Quaternion::Euler(c.euler)));
    }
}

TEST(QuaternionEuler, SingleAxesFollowTheLeftHandedConvention) {
    // Positive yaw turns forward to the right, positive pitch tips it down, positive roll lifts right up.
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right()));
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down()));
    EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up()));
    // Order z, then x, then y: roll lifts right to up, pitch then tips up to forward.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 90) * Vector3::right(), Vector3::forward()));
    // Tells the order of x and y apart: pitch leaves right alone and yaw then takes it to back.
    // With yaw first, right would go to back and pitch would then lift it to up.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 90, 0) * Vector3::right(), Vector3::back()));
    // In a product the rightmost factor acts first, so this reads as roll, then pitch, then yaw.
    EXPECT_TRUE(
        SameRotation(Quaternion::Euler(25, 40, 65), Quaternion::AngleAxis(40, Vector3::up()) *
                                                        Quaternion::AngleAxis(25, Vector3::right()) *
                                                        Quaternion::AngleAxis(65, Vector3::forward())));
}

TEST(QuaternionEuler, RoundTripsOverAGridOfAngles) {
    // Every combination of quadrants, including the seams, the locks and out-of-range inputs.
    const float angles[] = {-400,   -270, -180, -135, -90, -45, -1e-4f, 0,         1e-4f, 45,
                            89.99f, 90,   135,  180,  225, 270, 315,    359.9999f, 360,   725};
    // 20 values on each axis make 8000 combinations.
    for (float ax : angles)
        for (float ay : angles)
            for (float az : angles) {
                Quaternion q = Quaternion::Euler(ax, ay, az);
                Vector3 e = q.eulerAngles();
                // ASSERT ends the test at the first bad combination instead of printing thousands
                // of failures.
                ASSERT_TRUE(e.x >= 0 && e.x < 360 && e.y >= 0 && e.y < 360 && e.z >= 0 && e.z < 360) << e;
                // Rotations are compared, not triples: a pitch of 135 comes back as 45 with y and
                // z shifted, and at 90 only a combination of y and z survives.
                ASSERT_TRUE(SameRotation(Quaternion::Euler(e), q, 2e-3f)) << ax << " " << ay << " " << az;
            }
}

TEST(QuaternionEuler, SeamValuesComeOutAsZeroNotThreeSixty) {
    // Floats near 360 are about 3e-5 apart, so -1e-6 + 360 rounds to 360 itself. A plain wrap by
    // adding 360 would therefore leave the allowed range.
    Vector3 e = Quaternion::Euler(-1e-6f, -1e-6f, -1e-6f).eulerAngles();
    EXPECT_TRUE(SameAngles(e, Vector3::zero(), 1e-4f));
    for (int i = 0; i < 3; ++i) EXPECT_LT(e[i], 360.0f);
    EXPECT_EQ(Quaternion::identity().eulerAngles(), Vector3::zero());
    // Minus zero compares equal to zero, so an equality check would miss it; the sign bit shows
    // it.
    EXPECT_FALSE(std::signbit(Quaternion::Euler(0, 0, 0).eulerAngles().x));
}

TEST(QuaternionNormalize, AnyFourTupleBecomesAUnitRotation) {
    struct Case {
        Quaternion in, out;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The lengths run from ordinary to extreme. {3, 4, 0, 0} has length 5 and gives 0.6 and 0.8.
    // For 1e-30 the square, 1e-60, is zero in float, so a length taken from plain float squares
    // would lose the direction. Zero, NaN and infinite input must give identity.
    const Case cases[] = {
        {{2, 0, 0, 0}, {1, 0, 0, 0}},
        {{0, 0, 0, 5}, {0, 0, 0, 1}},
        {{3, 4, 0, 0}, {0.6f, 0.8f, 0, 0}},
        {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {{1e-30f, 1e-30f, 0, 0}, {0.70710678f, 0.70710678f, 0, 0}},  // tiny but with a direction
        {{0, 0, 0, 0}, Quaternion::identity()},
        {{nan, 0, 0, 1}, Quaternion::identity()},
        {{Mathf::Infinity, 0, 0, 0}, Quaternion::identity()},
    };
    for (const auto& c : cases) {
        Quaternion n = Quaternion::Normalize(c.in);
        // Components are compared one by one, so a result with all signs flipped fails although it
        // is the same rotation. A NaN component fails too, since no difference with NaN is within
        // a tolerance.
        EXPECT_NEAR(n.x, c.out.x, 1e-6f) << c.in;
        EXPECT_NEAR(n.y, c.out.y, 1e-6f) << c.in;
        EXPECT_NEAR(n.z, c.out.z, 1e-6f) << c.in;
        EXPECT_NEAR(n.w, c.out.w, 1e-6f) << c.in;
    }
}

// The touch wheel's measure: the handle is given the raw rotation (d.x, d.y, 0, 0) for the offset d
// from the finger to the wheel centre, and its Euler z angle is read back.
namespace {
// A quaternion (x, y, 0, 0) of unit length is a half turn about the axis (x, y) in the screen
// plane. For a finger at angle t this gives z = 180 - 2t: 180 at t = 0, 90 at t = 45, 0 at t = 90.
// The distance 0.37 has no effect, because normalizing removes it.
float WheelAngle(float fingerDegrees) {
    float rad = fingerDegrees * Mathf::Deg2Rad;
    Vector3 d = Vector3::zero() - Vector3(std::cos(rad), std::sin(rad), 0) * 0.37f;  // centre minus finger
    return Quaternion::Normalize(Quaternion(d.x, d.y, 0, 0)).eulerAngles().z;
}
}  // namespace

TEST(QuaternionNormalize, HalfTurnAboutAnOffsetReadsAsOneEightyMinusTwiceItsDirection) {
    for (float dir : {0.0f, 10.0f, 45.0f, 90.0f, 135.0f, 179.0f, 180.0f, 200.0f, 270.0f, 300.0f, 359.0f}) {
        // The offset d points opposite the finger.
        float a = WheelAngle(dir + 180.0f);
        // The formula runs far below zero while the reading stays in 0..360, hence the wrapped
        // difference. For 359 it gives 180 - 718 = -538, which is the same angle as 182.
        EXPECT_NEAR(Mathf::DeltaAngle(a, 180.0f - 2.0f * dir), 0.0f, 1e-3f) << dir;
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.0f);
    }
}

// Each degree of finger travel lowers z by 2, and the gain makes that -1.2, so 90 steps give -108.
// The reading sweeps 180 degrees in all and so meets the seam at most once.
TEST(QuaternionNormalize, QuarterTurnDragTurnsTheWheelAboutMinus108) {
    // Accumulate as the wheel does: gain 0.6, jumps of 50 or more (the 0/360 seam) are dropped.
    for (float start : {0.0f, 45.0f, 100.0f, 222.0f, 300.0f}) {
        float first = WheelAngle(start);
        float total = 0;
        for (int step = 1; step <= 90; ++step) {
            float a = WheelAngle(start + static_cast<float>(step));
            float f = (a - first) * 0.6f;
            // The reference moves on before the skip below; otherwise, after the seam, each later
            // step would still be measured from the old side and be dropped as well.
            first = a;
            // Crossing the seam reads as a jump of about 358, or 214.8 after the gain, far over
            // the limit, while a normal step is 1.2.
            if (std::fabs(f) >= 50.0f) continue;
            if (f < -0.01f || f > 0.01f) total += f;
        }
        // At most one one-degree step (1.2) is lost at the seam.
        EXPECT_NEAR(total, -108.0f, 1.25f) << start;
        // The same result in whole turns; the 1.25 allowed above is about 0.0035 of a turn, within
        // 0.004.
        EXPECT_NEAR(total / 360.0f, -0.3f, 0.004f) << start;
    }
}

TEST(QuaternionConstruction, AngleAxisAndBack) {
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right()));
    // The axis need not have unit length.
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3(0, 5, 0)) * Vector3::forward(), Vector3::right()));
    // A zero axis gives no direction to turn about, so the angle is ignored.
    EXPECT_EQ(Quaternion::AngleAxis(30, Vector3::zero()), Quaternion::identity());

    struct Case {
        float angle;
        Vector3 axis;
    };
    // 270 must come back as 270 about the same axis, not as 90 about the opposite one. At 0.01 the
    // cosine of the half angle rounds to 1 in float, so the angle can't be recovered from w alone.
    for (const Case& c :
         {Case{30, {1, 2, 3}}, Case{179.5f, {0, -1, 0}}, Case{0.01f, {1, 0, 0}}, Case{270, {0, 0, 1}}}) {
        float angle;
        Vector3 axis;
        Quaternion::AngleAxis(c.angle, c.axis).ToAngleAxis(angle, axis);
        EXPECT_NEAR(angle, c.angle, 1e-3f);
        // The returned axis has unit length whatever length went in.
        EXPECT_TRUE(Near(axis, c.axis.normalized(), 1e-4f));
    }
    float angle;
    Vector3 axis;
    // Any axis would fit a zero turn, so a fixed answer is expected: angle 0 about right.
    Quaternion::identity().ToAngleAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, Vector3::right());
}

TEST(QuaternionConstruction, LookRotation) {
    struct Case {
        Vector3 forward, up, euler;
    };
    // Neither vector has to be of unit length. The last four rows have no usable up or no forward,
    // where a cross product of the two would be zero.
    const Case cases[] = {
        {{0, 0, 1}, {0, 1, 0}, {0, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 90, 0}},
        {{0, 0, -3}, {0, 1, 0}, {0, 180, 0}},
        {{1, 0, 1}, {0, 1, 0}, {0, 45, 0}},
        {{0, -1, 0}, {0, 0, 1}, {90, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 0, 270}},  // top turned to the right: rolled
        {{0, 1, 0}, {0, 1, 0}, {270, 0, 0}},  // up parallel to forward: smallest turn
        {{0, -2, 0}, {0, 1, 0}, {90, 0, 0}},
        {{0, 0, 0}, {0, 1, 0}, {0, 0, 0}},  // no direction: identity
        {{0, 0, 1}, {0, 0, 0}, {0, 0, 0}},  // no up: smallest turn from forward
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.forward.ToString() + " up " + c.up.ToString());
        EXPECT_TRUE(SameRotation(Quaternion::LookRotation(c.forward, c.up), Quaternion::Euler(c.euler)));
    }
    // A general case: forward is followed exactly, up as far as it can be.
    Vector3 f(0.3f, -0.5f, 2.0f), u(0.2f, 1.0f, 0.1f);
    Quaternion q = Quaternion::LookRotation(f, u);
    EXPECT_TRUE(Near(q * Vector3::forward(), f.normalized()));
    Vector3 up = q * Vector3::up();
    // The rotated up must stand square to forward although u itself does not.
    EXPECT_NEAR(Vector3::Dot(up, f), 0.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(Vector3::Cross(f, u), up), 0.0f, 1e-5f);  // in the plane of f and u
    // The two checks above would also accept the opposite vector; this one rules out a view that
    // is upside down.
    EXPECT_GT(Vector3::Dot(up, u), 0.0f);
}

TEST(QuaternionConstruction, FromToRotation) {
    EXPECT_TRUE(SameRotation(Quaternion::FromToRotation(Vector3::forward(), Vector3::right()),
                             Quaternion::Euler(0, 90, 0)));
    // Only direction counts, so a vector three times as long needs no turn.
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::up(), Vector3::up() * 3), Quaternion::identity());
    // A zero vector has no direction to start from, and identity is the agreed answer.
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()), Quaternion::identity());
    // Three of the pairs point in opposite directions, where the cross product is zero and an axis
    // has to be picked. The last pair is only about half a degree apart.
    const Vector3 pairs[][2] = {{{1, 2, 3}, {-2, 0.5f, 1}},
                                {{0, 0, 1}, {0, 0, -1}},
                                {{1, 0, 0}, {-4, 0, 0}},
                                {{1, 1, 0}, {-1, -1, 0}},
                                {{0.2f, -1, 0.3f}, {0.2f, -1, 0.31f}}};
    for (const auto& p : pairs) {
        Quaternion q = Quaternion::FromToRotation(p[0], p[1]);
        EXPECT_TRUE(Near(q * p[0].normalized(), p[1].normalized(), 1e-5f)) << p[0] << " " << p[1];
        // Reaching the target is not enough, since an extra twist about it would also arrive. An
        // angle equal to the one between the vectors shows that the turn is the smallest.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), q), Vector3::Angle(p[0], p[1]), 1e-3f);
    }
}

TEST(QuaternionAlgebra, CompositionInverseAndRotation) {
    Quaternion a = Quaternion::Euler(10, 70, -30), b = Quaternion::Euler(-45, 15, 120);
    Vector3 v(1.5f, -2, 0.25f);
    // The right-hand factor acts on the vector first.
    EXPECT_TRUE(Near((a * b) * v, a * (b * v), 1e-5f));
    EXPECT_TRUE(SameRotation(a * Quaternion::Inverse(a), Quaternion::identity()));
    EXPECT_TRUE(Near(Quaternion::Inverse(a) * (a * v), v, 1e-5f));
    EXPECT_NEAR((a * v).magnitude(), v.magnitude(), 1e-5f);
    EXPECT_TRUE(SameRotation(Quaternion(-a.x, -a.y, -a.z, -a.w), a));  // -q is the same rotation
    // The dot product of q and -q is about -1; if its sign were kept, the angle would read 360
    // instead of 0.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion(-a.x, -a.y, -a.z, -a.w)), 0.0f, 1e-3f);
    // Small angles are measured, not rounded to zero.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 0.05f, 0)), 0.05f, 1e-5f);
    // Valid indices are 0 to 3 for x, y, z and w.
    EXPECT_THROW(a[4], std::out_of_range);
}

TEST(QuaternionInterpolation, SlerpAndLerp) {
    Quaternion id = Quaternion::identity();
    Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(id, yaw90, 0.5f), Quaternion::Euler(0, 45, 0)));
    // Halfway between two rotations a normalized straight blend and the arc agree by symmetry, so
    // Lerp can be held to the same answer as Slerp.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(id, yaw90, 0.5f), Quaternion::Euler(0, 45, 0)));
    // The clamped forms hold t to 0..1, so 2 gives the end and -1 the start, while the unclamped
    // form below carries on to 2 * 90 = 180.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(id, yaw90, 2.0f), yaw90));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(id, yaw90, -1.0f), id));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(id, yaw90, 2.0f), Quaternion::Euler(0, 180, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LerpUnclamped(id, yaw90, 1.0f), yaw90));
    // The shorter way round: 10 to 350 passes through 0, not 180, whatever the signs.
    Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 350, 0);
    // One of b and negB has a negative dot product with a, so the two checks together cover the
    // case where a sign has to be flipped.
    Quaternion negB(-b.x, -b.y, -b.z, -b.w);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), id));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, negB, 0.5f), id));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, negB, 0.5f), id));
    // Constant angular speed over a wide turn, where a plain blend would run ahead or behind.
    Quaternion wide = Quaternion::AngleAxis(170, Vector3(1, 1, 0));
    for (float t : {0.1f, 0.25f, 0.7f}) {
        Quaternion s = Quaternion::Slerp(id, wide, t);
        // At t = 0.25 the turn from the start is 42.5 and the rest 127.5; the two sum to 170 only
        // if s lies on the direct path.
        EXPECT_NEAR(Quaternion::Angle(id, s), 170 * t, 1e-3f);
        EXPECT_NEAR(Quaternion::Angle(s, wide), 170 * (1 - t), 1e-3f);
    }
}

TEST(QuaternionInterpolation, RotateTowardsStopsAtTheCap) {
    Quaternion from = Quaternion::Euler(0, 0, 0), to = Quaternion::Euler(0, 90, 0);
    struct Case {
        float maxDelta, expectedYaw;
    };
    // A cap larger than the 90 between the two stops at the target, and a negative cap stays put
    // instead of turning away.
    for (const Case& c : {Case{30, 30}, Case{89.9f, 89.9f}, Case{100, 90}, Case{0, 0}, Case{-10, -10}}) {
        Quaternion r = Quaternion::RotateTowards(from, to, c.maxDelta);
        EXPECT_TRUE(SameRotation(r, Quaternion::Euler(0, c.expectedYaw, 0))) << c.maxDelta;
    }
    EXPECT_EQ(Quaternion::RotateTowards(from, to, 100), to);
    EXPECT_EQ(Quaternion::RotateTowards(to, to, 5), to);
    // Repeated steps arrive exactly and stay.
    Quaternion q = from;
    // The yaw goes 25, 50, 75 and then 90 on the fourth call, so six more calls have to leave it
    // there.
    for (int i = 0; i < 10; ++i) q = Quaternion::RotateTowards(q, to, 25);
    EXPECT_EQ(q, to);
}
