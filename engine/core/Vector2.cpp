/*
 * Implements the Vector2 operations that need branches, square roots or trigonometry. Most are
 * pure functions of their arguments; SmoothDamp also updates the caller's velocity, which carries
 * its state from one step to the next. Functions that divide by a length first rule out zero or
 * very short vectors where those could reach the division.
 */
#include "engine/core/Vector2.h"

#include <stdexcept>

#include "engine/core/MathFormat.h"

namespace engine {

float& Vector2::operator[](int index) {
    switch (index) {
        case 0:
            return x;
        case 1:
            return y;
        default:
            throw std::out_of_range("Invalid Vector2 index!");
    }
}

float Vector2::operator[](int index) const {
    // Forwards to the mutable overload so the range check lives in one place; the element is only
    // read.
    return const_cast<Vector2&>(*this)[index];
}

Vector2 Vector2::normalized() const {
    float mag = magnitude();
    if (mag > 1e-5f) return *this / mag;
    return zero();
}

std::string Vector2::ToString() const {
    return mathformat::Short({x, y});
}

float Vector2::Distance(const Vector2& a, const Vector2& b) {
    return (a - b).magnitude();
}

Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    Vector2 toTarget = target - current;
    float sqrDist = toTarget.sqrMagnitude();
    // The zero test also prevents a division by zero below. A negative step skips the arrival test
    // and moves away from the target. From (0,0) towards (3,4) with step 2 the result is
    // (1.2,1.6).
    if (sqrDist == 0.0f || (maxDistanceDelta >= 0.0f && sqrDist <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + toTarget / std::sqrt(sqrDist) * maxDistanceDelta;
}

Vector2 Vector2::Reflect(const Vector2& direction, const Vector2& normal) {
    // A true mirror image needs a unit normal: (1,-1) against (0,1) gives (1,1).
    return direction - 2.0f * Dot(normal, direction) * normal;
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
    if (from.sqrMagnitude() == 0.0f || to.sqrMagnitude() == 0.0f) return 0.0f;
    // atan2 of cross and dot stays accurate for tiny and near-straight angles, where acos does not.
    double cross = static_cast<double>(from.x) * to.y - static_cast<double>(from.y) * to.x;
    double dot = static_cast<double>(from.x) * to.x + static_cast<double>(from.y) * to.y;
    // Dropping the sign of cross keeps the result within 0..180; SignedAngle puts a sign back.
    return static_cast<float>(std::atan2(std::fabs(cross), dot) * (180.0 / 3.14159265358979323846));
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    float sign = Mathf::Sign(from.x * to.y - from.y * to.x);
    return Angle(from, to) * sign;
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
    float sqr = v.sqrMagnitude();
    if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
    return v;
}

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    // Written as a negation so a NaN step also returns early, leaving the velocity untouched.
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A cheap rational approximation of exp(-x): at x = 1 it gives 1 / 2.715, about 0.368.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector2 change = current - target;
    Vector2 originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    float sqr = change.sqrMagnitude();
    // Limits the distance used by the spring, and so the speed; an infinite maxSpeed never
    // triggers it.
    if (sqr > maxChange * maxChange) change = change / std::sqrt(sqr) * maxChange;
    Vector2 moved = current - change;
    Vector2 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector2 output = moved + (change + temp) * decay;
    // A positive dot means the step went past the target, so it snaps there and stops.
    if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        currentVelocity = zero();
    }
    return output;
}

bool Vector2::Approximately(const Vector2& a, const Vector2& b, float maxDistance) {
    return (a - b).sqrMagnitude() <= maxDistance * maxDistance;
}

std::ostream& operator<<(std::ostream& out, const Vector2& v) {
    return out << mathformat::Exact({v.x, v.y});
}

}  // namespace engine
