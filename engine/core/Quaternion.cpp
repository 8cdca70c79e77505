#include "engine/core/Quaternion.h"

#include <stdexcept>

#include "engine/core/MathFormat.h"

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg2Rad = kPi / 180.0;
constexpr double kRad2Deg = 180.0 / kPi;

// Rotation work is done in double and rounded once at the end, so conversions round-trip to float
// precision even near gimbal lock.
struct Q {
    double x, y, z, w;
};

Q Mul(const Q& a, const Q& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Unit form, or nothing when the tuple has no direction (zero, subnormal, infinite or NaN).
bool Unit(const Quaternion& q, Q& out) {
    double x = q.x, y = q.y, z = q.z, w = q.w;
    double n = x * x + y * y + z * z + w * w;
    if (!std::isfinite(n) || n < 1e-60) return false;
    double inv = 1.0 / std::sqrt(n);
    out = {x * inv, y * inv, z * inv, w * inv};
    return true;
}

Quaternion ToFloat(const Q& q) {
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
            static_cast<float>(q.w)};
}

// Degrees wrapped into [0, 360) after rounding to float (so 359.99999999 does not come out as 360).
float WrapDegrees(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0) r += 360.0;
    float f = static_cast<float>(r);
    if (f >= 360.0f || f == 0.0f) f = 0.0f;  // also turns -0 into 0
    return f;
}

// Quaternion of the rotation whose matrix has columns (r, u, f), assumed orthonormal.
Q FromBasis(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
            double m22) {
    Q q;
    double trace = m00 + m11 + m22;
    if (trace > 0.0) {
        double s = std::sqrt(trace + 1.0) * 2.0;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25 * s};
    } else if (m00 > m11 && m00 > m22) {
        double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
        q = {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
        q = {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
    }
    double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// Half-way construction: exact for any angle short of 180 degrees.
Q FromTo(double ax, double ay, double az, double bx, double by, double bz) {
    double la = std::sqrt(ax * ax + ay * ay + az * az);
    double lb = std::sqrt(bx * bx + by * by + bz * bz);
    if (la < 1e-20 || lb < 1e-20) return {0, 0, 0, 1};
    ax /= la, ay /= la, az /= la;
    bx /= lb, by /= lb, bz /= lb;
    double dot = ax * bx + ay * by + az * bz;
    if (dot < -1.0 + 1e-12) {
        // Opposite: half a turn about any axis perpendicular to a.
        double px, py, pz;
        if (std::fabs(ax) < 0.9) {
            px = 0.0, py = az, pz = -ay;  // a x right
        } else {
            px = -az, py = 0.0, pz = ax;  // a x up
        }
        double lp = std::sqrt(px * px + py * py + pz * pz);
        return {px / lp, py / lp, pz / lp, 0.0};
    }
    Q q{ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx, 1.0 + dot};
    double n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

Q SlerpQ(Q a, Q b, double t) {
    double dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (dot < 0.0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    double wa, wb;
    if (dot > 0.9999999) {
        wa = 1.0 - t;
        wb = t;
    } else {
        // Half the angle between a and b, from the chord and its complement for accuracy.
        double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z, dw = a.w - b.w;
        double sx = a.x + b.x, sy = a.y + b.y, sz = a.z + b.z, sw = a.w + b.w;
        double theta = 2.0 * std::atan2(std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw),
                                        std::sqrt(sx * sx + sy * sy + sz * sz + sw * sw));
        double s = std::sin(theta);
        wa = std::sin((1.0 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    Q r{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
    double n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    if (!(n > 0.0)) return {0, 0, 0, 1};
    return {r.x / n, r.y / n, r.z / n, r.w / n};
}

Q UnitOrIdentity(const Quaternion& q) {
    Q u;
    if (!Unit(q, u)) u = {0, 0, 0, 1};
    return u;
}

}  // namespace

float& Quaternion::operator[](int index) {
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
            throw std::out_of_range("Invalid Quaternion index!");
    }
}

float Quaternion::operator[](int index) const {
    return const_cast<Quaternion&>(*this)[index];
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    Q u;
    if (!Unit(q, u)) return identity();
    return ToFloat(u);
}

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
    double hx = std::fmod(static_cast<double>(ex), 360.0) * kDeg2Rad * 0.5;
    double hy = std::fmod(static_cast<double>(ey), 360.0) * kDeg2Rad * 0.5;
    double hz = std::fmod(static_cast<double>(ez), 360.0) * kDeg2Rad * 0.5;
    Q qx{std::sin(hx), 0, 0, std::cos(hx)};
    Q qy{0, std::sin(hy), 0, std::cos(hy)};
    Q qz{0, 0, std::sin(hz), std::cos(hz)};
    return ToFloat(Mul(Mul(qy, qx), qz));
}

Vector3 Quaternion::eulerAngles() const {
    Q q = UnitOrIdentity(*this);
    // The rotation matrix is Ry * Rx * Rz; these are the elements the decomposition needs.
    double m02 = 2.0 * (q.x * q.z + q.w * q.y);
    double m12 = 2.0 * (q.y * q.z - q.w * q.x);
    double m22 = 1.0 - 2.0 * (q.x * q.x + q.y * q.y);
    double m10 = 2.0 * (q.x * q.y + q.w * q.z);
    double m11 = 1.0 - 2.0 * (q.x * q.x + q.z * q.z);
    double m00 = 1.0 - 2.0 * (q.y * q.y + q.z * q.z);
    double m20 = 2.0 * (q.x * q.z - q.w * q.y);
    // m12 = -sin(x); (m10, m11) = cos(x) * (sin z, cos z); (m02, m22) = cos(x) * (sin y, cos y).
    double cosX = std::sqrt(m10 * m10 + m11 * m11);
    double ax, ay, az;
    if (cosX > 1e-6) {
        ax = std::atan2(-m12, cosX);
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Gimbal lock: only y - z (or y + z) is defined; put all of it in y. Within 1e-6 of the lock
        // the error of snapping x is below float precision of the angles.
        ax = m12 < 0.0 ? kPi / 2.0 : -kPi / 2.0;
        az = 0.0;
        ay = std::atan2(-m20, m00);
    }
    return {WrapDegrees(ax * kRad2Deg), WrapDegrees(ay * kRad2Deg), WrapDegrees(az * kRad2Deg)};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
    double ax = axis.x, ay = axis.y, az = axis.z;
    double len = std::sqrt(ax * ax + ay * ay + az * az);
    if (!(len > 1e-20) || !std::isfinite(len)) return identity();
    double half = std::fmod(static_cast<double>(angle), 360.0) * kDeg2Rad * 0.5;
    double s = std::sin(half) / len;
    return ToFloat({ax * s, ay * s, az * s, std::cos(half)});
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    Q q = UnitOrIdentity(*this);
    double s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (s < 1e-12) {
        angle = 0.0f;
        axis = Vector3::right();
        return;
    }
    angle = static_cast<float>(2.0 * std::atan2(s, q.w) * kRad2Deg);
    axis = {static_cast<float>(q.x / s), static_cast<float>(q.y / s), static_cast<float>(q.z / s)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
    double fx = forward.x, fy = forward.y, fz = forward.z;
    double fl = std::sqrt(fx * fx + fy * fy + fz * fz);
    if (!(fl > 1e-20) || !std::isfinite(fl)) return identity();
    fx /= fl, fy /= fl, fz /= fl;
    // right = up x forward, then the true up = forward x right.
    double ux = up.x, uy = up.y, uz = up.z;
    double rx = uy * fz - uz * fy, ry = uz * fx - ux * fz, rz = ux * fy - uy * fx;
    double rl = std::sqrt(rx * rx + ry * ry + rz * rz);
    double ul = std::sqrt(ux * ux + uy * uy + uz * uz);
    if (!(rl > 1e-9 * ul) || !std::isfinite(rl)) return ToFloat(FromTo(0, 0, 1, fx, fy, fz));
    rx /= rl, ry /= rl, rz /= rl;
    double vx = fy * rz - fz * ry, vy = fz * rx - fx * rz, vz = fx * ry - fy * rx;
    return ToFloat(FromBasis(rx, vx, fx, ry, vy, fy, rz, vz, fz));
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    return ToFloat(FromTo(from.x, from.y, from.z, to.x, to.y, to.z));
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    double n = static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
               static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w;
    if (!(n > 0.0) || !std::isfinite(n)) return identity();
    return ToFloat({-q.x / n, -q.y / n, -q.z / n, q.w / n});
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    Q ua = UnitOrIdentity(a), ub = UnitOrIdentity(b);
    // The relative turn conj(a) * b; its vector part is sin(angle / 2), its w cos(angle / 2).
    Q rel = Mul({-ua.x, -ua.y, -ua.z, ua.w}, ub);
    double s = std::sqrt(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z);
    return static_cast<float>(2.0 * std::atan2(s, std::fabs(rel.w)) * kRad2Deg);
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    double sign = Dot(a, b) < 0.0f ? -1.0 : 1.0;
    double u = 1.0 - t;
    Q r{u * a.x + sign * t * b.x, u * a.y + sign * t * b.y, u * a.z + sign * t * b.z,
        u * a.w + sign * t * b.w};
    double n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    if (!(n > 1e-30) || !std::isfinite(n)) return identity();
    return ToFloat({r.x / n, r.y / n, r.z / n, r.w / n});
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    return ToFloat(SlerpQ(UnitOrIdentity(a), UnitOrIdentity(b), t));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    double t = Mathf::Min(1.0f, maxDegreesDelta / angle);
    if (t >= 1.0) return to;
    return ToFloat(SlerpQ(UnitOrIdentity(from), UnitOrIdentity(to), t));
}

bool Quaternion::Approximately(const Quaternion& a, const Quaternion& b, float maxDegrees) {
    return Angle(a, b) <= maxDegrees;
}

Quaternion operator*(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 operator*(const Quaternion& q, const Vector3& v) {
    // v + 2w (u x v) + 2 u x (u x v), u the vector part.
    Vector3 u{q.x, q.y, q.z};
    Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
}

std::string Quaternion::ToString() const {
    return mathformat::Join({x, y, z, w}, "%.5f");
}

std::ostream& operator<<(std::ostream& out, const Quaternion& q) {
    return out << mathformat::Exact({q.x, q.y, q.z, q.w});
}

}  // namespace engine
