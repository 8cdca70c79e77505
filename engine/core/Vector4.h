/*
 * Provides a small float value type whose arithmetic is inline and mostly constexpr, with the
 * longer operations defined out of line. Static functions and operators build new vectors from
 * their arguments, while Set, Normalize, the compound operators and the mutable operator[] write
 * in place. Normalization, distance and tolerance tests all come down to the sums of squares in
 * magnitude and sqrMagnitude.
 */
#pragma once
// Four-component vector: homogeneous points, shader parameters, tangents.
// == is exact; use Approximately for a tolerance. Converts implicitly to and from Vector2 and Vector3
// (missing components are 0, extra ones are dropped).
#include <iosfwd>
#include <string>

#include "engine/core/Mathf.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
    // w becomes 0, which in homogeneous coordinates marks a direction; a point that a matrix
    // should translate needs w = 1 passed explicitly.
    constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}   // NOLINT: implicit by design
    constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}  // NOLINT: implicit by design
    // Drops w without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6), not (1, 2, 3).
    constexpr operator Vector3() const { return {x, y, z}; }                   // NOLINT: implicit by design
    constexpr operator Vector2() const { return {x, y}; }                      // NOLINT: implicit by design

    static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Vector4 positiveInfinity() {
        return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    }
    static constexpr Vector4 negativeInfinity() {
        return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity,
                Mathf::NegativeInfinity};
    }

    // 0..3 are x, y, z, w; any other index throws std::out_of_range.
    float& operator[](int index);
    float operator[](int index) const;

    float magnitude() const { return std::sqrt(x * x + y * y + z * z + w * w); }
    // Saves the square root, so compare it with a squared limit: for a distance of 3, test against
    // 9.
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    // Unit length, or zero for vectors shorter than 1e-5.
    Vector4 normalized() const;
    void Normalize() { *this = normalized(); }
    void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }
    std::string ToString() const;

    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b);
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t);
    // t is used as given, so values outside 0..1 extrapolate: from 10 to 20 with t = 1.5 gives 25.
    // Lerp clamps t first and then calls this.
    static constexpr Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    // Never overshoots target for a step of zero or more; a negative step moves away from it.
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta);
    static constexpr Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    // onNormal may have any length, since the result is divided by its squared length; a nearly
    // zero onNormal gives zero. Projecting (3, 4, 0, 0) on (2, 0, 0, 0) gives 2 * (6 / 4) = 3 in
    // x.
    static Vector4 Project(const Vector4& v, const Vector4& onNormal);
    static Vector4 Min(const Vector4& a, const Vector4& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static Vector4 Max(const Vector4& a, const Vector4& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }
    // Within maxDistance of each other (inclusive).
    static bool Approximately(const Vector4& a, const Vector4& b, float maxDistance = 1e-5f);

    friend constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& v) { return {-v.x, -v.y, -v.z, -v.w}; }
    friend constexpr Vector4 operator*(const Vector4& v, float d) {
        return {v.x * d, v.y * d, v.z * d, v.w * d};
    }
    friend constexpr Vector4 operator*(float d, const Vector4& v) {
        return {v.x * d, v.y * d, v.z * d, v.w * d};
    }
    // d is not checked: dividing by zero gives infinities or NaN under IEEE rules, not an
    // exception.
    friend constexpr Vector4 operator/(const Vector4& v, float d) {
        return {v.x / d, v.y / d, v.z / d, v.w / d};
    }
    // The sum is complete before it is assigned, so a += a works even though both references name
    // the same vector.
    friend constexpr Vector4& operator+=(Vector4& a, const Vector4& b) { return a = a + b; }
    friend constexpr Vector4& operator-=(Vector4& a, const Vector4& b) { return a = a - b; }
    friend constexpr Vector4& operator*=(Vector4& v, float d) { return v = v * d; }
    friend constexpr Vector4& operator/=(Vector4& v, float d) { return v = v / d; }
    // By float rules 0 equals -0, and a vector holding a NaN is unequal even to itself.
    friend constexpr bool operator==(const Vector4& a, const Vector4& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
    friend constexpr bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }
};

// Prints through mathformat::Exact, whereas ToString uses mathformat::Short, so the two texts may
// differ.
std::ostream& operator<<(std::ostream& out, const Vector4& v);

}  // namespace engine
