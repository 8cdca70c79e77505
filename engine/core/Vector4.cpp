/*
 * Implements indexing, length-based operations and text output on top of the header's inline
 * arithmetic. Vector results come back as new values; the mutable operator[] alone hands out a
 * writable component.
 */
#include "engine/core/Vector4.h"

#include <stdexcept>

#include "engine/core/MathFormat.h"

namespace engine {

float& Vector4::operator[](int index) {
    switch (index) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        case 3:
            return w;
        default:
            throw std::out_of_range("Invalid Vector4 index!");
    }
}

float Vector4::operator[](int index) const {
    // The cast reuses the switch above; the component is copied out, so the const object is never
    // written.
    return const_cast<Vector4&>(*this)[index];
}

Vector4 Vector4::normalized() const {
    float mag = magnitude();
    if (mag > 1e-5f) return *this / mag;
    return zero();
}

std::string Vector4::ToString() const {
    return mathformat::Short({x, y, z, w});
}

float Vector4::Distance(const Vector4& a, const Vector4& b) {
    return (a - b).magnitude();
}

Vector4 Vector4::Lerp(const Vector4& a, const Vector4& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
    Vector4 toTarget = target - current;
    float sqrDist = toTarget.sqrMagnitude();
    // Zero distance is tested first because a negative maxDistanceDelta skips the second test and
    // would reach 0/0. At distance 5 a step of 2 covers two fifths of the way, 5 or more lands
    // exactly on target, and -2 moves away.
    if (sqrDist == 0.0f || (maxDistanceDelta >= 0.0f && sqrDist <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + toTarget / std::sqrt(sqrDist) * maxDistanceDelta;
}

Vector4 Vector4::Project(const Vector4& v, const Vector4& onNormal) {
    float sqr = Dot(onNormal, onNormal);
    // The limit is on the squared length, so it means a length near 3.2e-8.
    if (sqr < 1e-15f) return zero();
    return onNormal * (Dot(v, onNormal) / sqr);
}

bool Vector4::Approximately(const Vector4& a, const Vector4& b, float maxDistance) {
    return (a - b).sqrMagnitude() <= maxDistance * maxDistance;
}

std::ostream& operator<<(std::ostream& out, const Vector4& v) {
    return out << mathformat::Exact({v.x, v.y, v.z, v.w});
}

}  // namespace engine
