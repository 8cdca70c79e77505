/*
 * Defines a small float pair whose simple arithmetic is inline and mostly constexpr, leaving the
 * longer algorithms to the source file. Operations come in two styles: members such as Normalize,
 * Set and Scale change the vector in place, while static functions and binary operators return a
 * new value. Compound assignments are built on the binary operators, and inequality on equality,
 * so each rule is written once.
 */
#pragma once
// Two-component vector: screen and texture positions, touch deltas, 2D directions.
// == is exact; use Approximately for a tolerance.
#include <iosfwd>
#include <string>

#include "engine/core/Mathf.h"

namespace engine {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 one() { return {1.0f, 1.0f}; }
    static constexpr Vector2 up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 right() { return {1.0f, 0.0f}; }
    // Useful as the starting value when folding points with Min; negativeInfinity does the same
    // for Max.
    static constexpr Vector2 positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity}; }
    static constexpr Vector2 negativeInfinity() { return {Mathf::NegativeInfinity, Mathf::NegativeInfinity}; }

    // 0 is x, 1 is y; any other index throws std::out_of_range.
    float& operator[](int index);
    // Returns a copy, so elements of a const vector cannot be written through it.
    float operator[](int index) const;

    float magnitude() const { return std::sqrt(x * x + y * y); }
    // Skips the square root; compare it with a squared limit, as 25 against 5 * 5 for (3,4).
    constexpr float sqrMagnitude() const { return x * x + y * y; }
    // Unit length, or zero for vectors shorter than 1e-5.
    Vector2 normalized() const;
    // A vector too short to normalise becomes zero, so the result is not guaranteed to have length
    // 1.
    void Normalize() { *this = normalized(); }
    void Set(float newX, float newY) {
        x = newX;
        y = newY;
    }
    void Scale(const Vector2& s) {
        x *= s.x;
        y *= s.y;
    }
    std::string ToString() const;

    // Positive when the vectors point less than 90 degrees apart, 0 when perpendicular, negative
    // beyond that.
    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b);
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t);
    // A t outside 0..1 extrapolates: from (0,0) to (10,0), t = 1.5 gives (15,0). Lerp clamps t
    // first and then calls this.
    static constexpr Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    // The vector rotated 90 degrees counter-clockwise.
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
    static Vector2 Reflect(const Vector2& direction, const Vector2& normal);
    // Unsigned angle in degrees, 0..180; 0 when either vector is zero.
    static float Angle(const Vector2& from, const Vector2& to);
    // Positive when to lies counter-clockwise of from.
    static float SignedAngle(const Vector2& from, const Vector2& to);
    // Shortens but never lengthens: (3,4) limited to 2.5 becomes (1.5,2), and a shorter vector
    // comes back unchanged.
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
    // Works per component, so the result may equal neither input: (1,5) and (3,2) give (1,2), the
    // lower corner of their bounding box.
    static Vector2 Min(const Vector2& a, const Vector2& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static Vector2 Max(const Vector2& a, const Vector2& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    // Eases current towards target, with smoothTime setting how quickly. The caller must keep
    // currentVelocity between calls and use a separate one for each smoothed value, since it is
    // read and rewritten on each step with a positive deltaTime.
    static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                              float smoothTime, float maxSpeed, float deltaTime);
    static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                              float smoothTime, float deltaTime) {
        return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, deltaTime);
    }
    // Within maxDistance of each other (inclusive).
    static bool Approximately(const Vector2& a, const Vector2& b, float maxDistance = 1e-5f);

    friend constexpr Vector2 operator+(const Vector2& a, const Vector2& b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2 operator-(const Vector2& a, const Vector2& b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2 operator-(const Vector2& v) { return {-v.x, -v.y}; }
    // Component-wise, as the 2D vector of the game code's library multiplies.
    friend constexpr Vector2 operator*(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    // No zero check: under IEEE arithmetic a zero divisor component gives infinity, or NaN for 0 /
    // 0.
    friend constexpr Vector2 operator/(const Vector2& a, const Vector2& b) { return {a.x / b.x, a.y / b.y}; }
    friend constexpr Vector2 operator*(const Vector2& v, float d) { return {v.x * d, v.y * d}; }
    friend constexpr Vector2 operator*(float d, const Vector2& v) { return {v.x * d, v.y * d}; }
    friend constexpr Vector2 operator/(const Vector2& v, float d) { return {v.x / d, v.y / d}; }
    friend constexpr Vector2& operator+=(Vector2& a, const Vector2& b) { return a = a + b; }
    friend constexpr Vector2& operator-=(Vector2& a, const Vector2& b) { return a = a - b; }
    friend constexpr Vector2& operator*=(Vector2& v, float d) { return v = v * d; }
    friend constexpr Vector2& operator/=(Vector2& v, float d) { return v = v / d; }
    // Plain float comparison: 0 equals -0, and a vector holding NaN is not equal even to itself.
    friend constexpr bool operator==(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }
};

std::ostream& operator<<(std::ostream& out, const Vector2& v);

}  // namespace engine
