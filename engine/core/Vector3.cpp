/*
 * Implements the three-component counterparts of the vector operations, adding spherical
 * interpolation and projection. Angle and SlerpUnclamped compute in double and narrow to float
 * only at the end, which limits rounding error for nearly parallel directions. The clamped
 * interpolations limit t and delegate to the unclamped ones, and ProjectOnPlane and SignedAngle
 * build on Project and Angle. SmoothDamp alone writes to an argument, the velocity the caller
 * carries between steps.
 */
#include "engine/core/Vector3.h"

#include <stdexcept>

#include "engine/core/MathFormat.h"

namespace engine {

namespace {
constexpr double kRad2Deg = 180.0 / 3.14159265358979323846;
}

float& Vector3::operator[](int index) {
    switch (index) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        default:
            throw std::out_of_range("Invalid Vector3 index!");
    }
}

float Vector3::operator[](int index) const {
    return const_cast<Vector3&>(*this)[index];
}

// The threshold avoids dividing by a tiny length, which would blow rounding noise up into an
// arbitrary direction.
Vector3 Vector3::normalized() const {
    float mag = magnitude();
    if (mag > 1e-5f) return *this / mag;
    return zero();
}

std::string Vector3::ToString() const {
    return mathformat::Short({x, y, z});
}

float Vector3::Distance(const Vector3& a, const Vector3& b) {
    return (a - b).magnitude();
}

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::Slerp(const Vector3& a, const Vector3& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

// Rotates from a's direction towards b's at a constant rate while the length changes linearly. For
// (2,0,0) and (0,4,0) at t = 0.5 the angle is 45 degrees and the length 3, giving about
// (2.12,2.12,0).
Vector3 Vector3::SlerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    double magA = a.magnitude();
    double magB = b.magnitude();
    // A near-zero vector has no reliable direction to rotate, so a straight blend is used.
    if (magA < 1e-5 || magB < 1e-5) return LerpUnclamped(a, b, t);
    double ax = a.x / magA, ay = a.y / magA, az = a.z / magA;
    double bx = b.x / magB, by = b.y / magB, bz = b.z / magB;
    double dot = ax * bx + ay * by + az * bz;
    // The unit direction in the plane of a and b, perpendicular to a.
    double px = bx - ax * dot, py = by - ay * dot, pz = bz - az * dot;
    double plen = std::sqrt(px * px + py * py + pz * pz);
    double angle = std::atan2(plen, dot) * t;
    // The perpendicular part vanishes when the directions are parallel. Same direction needs no
    // rotation; opposite ones need a substitute axis, since dividing by plen would fail.
    if (plen < 1e-9) {
        if (dot > 0.0) return LerpUnclamped(a, b, t);
        // Opposite directions: any perpendicular plane will do.
        Vector3 axis = Cross(Vector3(static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(az)),
                             std::fabs(ax) < 0.9 ? right() : up());
        // The helper axis switches from right to up when a lies close to x, so the cross product
        // here is not near zero.
        axis.Normalize();
        px = axis.x, py = axis.y, pz = axis.z;
        plen = 1.0;
    }
    px /= plen, py /= plen, pz /= plen;
    // Lengths were divided out earlier, so they are blended separately and applied to the rotated
    // unit direction.
    double mag = magA + (magB - magA) * t;
    double c = std::cos(angle), s = std::sin(angle);
    return {static_cast<float>((ax * c + px * s) * mag), static_cast<float>((ay * c + py * s) * mag),
            static_cast<float>((az * c + pz * s) * mag)};
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    Vector3 toTarget = target - current;
    float sqrDist = toTarget.sqrMagnitude();
    if (sqrDist == 0.0f || (maxDistanceDelta >= 0.0f && sqrDist <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + toTarget / std::sqrt(sqrDist) * maxDistanceDelta;
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    float sqr = Dot(onNormal, onNormal);
    if (sqr < 1e-15f) return zero();
    // Dividing by the squared length lets onNormal have any length: (2,3,0) onto (0,2,0) is 6 / 4
    // times (0,2,0), which is (0,3,0).
    return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    // With a near-zero normal Project returns zero, so v comes back unchanged.
    return v - Project(v, planeNormal);
}

Vector3 Vector3::Reflect(const Vector3& direction, const Vector3& normal) {
    return direction - 2.0f * Dot(normal, direction) * normal;
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    if (from.sqrMagnitude() == 0.0f || to.sqrMagnitude() == 0.0f) return 0.0f;
    // atan2 of |cross| and dot stays accurate for tiny and near-straight angles, where acos does not.
    double fx = from.x, fy = from.y, fz = from.z, tx = to.x, ty = to.y, tz = to.z;
    double cx = fy * tz - fz * ty, cy = fz * tx - fx * tz, cz = fx * ty - fy * tx;
    double cross = std::sqrt(cx * cx + cy * cy + cz * cz);
    double dot = fx * tx + fy * ty + fz * tz;
    return static_cast<float>(std::atan2(cross, dot) * kRad2Deg);
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // In 3D the turn has no sign of its own; axis picks the side it is viewed from, and reversing
    // axis flips the sign.
    return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    float sqr = v.sqrMagnitude();
    if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
    return v;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float k = omega * deltaTime;
    float decay = 1.0f / (1.0f + k + 0.48f * k * k + 0.235f * k * k * k);
    Vector3 change = current - target;
    float maxChange = maxSpeed * smoothTime;
    float sqr = change.sqrMagnitude();
    if (sqr > maxChange * maxChange) change = change / std::sqrt(sqr) * maxChange;
    // The spring aims at this point, which equals target unless the distance was clamped above.
    Vector3 moved = current - change;
    Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    // Must run before the output is computed only in the sense that it needs the old velocity
    // already folded into temp; temp itself stays unchanged for the output.
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector3 output = moved + (change + temp) * decay;
    // Never overshoot the target.
    if (Dot(target - current, output - target) > 0.0f) {
        output = target;
        currentVelocity = zero();
    }
    return output;
}

bool Vector3::Approximately(const Vector3& a, const Vector3& b, float maxDistance) {
    // Compares squared lengths to avoid a square root; the sign of maxDistance is lost by
    // squaring.
    return (a - b).sqrMagnitude() <= maxDistance * maxDistance;
}

std::ostream& operator<<(std::ostream& out, const Vector3& v) {
    return out << mathformat::Exact({v.x, v.y, v.z});
}

}  // namespace engine
