#pragma once
// 4x4 float matrix acting on column vectors (p' = M * p), so M = A * B applies B first.
//
// Storage is column-major: m[column * 4 + row], the layout OpenGL takes without transposing. m(row,
// column) reads one element; column 3 of an affine matrix holds the translation.
//
// Projections follow the OpenGL clip convention: view space looks down -z and clip z runs -1..1. A
// camera's view matrix is therefore Scale(1, 1, -1) * inverse(camera's local-to-world), turning the
// engine's z-forward space into that view space.
#include <iosfwd>
#include <string>

#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/core/Vector4.h"

namespace engine {

struct Matrix4x4 {
    float m[16] = {};

    constexpr Matrix4x4() = default;
    // From four columns.
    constexpr Matrix4x4(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
        : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}

    static constexpr Matrix4x4 zero() { return {}; }
    static constexpr Matrix4x4 identity() { return {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}; }

    constexpr float& operator()(int row, int column) { return m[column * 4 + row]; }
    constexpr float operator()(int row, int column) const { return m[column * 4 + row]; }
    // Column-major index 0..15; any other index throws std::out_of_range.
    float& operator[](int index);
    float operator[](int index) const;
    const float* data() const { return m; }

    Vector4 GetColumn(int index) const;
    Vector4 GetRow(int index) const;
    void SetColumn(int index, const Vector4& column);
    void SetRow(int index, const Vector4& row);
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

    // Zero matrix when singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;
    bool isIdentity() const;
    // The rotation of an affine matrix with positive scale; identity when the axes are degenerate.
    Quaternion rotation() const;
    // Lengths of the first three columns.
    Vector3 lossyScale() const;

    // Full transform with the perspective divide.
    Vector3 MultiplyPoint(const Vector3& p) const;
    // Affine transform (rotation, scale, translation); cheaper, ignores the bottom row.
    Vector3 MultiplyPoint3x4(const Vector3& p) const;
    // Directions: rotation and scale only.
    Vector3 MultiplyVector(const Vector3& v) const;
    std::string ToString() const;

    // Translation * rotation * scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& v);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& v);
    static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
    static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
    // An object-to-world matrix placing an object at from, looking at to.
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);
    // fov is the vertical field of view in degrees; aspect is width / height.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 Frustum(float left, float right, float bottom, float top, float zNear, float zFar);
    // Every element within tolerance.
    static bool Approximately(const Matrix4x4& a, const Matrix4x4& b, float tolerance = 1e-5f);
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, const Vector4& v);
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) {
    return !(a == b);
}

std::ostream& operator<<(std::ostream& out, const Matrix4x4& m);

}  // namespace engine
