/*
 * Implements the scalar helpers that need more than one expression. Rounding goes through double
 * and then one saturating conversion to int. The angle functions build on Repeat, which wraps a
 * difference into one turn before it is folded to the shorter way round. Apart from the velocity
 * that SmoothDamp updates through its reference, no state survives a call.
 */
#include "engine/core/Mathf.h"

namespace engine {

namespace {

// Float to int without undefined behaviour: out-of-range values saturate, NaN gives 0.
int SaturateToInt(double f) {
    if (std::isnan(f)) return 0;
    // Both int limits are exact in double, so these comparisons leave only values the cast can
    // represent.
    if (f >= 2147483647.0) return std::numeric_limits<int>::max();
    if (f <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

// The first element seeds the result, so a list of only positive values does not yield 0.
template <typename T>
T MinOf(std::initializer_list<T> values) {
    if (values.size() == 0) return T(0);
    T best = *values.begin();
    for (T v : values) best = v < best ? v : best;
    return best;
}

template <typename T>
T MaxOf(std::initializer_list<T> values) {
    if (values.size() == 0) return T(0);
    T best = *values.begin();
    for (T v : values) best = v > best ? v : best;
    return best;
}

// Halves to even, independent of the floating-point rounding mode.
double RoundHalfEven(double f) {
    if (!std::isfinite(f)) return f;
    double lower = std::floor(f);
    double diff = f - lower;
    if (diff > 0.5) return lower + 1.0;
    if (diff < 0.5) return lower;
    // An exact half: -2.5 has lower -3, which is odd, so the result is -2.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

}  // namespace

float Mathf::Min(std::initializer_list<float> values) {
    return MinOf(values);
}
float Mathf::Max(std::initializer_list<float> values) {
    return MaxOf(values);
}
int Mathf::Min(std::initializer_list<int> values) {
    return MinOf(values);
}
int Mathf::Max(std::initializer_list<int> values) {
    return MaxOf(values);
}

float Mathf::Round(float f) {
    return static_cast<float>(RoundHalfEven(f));
}
int Mathf::RoundToInt(float f) {
    return SaturateToInt(RoundHalfEven(f));
}
int Mathf::FloorToInt(float f) {
    return SaturateToInt(std::floor(static_cast<double>(f)));
}
int Mathf::CeilToInt(float f) {
    return SaturateToInt(std::ceil(static_cast<double>(f)));
}

float Mathf::Repeat(float t, float length) {
    // The clamp absorbs rounding error in the subtraction.
    float r = Clamp(t - std::floor(t / length) * length, 0.0f, length);
    // A tiny negative t rounds up to exactly length; that is the same point as 0.
    return r >= length ? 0.0f : r;
}

float Mathf::PingPong(float t, float length) {
    // One full bounce takes twice the length: with length 3, t = 4 gives 3 - |4 - 3| = 2.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Mathf::LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return a + delta * Clamp01(t);
}

float Mathf::InverseLerp(float a, float b, float value) {
    if (a != b) return Clamp01((value - a) / (b - a));
    // Also works for a descending range: a = 10, b = 0, value = 4 gives 0.6.
    return 0.0f;
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
    // Landing exactly on target avoids jitter around it. A negative maxDelta fails this test and
    // moves away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // Aims at the unwrapped equivalent of target: from 350 towards 10 by 5, the goal is 370 and
    // the result 355.
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The cubic 3t² - 2t³ is flat at both ends; t = 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // Written as a negation so that NaN is also turned away; the division by deltaTime below
    // relies on it.
    if (!(deltaTime > 0.0f)) return current;
    // Keeps omega finite when the caller passes 0.
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Padé approximation of exp(-x), exact enough for any frame time and cheaper than exp.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    // Limiting the distance limits the speed; an infinite maxSpeed leaves change untouched.
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        // The output was just set to the target, so the spring comes to rest with velocity 0.
        currentVelocity = (output - originalTarget) / deltaTime;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
    // Moves the target to within half a turn of current, so the spring takes the short way and the
    // result may leave 0..360.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

int Mathf::NextPowerOfTwo(int value) {
    if (value <= 1) return 1;
    // 2^30 is the largest power of two an int can hold.
    if (value > (1 << 30)) return 1 << 30;
    // Subtracting one first keeps exact powers unchanged. For 100, 99 has its bits smeared to 127,
    // and adding one gives 128.
    unsigned v = static_cast<unsigned>(value) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1u);
}

int Mathf::ClosestPowerOfTwo(int value) {
    if (value <= 1) return 1;
    int next = NextPowerOfTwo(value);
    int prev = next >> 1;
    if (next == value) return value;
    // A tie goes up: 6 lies 2 from both 4 and 8 and gives 8.
    return (value - prev) < (next - value) ? prev : next;
}

float Mathf::GammaToLinearSpace(float value) {
    if (value <= 0.04045f) return value / 12.92f;
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float Mathf::LinearToGammaSpace(float value) {
    // Negative input becomes 0 here, whereas GammaToLinearSpace carries it through its linear
    // segment. Neither curve caps values above 1.
    if (value <= 0.0f) return 0.0f;
    if (value <= 0.0031308f) return value * 12.92f;
    return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

}  // namespace engine
