#pragma once
// Scalar maths in the engine's conventions: floats, angles in degrees, and the rounding and wrapping
// rules the game code was written against (Round halves to even, Sign(0) is 1, Repeat never negative).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <type_traits>

namespace engine {

struct Mathf {
    static constexpr float PI = 3.14159265358979323846f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    // The smallest positive float (a subnormal), as the game code expects from Epsilon.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    static float Abs(float f) { return std::fabs(f); }
    static int Abs(int v) { return v < 0 ? -v : v; }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int Min(int a, int b) { return a < b ? a : b; }
    static int Max(int a, int b) { return a > b ? a : b; }
    // Empty lists give 0, as the variadic forms of the game code's library do.
    static float Min(std::initializer_list<float> values);
    static float Max(std::initializer_list<float> values);
    static int Min(std::initializer_list<int> values);
    static int Max(std::initializer_list<int> values);

    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float p) { return std::exp(p); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float base) { return std::log(f) / std::log(base); }
    static float Log10(float f) { return std::log10(f); }
    static float Sin(float radians) { return std::sin(radians); }
    static float Cos(float radians) { return std::cos(radians); }
    static float Tan(float radians) { return std::tan(radians); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    // Nearest whole number; a half goes to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
    static float Round(float f);
    // The int forms saturate at the int range and give 0 for NaN, instead of undefined behaviour.
    static int RoundToInt(float f);
    static int FloorToInt(float f);
    static int CeilToInt(float f);

    // 1 for zero and positive values, -1 for negative ones.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    static float Clamp(float value, float min, float max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static int Clamp(int value, int min, int max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    // Mixed arguments such as Clamp(speed, 0, 1) or Max(0, x) take the float form when any argument
    // is floating point, and the int form only when all are integers.
    template <typename A, typename B, typename C>
    requires std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && std::is_arithmetic_v<C>
    static auto Clamp(A value, B min, C max) {
        if constexpr (std::is_integral_v<A> && std::is_integral_v<B> && std::is_integral_v<C>)
            return Clamp(static_cast<int>(value), static_cast<int>(min), static_cast<int>(max));
        else
            return Clamp(static_cast<float>(value), static_cast<float>(min), static_cast<float>(max));
    }
    template <typename A, typename B>
    requires std::is_arithmetic_v<A> && std::is_arithmetic_v<B>
    static auto Min(A a, B b) {
        if constexpr (std::is_integral_v<A> && std::is_integral_v<B>)
            return Min(static_cast<int>(a), static_cast<int>(b));
        else
            return Min(static_cast<float>(a), static_cast<float>(b));
    }
    template <typename A, typename B>
    requires std::is_arithmetic_v<A> && std::is_arithmetic_v<B>
    static auto Max(A a, B b) {
        if constexpr (std::is_integral_v<A> && std::is_integral_v<B>)
            return Max(static_cast<int>(a), static_cast<int>(b));
        else
            return Max(static_cast<float>(a), static_cast<float>(b));
    }
    template <typename A>
    requires std::is_arithmetic_v<A>
    static auto Abs(A value) {
        if constexpr (std::is_integral_v<A>)
            return Abs(static_cast<int>(value));
        else
            return Abs(static_cast<float>(value));
    }

    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Interpolates along the shorter way round the circle; t is clamped to 0..1.
    static float LerpAngle(float a, float b, float t);
    // Where value lies between a and b, clamped to 0..1; 0 when a == b.
    static float InverseLerp(float a, float b, float value);
    static float MoveTowards(float current, float target, float maxDelta);
    // Like MoveTowards, but the target is reached the short way round and the result is not wrapped.
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    // Hermite ease between from and to, t clamped to 0..1.
    static float SmoothStep(float from, float to, float t);
    // Critically damped spring towards target. currentVelocity is carried between calls by the caller;
    // deltaTime is the frame time (a non-positive deltaTime leaves both value and velocity unchanged).
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float deltaTime) {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
    }
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime);
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float deltaTime) {
        return SmoothDampAngle(current, target, currentVelocity, smoothTime, Infinity, deltaTime);
    }

    // t wrapped into [0, length): never negative, so Repeat(-1, 360) is 359.
    static float Repeat(float t, float length);
    // Bounces t between 0 and length.
    static float PingPong(float t, float length);
    // The shortest signed difference from current to target, in (-180, 180].
    static float DeltaAngle(float current, float target);

    // Relative comparison: |b - a| < max(1e-6 * max(|a|, |b|), Epsilon * 8).
    static bool Approximately(float a, float b) {
        return std::fabs(b - a) < Max(1e-6f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    }

    static bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
    static int NextPowerOfTwo(int value);
    static int ClosestPowerOfTwo(int value);

    // sRGB transfer curves, for colours written in gamma space and lit in linear space.
    static float GammaToLinearSpace(float value);
    static float LinearToGammaSpace(float value);
};

}  // namespace engine
