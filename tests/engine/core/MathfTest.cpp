/*
 * Checks the scalar maths functions, mostly through tables of inputs and expected results. The
 * cases concentrate on edges: exact halves, values too large for an int, angles across the 0/360
 * seam, empty ranges and zero frame times. Exact comparison is used where the result must be hit
 * exactly, and a tolerance where rounding may show.
 */
#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

#include "engine/core/Mathf.h"

using engine::Mathf;

TEST(Mathf, RoundHalvesToEven) {
    struct Case {
        float in;
        int out;
    };
    // An exact half goes to its even neighbour: 2.5 gives 2 and 3.5 gives 4. The last case is the
    // largest float that still has a half, since from 2^23 on floats are whole numbers.
    const Case cases[] = {
        {0.5f, 0},  {1.5f, 2},  {2.5f, 2},    {3.5f, 4}, {-0.5f, 0},  {-1.5f, -2}, {-2.5f, -2},
        {0.49f, 0}, {0.51f, 1}, {-0.51f, -1}, {2.0f, 2}, {-7.3f, -7}, {7.7f, 8},   {8388607.5f, 8388608}};
    for (const auto& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
        EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
    }
}

TEST(Mathf, IntConversionsSaturateInsteadOfOverflowing) {
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::FloorToInt(2.999f), 2);
    EXPECT_EQ(Mathf::CeilToInt(2.001f), 3);
    // Casting a float that does not fit an int is undefined in C++, so the range has to be handled
    // before the cast. Too large or too small gives the nearest int limit, and NaN gives 0.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::FloorToInt(-1e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::CeilToInt(Mathf::Infinity), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Mathf, AngleWrapping) {
    struct Case {
        float current, target, delta;
    };
    // DeltaAngle lies in (-180, 180]: the short way round.
    const Case deltas[] = {{0, 90, 90},   {0, 270, -90},  {350, 10, 20},  {10, 350, -20},   {0, 180, 180},
                           {180, 0, 180}, {-720, 45, 45}, {0, -190, 170}, {1080, 1079, -1}, {90, 90, 0}};
    // From 0 to 270 the short way is -90. A half turn gives +180 in both directions, because -180
    // lies outside the range. From -720 to 45 is 765, which is 45 after two full turns are
    // removed.
    for (const auto& c : deltas)
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.current, c.target), c.delta) << c.current << " " << c.target;

    struct RepeatCase {
        float t, length, out;
    };
    // Negative input wraps upwards, unlike fmod: -10 becomes 350 and -0.25 becomes 0.75.
    const RepeatCase repeats[] = {{370, 360, 10},  {-10, 360, 350},    {720, 360, 0}, {-360, 360, 0},
                                  {2.5f, 1, 0.5f}, {-0.25f, 1, 0.75f}, {0, 5, 0}};
    for (const auto& c : repeats) EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.out) << c.t;
    // A sliver below zero wraps to 0, never to length itself.
    EXPECT_EQ(Mathf::Repeat(-1e-6f, 360), 0.0f);

    // The pattern repeats every 2 * length = 6: 4 is on the way back and gives 2, and -1 wraps to
    // 5 and gives 1.
    const RepeatCase pingpong[] = {{0, 3, 0}, {1, 3, 1},       {3, 3, 3}, {4, 3, 2},
                                   {6, 3, 0}, {7.5f, 3, 1.5f}, {-1, 3, 1}};
    for (const auto& c : pingpong) EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, c.length), c.out) << c.t;

    struct LerpCase {
        float a, b, t, out;
    };
    // Across the seam, the short way, and t clamped.
    const LerpCase lerps[] = {{350, 10, 0.5f, 360}, {10, 350, 0.5f, 0}, {0, 270, 0.5f, -45},
                              {0, 90, 2.0f, 90},    {0, 90, -1, 0},     {170, -170, 0.25f, 175}};
    // The result is the start plus a share of the short way, and is not wrapped: 350 + 0.5 * 20 =
    // 360, and 0 + 0.5 * -90 = -45. Callers must accept values outside 0 to 360.
    for (const auto& c : lerps) EXPECT_FLOAT_EQ(Mathf::LerpAngle(c.a, c.b, c.t), c.out) << c.a << " " << c.b;
}

TEST(Mathf, MoveTowards) {
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    EXPECT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
    EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
    EXPECT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    EXPECT_EQ(Mathf::MoveTowardsAngle(350, 10, 30), 10);  // reached: the target itself, not 370
    // From 10 to 350 the short way is -20, so a step of 5 goes down.
    EXPECT_EQ(Mathf::MoveTowardsAngle(10, 350, 5), 5);
}

TEST(Mathf, InterpolationAndClamping) {
    EXPECT_EQ(Mathf::Lerp(2, 4, 0.5f), 3);
    EXPECT_EQ(Mathf::Lerp(2, 4, 1.5f), 4);
    EXPECT_EQ(Mathf::LerpUnclamped(2, 4, 1.5f), 5);
    EXPECT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(2, 4, 10), 1.0f);
    // A reversed range works: (3.5 - 4) / (2 - 4) = 0.25. An empty range has no such quotient and
    // gives 0.
    EXPECT_EQ(Mathf::InverseLerp(4, 2, 3.5f), 0.25f);
    EXPECT_EQ(Mathf::InverseLerp(3, 3, 3), 0.0f);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5);
    // 3t^2 - 2t^3 at t = 0.25 is 0.1875 - 0.03125 = 0.15625, times 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 2), 10);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-1.5f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(0.25f), 0.25f);
    // Zero of either sign counts as positive, so the result is never 0.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
    EXPECT_EQ(Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f);
    EXPECT_EQ(Mathf::Max({3, 7, 2}), 7);
    EXPECT_EQ(Mathf::Max(std::initializer_list<float>{}), 0.0f);
}

TEST(Mathf, Approximately) {
    struct Case {
        float a, b;
        bool same;
    };
    // The allowed gap grows with the values, at about a millionth of the larger one: near 1 a gap
    // of 5e-7 passes and 2e-6 fails, near 1000 a gap of 0.0005 passes and 0.002 fails. Near zero
    // only a tiny fixed gap remains.
    const Case cases[] = {{1.0f, 1.0f + 5e-7f, true},  {1.0f, 1.000002f, false}, {1000.0f, 1000.0005f, true},
                          {1000.0f, 1000.002f, false}, {0.0f, 1e-45f, true},     {0.0f, 1e-40f, false},
                          {-1.0f, 1.0f, false},        {0.0f, 0.0f, true}};
    for (const auto& c : cases) EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(Mathf, SmoothDampSettlesWithoutOvershoot) {
    float velocity = 0;
    float value = 0;
    float previous = 0;
    for (int frame = 0; frame < 300; ++frame) {
        // velocity is both input and output: it carries the motion from one call to the next. It
        // must be kept between frames and reset before an unrelated movement, as is done below.
        value = Mathf::SmoothDamp(value, 10, velocity, 0.3f, 1.0f / 60.0f);
        ASSERT_LE(value, 10.0f);
        ASSERT_GE(value, previous);  // monotonic approach
        previous = value;
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);
    // After 0.3 s (the smooth time) a critically damped spring has covered 1 - 3/e^2 of the way.
    velocity = 0;
    value = 0;
    for (int frame = 0; frame < 18; ++frame)
        value = Mathf::SmoothDamp(value, 10, velocity, 0.3f, 1.0f / 60.0f);
    // 18 frames of 1/60 s make 0.3 s, and 10 * (1 - 3/e^2) is about 5.94. The margin allows for
    // the stepwise calculation.
    EXPECT_NEAR(value, 10.0f * (1.0f - 3.0f * std::exp(-2.0f)), 0.05f);
    // Speed limit, and a zero frame time changes nothing.
    velocity = 0;
    // In this longer form the speed limit comes before the frame time: limit 5, frame 0.1 s.
    value = Mathf::SmoothDamp(0, 100, velocity, 0.01f, 5.0f, 0.1f);
    EXPECT_LE(value, 0.05f + 1e-6f);  // at most maxSpeed * smoothTime
    float v2 = 3;
    EXPECT_EQ(Mathf::SmoothDamp(4, 10, v2, 0.3f, 0.0f), 4);
    EXPECT_EQ(v2, 3);
}

TEST(Mathf, PowersOfTwoAndGamma) {
    EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
    // Zero needs its own check, since the usual test x & (x - 1) == 0 would accept it.
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(96));
    EXPECT_EQ(Mathf::NextPowerOfTwo(65), 128);
    EXPECT_EQ(Mathf::NextPowerOfTwo(64), 64);
    // 90 is 26 from 64 and 38 from 128; 100 is 36 from 64 and 28 from 128.
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(90), 64);
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(100), 128);
    for (float v : {0.0f, 0.02f, 0.2f, 0.5f, 1.0f})
        EXPECT_NEAR(Mathf::LinearToGammaSpace(Mathf::GammaToLinearSpace(v)), v, 1e-5f);
    EXPECT_NEAR(Mathf::GammaToLinearSpace(0.5f), 0.2140411f, 1e-6f);
}

TEST(Mathf, MixedArgumentsTakeTheFloatForm) {
    // Clamp(x, 0, 1) with a float x must not truncate through the int form.
    static_assert(std::is_same_v<decltype(Mathf::Clamp(0.5f, 0, 1)), float>);
    static_assert(std::is_same_v<decltype(Mathf::Clamp(2, 0, 1)), int>);
    // A double also gives a float result; int remains only when all arguments are int. These
    // checks run at compile time, so a changed overload set stops the build.
    static_assert(std::is_same_v<decltype(Mathf::Max(0, 0.5)), float>);
    EXPECT_EQ(Mathf::Clamp(0.5f, 0, 1), 0.5f);
    EXPECT_EQ(Mathf::Clamp(0.25, 0.0f, 1), 0.25f);
    EXPECT_EQ(Mathf::Max(0, 0.75f), 0.75f);
    EXPECT_EQ(Mathf::Min(2.5, 3), 2.5f);
    EXPECT_EQ(Mathf::Abs(-2.5), 2.5f);
    EXPECT_EQ(Mathf::Abs(-3), 3);
}
