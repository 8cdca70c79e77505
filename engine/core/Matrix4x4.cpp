/*
 * Builds, combines, inverts and prints 4x4 matrices. The 16 floats are stored column by column, so
 * element (r, c) is m[r + 4 * c], and vectors are columns multiplied from the right. In an affine
 * matrix the first three columns are therefore the transformed axes and m[12] to m[14] the
 * translation. The factories write elements directly, and those that start from a default-built
 * matrix rely on its being all zero. Bad indices throw, while a matrix that cannot be inverted
 * gives the zero matrix.
 */
#include "engine/core/Matrix4x4.h"

#include <stdexcept>

#include "engine/core/MathFormat.h"

namespace engine {

float& Matrix4x4::operator[](int index) {
    if (index < 0 || index >= 16) throw std::out_of_range("Invalid matrix index!");
    return m[index];
}

float Matrix4x4::operator[](int index) const {
    // Shares the range check of the non-const form; the cast is harmless because the element is
    // only read.
    return const_cast<Matrix4x4&>(*this)[index];
}

Vector4 Matrix4x4::GetColumn(int index) const {
    if (index < 0 || index >= 4) throw std::out_of_range("Invalid column index!");
    // A column is four neighbouring floats, whereas a row, as in GetRow, takes every fourth one.
    const float* c = m + index * 4;
    return {c[0], c[1], c[2], c[3]};
}

Vector4 Matrix4x4::GetRow(int index) const {
    if (index < 0 || index >= 4) throw std::out_of_range("Invalid row index!");
    return {m[index], m[4 + index], m[8 + index], m[12 + index]};
}

void Matrix4x4::SetColumn(int index, const Vector4& column) {
    if (index < 0 || index >= 4) throw std::out_of_range("Invalid column index!");
    float* c = m + index * 4;
    c[0] = column.x, c[1] = column.y, c[2] = column.z, c[3] = column.w;
}

void Matrix4x4::SetRow(int index, const Vector4& row) {
    if (index < 0 || index >= 4) throw std::out_of_range("Invalid row index!");
    m[index] = row.x, m[4 + index] = row.y, m[8 + index] = row.z, m[12 + index] = row.w;
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t(r, c) = (*this)(c, r);
    return t;
}

namespace {

// Cofactor expansion in double; a holds the 16 elements in column-major order.
double Determinant(const double* a, double* inv) {
    // Fills inv with the adjugate, the transposed cofactors, also in column-major order. Dividing
    // it by the returned determinant gives the inverse, so inverse() needs no second pass.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The first column of a times the first row of the adjugate, reusing cofactors already
    // computed.
    return a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
}

}  // namespace

float Matrix4x4::determinant() const {
    double a[16], inv[16];
    // Widened to double because the cofactors are sums of triple products that can nearly cancel,
    // which would cost a float much of its precision.
    for (int i = 0; i < 16; ++i) a[i] = m[i];
    return static_cast<float>(Determinant(a, inv));
}

Matrix4x4 Matrix4x4::inverse() const {
    double a[16], inv[16];
    for (int i = 0; i < 16; ++i) a[i] = m[i];
    double det = Determinant(a, inv);
    // Only an exact zero or a non-finite determinant counts as singular; a tiny one still goes on
    // to the division.
    if (det == 0.0 || !std::isfinite(det)) return zero();
    Matrix4x4 out;
    for (int i = 0; i < 16; ++i) {
        double v = inv[i] / det;
        // A very small determinant can overflow the quotient, and one bad element discards the
        // whole result.
        if (!std::isfinite(v)) return zero();
        out.m[i] = static_cast<float>(v);
    }
    return out;
}

bool Matrix4x4::isIdentity() const {
    // Compares exactly, so a product that is identity only up to rounding does not count;
    // Approximately takes a tolerance.
    return *this == identity();
}

Vector3 Matrix4x4::lossyScale() const {
    // The lengths of the three axis columns. A length has no sign, so a scale of -2 reads back as
    // 2, and with shear the values are not a full description of the matrix.
    return {Vector3(m[0], m[1], m[2]).magnitude(), Vector3(m[4], m[5], m[6]).magnitude(),
            Vector3(m[8], m[9], m[10]).magnitude()};
}

Quaternion Matrix4x4::rotation() const {
    // The third column is where the z axis goes and the second where y goes. The x column is not
    // consulted, so mirroring along x does not show in the result.
    Vector3 forward{m[8], m[9], m[10]};
    Vector3 up{m[4], m[5], m[6]};
    return Quaternion::LookRotation(forward, up);
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    // For an affine matrix w is 1 and the division changes nothing. A projection makes w depend on
    // the point, and dividing by it gives the perspective.
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    float inv = 1.0f / w;
    return {x * inv, y * inv, z * inv};
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    // Leaves out the bottom row and the division, so it agrees with MultiplyPoint only when that
    // row is 0, 0, 0, 1.
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    // A direction has no position, so the translation in m[12] to m[14] is left out. Scale still
    // applies, and the result may change length.
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

std::string Matrix4x4::ToString() const {
    std::string out;
    for (int r = 0; r < 4; ++r) {
        Vector4 row = GetRow(r);
        out += mathformat::Join({row.x, row.y, row.z, row.w}, "%.5f", "");
        // Join was given an empty opening but still appends ")", which is removed here.
        out.pop_back();
        out += "\n";
    }
    return out;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
    Matrix4x4 t = identity();
    t.m[12] = v.x, t.m[13] = v.y, t.m[14] = v.z;
    return t;
}

Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    // The doubled products come from expanding the quaternion rotation, which assumes q has unit
    // length; another length would give a matrix that is not a pure rotation.
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Matrix4x4 r;
    r(0, 0) = 1.0f - (yy + zz), r(0, 1) = xy - wz, r(0, 2) = xz + wy;
    r(1, 0) = xy + wz, r(1, 1) = 1.0f - (xx + zz), r(1, 2) = yz - wx;
    r(2, 0) = xz - wy, r(2, 1) = yz + wx, r(2, 2) = 1.0f - (xx + yy);
    r(3, 3) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
    Matrix4x4 s;
    s(0, 0) = v.x, s(1, 1) = v.y, s(2, 2) = v.z, s(3, 3) = 1.0f;
    return s;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    Matrix4x4 r = Rotate(rotation);
    // Scaling the columns of the rotation equals multiplying by a scale matrix on the right, so
    // the result matches Translate * Rotate * Scale without two full products. A point is scaled
    // first, then rotated, then moved.
    for (int i = 0; i < 3; ++i) {
        r.m[i] *= scale.x;
        r.m[4 + i] *= scale.y;
        r.m[8 + i] *= scale.z;
    }
    r.m[12] = position.x, r.m[13] = position.y, r.m[14] = position.z;
    return r;
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    // Places an object at from and turns it towards to. This maps local space to the outer space;
    // a view matrix would be its inverse.
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
    // fov is the full vertical angle in degrees: aspect divides only the x scale below, so a wider
    // view shows more at the sides.
    double f = 1.0 / std::tan(static_cast<double>(fov) * Mathf::Deg2Rad * 0.5);
    double depth = static_cast<double>(zNear) - zFar;
    Matrix4x4 p;
    p(0, 0) = static_cast<float>(f / aspect);
    p(1, 1) = static_cast<float>(f);
    // The camera looks along -z, and depth lands in -1..1. With zNear = 1 and zFar = 3 these two
    // elements are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
    p(2, 2) = static_cast<float>((static_cast<double>(zFar) + zNear) / depth);
    p(2, 3) = static_cast<float>(2.0 * zFar * zNear / depth);
    // Makes w equal to -z, the distance in front of the camera by which MultiplyPoint divides.
    p(3, 2) = -1.0f;
    return p;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 o;
    // Each axis is scaled to a width of 2 and then shifted to centre on 0: left = 0 and right = 10
    // give 0.2 and an offset of -1, so 0 maps to -1 and 10 to 1.
    o(0, 0) = 2.0f / (right - left);
    o(1, 1) = 2.0f / (top - bottom);
    // Negative because the view runs along -z: z = -zNear maps to -1 and z = -zFar to 1.
    o(2, 2) = -2.0f / (zFar - zNear);
    o(0, 3) = -(right + left) / (right - left);
    o(1, 3) = -(top + bottom) / (top - bottom);
    o(2, 3) = -(zFar + zNear) / (zFar - zNear);
    o(3, 3) = 1.0f;
    return o;
}

Matrix4x4 Matrix4x4::Frustum(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 f;
    f(0, 0) = 2.0f * zNear / (right - left);
    f(1, 1) = 2.0f * zNear / (top - bottom);
    // The off-centre shift sits in the z column, so that after the division by w = -z it is the
    // same at every depth. It is 0 when left and right are symmetric.
    f(0, 2) = (right + left) / (right - left);
    f(1, 2) = (top + bottom) / (top - bottom);
    f(2, 2) = -(zFar + zNear) / (zFar - zNear);
    f(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    f(3, 2) = -1.0f;
    return f;
}

bool Matrix4x4::Approximately(const Matrix4x4& a, const Matrix4x4& b, float tolerance) {
    // The tolerance is absolute and applies to each element. The negated comparison makes a NaN
    // element fail.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m[i] - b.m[i]) <= tolerance)) return false;
    return true;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 out;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // Rows of a meet columns of b, so the product applied to a vector performs b first and
            // then a; swapping the operands generally changes the result.
            out(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
        }
    }
    return out;
}

Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
    // Uses all four components without dividing by w: w = 1 picks up the translation, w = 0
    // ignores it.
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
            a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    // Exact comparison: a matrix holding NaN is not equal even to itself, while 0 and -0 match.
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

std::ostream& operator<<(std::ostream& out, const Matrix4x4& m) {
    out << "[";
    for (int r = 0; r < 4; ++r) {
        Vector4 row = m.GetRow(r);
        // Nine significant digits are enough to tell any two different floats apart in test
        // output.
        out << (r ? "; " : "") << mathformat::Exact({row.x, row.y, row.z, row.w});
    }
    return out << "]";
}

}  // namespace engine
