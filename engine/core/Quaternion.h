#pragma once
// Rotations as unit quaternions (x, y, z, w), in the engine's left-handed space with angles in degrees.
//
// Euler angles: Euler(x, y, z) turns z degrees about the z axis, then x about the x axis, then y about
// the y axis (all world axes), so Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) *
// AngleAxis(z, forward). eulerAngles() gives that decomposition back with every angle in [0, 360) and x
// in [0, 90] or [270, 360); at x = 90 or 270 (gimbal lock) z is 0 and y carries the whole turn.
//
// A positive angle about an axis turns clockwise when seen from the tip of the axis (left-hand rule):
// AngleAxis(90, up) turns forward into right.
//
// The raw constructor stores what it is given. Normalize(q) turns any 4-tuple into a unit quaternion
// (identity when it has no direction); rotations stored on objects should pass through it.
#include <iosfwd>
#include <string>

#include "engine/core/Vector3.h"

namespace engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // 0..3 are x, y, z, w; any other index throws std::out_of_range.
    float& operator[](int index);
    float operator[](int index) const;

    // Each angle in [0, 360), x in [0, 90] or [270, 360).
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& euler) { *this = Euler(euler); }
    Quaternion normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }
    // angle in degrees, 0..360; axis is unit length, (1, 0, 0) for the identity.
    void ToAngleAxis(float& angle, Vector3& axis) const;
    void SetLookRotation(const Vector3& view, const Vector3& up = Vector3::up()) {
        *this = LookRotation(view, up);
    }
    void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }
    std::string ToString() const;

    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
    static Quaternion AngleAxis(float angle, const Vector3& axis);
    // Looks along forward with the top towards up. Identity for a zero forward; when up is parallel to
    // forward, the smallest turn from the forward axis to forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    // The smallest turn taking the direction of from onto the direction of to.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    // Unit quaternion from any 4-tuple; identity for a zero, subnormal or non-finite one.
    static Quaternion Normalize(const Quaternion& q);
    static Quaternion Inverse(const Quaternion& q);
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // The angle in degrees (0..180) of the turn from a to b.
    static float Angle(const Quaternion& a, const Quaternion& b);
    // Component blend along the shorter way, normalised. t clamped to 0..1.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Constant angular speed along the shorter way. t clamped to 0..1.
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Turns from towards to by at most maxDegreesDelta degrees; a negative delta turns away.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
    // Same rotation within maxDegrees (q and -q are the same rotation).
    static bool Approximately(const Quaternion& a, const Quaternion& b, float maxDegrees = 1e-3f);
};

// Composition: (a * b) * v == a * (b * v), b applied first.
Quaternion operator*(const Quaternion& a, const Quaternion& b);
// Rotates v by q.
Vector3 operator*(const Quaternion& q, const Vector3& v);
inline Quaternion& operator*=(Quaternion& a, const Quaternion& b) {
    return a = a * b;
}
constexpr bool operator==(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
constexpr bool operator!=(const Quaternion& a, const Quaternion& b) {
    return !(a == b);
}

std::ostream& operator<<(std::ostream& out, const Quaternion& q);

}  // namespace engine
