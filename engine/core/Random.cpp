/*
 * Draws pseudo-random integers, floats, points and rotations from one process-wide state of four
 * words. The shaped draws are built on value() and Range(), which rest on NextUInt(), the one step
 * that advances the state. Callers therefore share a single sequence, and an extra draw anywhere
 * shifts what later callers get.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {

namespace {
struct State {
    std::uint32_t x, y, z, w;
};
State g_state{123456789u, 362436069u, 521288629u, 88675123u};
}  // namespace

void Random::InitState(std::uint32_t seed) {
    // Spread the seed over the four words (the same recurrence as the reference xorshift seeding).
    g_state.x = seed;
    // The added 1 keeps the state from being all zero, where xorshift would stay at zero for good:
    // seed 0 gives y = 1.
    g_state.y = g_state.x * 1812433253u + 1u;
    g_state.z = g_state.y * 1812433253u + 1u;
    g_state.w = g_state.z * 1812433253u + 1u;
}

std::uint32_t Random::NextUInt() {
    std::uint32_t t = g_state.x ^ (g_state.x << 11);
    g_state.x = g_state.y;
    g_state.y = g_state.z;
    g_state.z = g_state.w;
    g_state.w = g_state.w ^ (g_state.w >> 19) ^ t ^ (t >> 8);
    return g_state.w;
}

int Random::Range(int min, int max) {
    if (min == max) return min;
    if (min > max) std::swap(min, max);
    // Taken in 64 bits because the distance from INT_MIN to INT_MAX overflows int. Range(5, 2) is
    // swapped to 2..5, so span is 3 and the results are 2, 3 or 4.
    std::uint64_t span = std::uint64_t(std::int64_t(max) - std::int64_t(min));
    return int(std::int64_t(min) + std::int64_t(NextUInt() % span));
}

float Random::value() { return float(NextUInt() & 0x7FFFFFu) / float(0x7FFFFFu); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

Vector2 Random::insideUnitCircle() {
    float a = Range(0.0f, 6.2831853f);
    // Area grows with the square of the radius, so the root spreads points evenly instead of
    // crowding the centre.
    float r = std::sqrt(value());
    return {r * std::cos(a), r * std::sin(a)};
}

Vector3 Random::onUnitSphere() {
    float z = Range(-1.0f, 1.0f);
    float a = Range(0.0f, 6.2831853f);
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

Vector3 Random::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

Quaternion Random::rotation() {
    // Uniform over rotations (Shoemake).
    float u1 = value(), u2 = Range(0.0f, 6.2831853f), u3 = Range(0.0f, 6.2831853f);
    float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return Quaternion(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3));
}

}  // namespace engine
