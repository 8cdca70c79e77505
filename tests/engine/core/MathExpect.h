/*
 * The Near overloads and the two angle checks reach a verdict and hand it to Describe, which turns
 * it into a GoogleTest result. The checks are meant to be wrapped in EXPECT_TRUE, which prints
 * that result's message.
 */
#pragma once
// Tolerance checks for the maths tests, printing both values on failure.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/Math.h"

namespace mathtest {

// The caller has already decided ok; tol appears only in the message. T needs a stream output
// operator, and the text is built only on failure.
template <typename T>
::testing::AssertionResult Describe(bool ok, const T& actual, const T& expected, float tol) {
    if (ok) return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << "actual " << actual << " expected " << expected << " tolerance " << tol;
    return ::testing::AssertionFailure() << out.str();
}

inline ::testing::AssertionResult Near(const engine::Vector3& a, const engine::Vector3& b,
                                       float tol = 1e-5f) {
    return Describe(engine::Vector3::Approximately(a, b, tol), a, b, tol);
}
inline ::testing::AssertionResult Near(const engine::Vector2& a, const engine::Vector2& b,
                                       float tol = 1e-5f) {
    return Describe(engine::Vector2::Approximately(a, b, tol), a, b, tol);
}
inline ::testing::AssertionResult Near(const engine::Color& a, const engine::Color& b, float tol = 1e-5f) {
    return Describe(engine::Color::Approximately(a, b, tol), a, b, tol);
}
inline ::testing::AssertionResult Near(const engine::Matrix4x4& a, const engine::Matrix4x4& b,
                                       float tol = 1e-5f) {
    return Describe(engine::Matrix4x4::Approximately(a, b, tol), a, b, tol);
}
// Same rotation within tol degrees (q and -q count as equal).
inline ::testing::AssertionResult SameRotation(const engine::Quaternion& a, const engine::Quaternion& b,
                                               float tolDegrees = 1e-3f) {
    return Describe(engine::Quaternion::Approximately(a, b, tolDegrees), a, b, tolDegrees);
}
// Euler triples compared angle by angle, modulo 360.
inline ::testing::AssertionResult SameAngles(const engine::Vector3& a, const engine::Vector3& b,
                                             float tol = 1e-3f) {
    bool ok = true;
    // DeltaAngle removes full turns, so 270 and -90 count as equal. The triples must still match
    // angle by angle: (180, 180, 180) and (0, 0, 0) are the same rotation but fail here, where
    // SameRotation is the check to use.
    for (int i = 0; i < 3; ++i) ok = ok && std::fabs(engine::Mathf::DeltaAngle(a[i], b[i])) <= tol;
    return Describe(ok, a, b, tol);
}

}  // namespace mathtest
