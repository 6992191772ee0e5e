// Vector, quaternion, matrix and scalar helpers. Quaternions are Hamilton
// quaternions (x, y, z, w) rotating column vectors as q * v * q^-1; Euler
// angles compose as q = qy * qx * qz (z applied first, then x, then y).
// Euler conversions run in double precision so that whole-degree angles
// survive a round trip through a float quaternion as closely as possible.
#include "engine/core/Math.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace eng {

namespace {

constexpr double kDeg2RadD = 3.14159265358979323846 / 180.0;
constexpr double kRad2DegD = 180.0 / 3.14159265358979323846;

// Below this magnitude a vector is treated as zero.
constexpr float kNormalizeEpsilon = 1e-5f;

struct QuatD {
    double x, y, z, w;
    QuatD operator*(const QuatD& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w,
                w * o.w - x * o.x - y * o.y - z * o.z};
    }
};

// Angle in degrees (double) to [0, 360) as a float. The float rounding of a
// value just below 360 (e.g. from -1e-9) would give 360, which wraps to 0.
float WrapDegrees(double deg) {
    if (!std::isfinite(deg)) return 0.f;
    double r = std::fmod(deg, 360.0);
    if (r < 0) r += 360.0;
    float f = static_cast<float>(r);
    if (f >= 360.f) f = 0.f;
    if (f == 0.f) f = 0.f;  // no negative zero
    return f;
}

// Float to int without the undefined behaviour of out-of-range conversions.
int SaturatingInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.f) return INT_MAX;
    if (v < -2147483648.f) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

// --- Vec2 -------------------------------------------------------------------

bool Vec2::operator==(Vec2 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }

Vec2 Vec2::normalized() const {
    float m = magnitude();
    return m > kNormalizeEpsilon ? *this / m : zero();
}

Vec2 Vec2::Lerp(Vec2 a, Vec2 b, float t) { return Vec3::Lerp(a, b, t).xy(); }

// The 2D forms are the 3D ones in the z = 0 plane.
Vec2 Vec2::MoveTowards(Vec2 cur, Vec2 target, float maxDelta) { return Vec3::MoveTowards(cur, target, maxDelta).xy(); }

float Vec2::Angle(Vec2 a, Vec2 b) { return Vec3::Angle(a, b); }

float Vec2::SignedAngle(Vec2 a, Vec2 b) {
    float unsignedAngle = Angle(a, b);
    return unsignedAngle * Mathf::Sign(a.x * b.y - a.y * b.x);
}

// --- Vec3 -------------------------------------------------------------------

bool Vec3::operator==(Vec3 o) const { return (*this - o).sqrMagnitude() < 1e-10f; }

Vec3 Vec3::normalized() const {
    float m = magnitude();
    return m > kNormalizeEpsilon ? *this / m : zero();
}

Vec3 Vec3::Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Vec3 Vec3::MoveTowards(Vec3 cur, Vec3 target, float maxDelta) {
    Vec3 d = target - cur;
    float sq = d.sqrMagnitude();
    if (sq == 0 || (maxDelta >= 0 && sq <= maxDelta * maxDelta)) return target;
    float dist = std::sqrt(sq);
    return cur + d / dist * maxDelta;
}

float Vec3::Angle(Vec3 a, Vec3 b) {
    float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (denom < 1e-15f) return 0.f;
    float c = Mathf::Clamp(Dot(a, b) / denom, -1.f, 1.f);
    return std::acos(c) * Mathf::Rad2Deg;
}

// --- Quat -------------------------------------------------------------------

Quat Quat::Euler(Vec3 deg) {
    double hx = deg.x * kDeg2RadD * 0.5, hy = deg.y * kDeg2RadD * 0.5, hz = deg.z * kDeg2RadD * 0.5;
    QuatD qx{std::sin(hx), 0, 0, std::cos(hx)};
    QuatD qy{0, std::sin(hy), 0, std::cos(hy)};
    QuatD qz{0, 0, std::sin(hz), std::cos(hz)};
    QuatD q = qy * qx * qz;
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z), static_cast<float>(q.w)};
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    double len = std::sqrt(double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z);
    if (len <= kNormalizeEpsilon) return identity();
    double h = degrees * kDeg2RadD * 0.5;
    double s = std::sin(h) / len;
    return {static_cast<float>(axis.x * s), static_cast<float>(axis.y * s), static_cast<float>(axis.z * s),
            static_cast<float>(std::cos(h))};
}

// Inverse of Euler(): R = Ry * Rx * Rz gives R12 = -sin x, R10 = cos x sin z,
// R11 = cos x cos z. y is then taken from R * Rz^-1 * Rx^-1 = Ry, which stays
// well conditioned near gimbal lock. When cos x vanishes (x = +-90) only y - z
// (or y + z) is defined: z is set to 0, x to exactly +-90 and y takes the rest.
Vec3 Quat::eulerAngles() const {
    double n = std::sqrt(double(x) * x + double(y) * y + double(z) * z + double(w) * w);
    if (n <= 1e-12 || !std::isfinite(n)) return {0, 0, 0};
    double qx = x / n, qy = y / n, qz = z / n, qw = w / n;

    double r00 = 1 - 2 * (qy * qy + qz * qz);
    double r01 = 2 * (qx * qy - qw * qz);
    double r02 = 2 * (qx * qz + qw * qy);
    double r10 = 2 * (qx * qy + qw * qz);
    double r11 = 1 - 2 * (qx * qx + qz * qz);
    double r12 = 2 * (qy * qz - qw * qx);

    double cosX = std::sqrt(r10 * r10 + r11 * r11);
    double ax, az;
    if (cosX < 5e-6) {
        ax = r12 < 0 ? 3.14159265358979323846 / 2 : -3.14159265358979323846 / 2;
        az = 0;
    } else {
        ax = std::atan2(-r12, cosX);
        az = std::atan2(r10, r11);
    }
    double sa = std::sin(ax), sc = std::sin(az), cc = std::cos(az), ca = std::cos(ax);
    double m00 = r00 * cc - r01 * sc;
    double m02 = r00 * sa * sc + r01 * sa * cc + r02 * ca;
    double ay = std::atan2(m02, m00);
    return {WrapDegrees(ax * kRad2DegD), WrapDegrees(ay * kRad2DegD), WrapDegrees(az * kRad2DegD)};
}

float Quat::Angle(Quat a, Quat b) {
    float d = std::min(std::fabs(Dot(a, b)), 1.f);
    return d > 1.f - 1e-6f ? 0.f : std::acos(d) * 2.f * Mathf::Rad2Deg;
}

Quat Quat::Inverse(Quat q) {
    float n = Dot(q, q);
    if (n <= 0 || !std::isfinite(n)) return identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    if (d < 0) {  // take the shorter way round
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float theta = std::acos(std::min(d, 1.f));
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quat Quat::normalized() const {
    float m = std::sqrt(Dot(*this, *this));
    if (!(m > kNormalizeEpsilon) || !std::isfinite(m)) return identity();
    return {x / m, y / m, z / m, w / m};
}

Quat Quat::operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w,
            w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::operator*(Vec3 v) const {
    // v' = v + w t + u x t with u = (x, y, z) and t = 2 u x v.
    Vec3 u{x, y, z};
    Vec3 t = Vec3::Cross(u, v) * 2.f;
    return v + t * w + Vec3::Cross(u, t);
}

// q and -q are the same rotation, so the sign of the dot product is ignored.
bool Quat::operator==(Quat o) const { return std::fabs(Dot(*this, o)) > 1.f - 1e-6f; }

// --- Colours ----------------------------------------------------------------

Color Color::Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color32 Color32::From(Color c) {
    auto channel = [](float v) -> uint8_t {
        if (!(v > 0)) return 0;  // also NaN
        if (v >= 1) return 255;
        return static_cast<uint8_t>(Mathf::RoundToInt(v * 255.f));
    };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// --- Bounds -----------------------------------------------------------------

bool Bounds::Contains(Vec3 p) const {
    Vec3 mn = min(), mx = max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y;
}

void Bounds::Encapsulate(Vec3 p) {
    Vec3 mn = min(), mx = max();
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
    *this = FromMinMax(mn, mx);
}

void Bounds::Encapsulate(const Bounds& b) {
    Encapsulate(b.min());
    Encapsulate(b.max());
}

// --- Mat4 (column-major: element (row r, column c) is m[c * 4 + r]) ---------

Mat4 Mat4::TRS(Vec3 t, Quat r, Vec3 s) {
    Quat q = r.normalized();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 out;
    out.m[0] = (1 - 2 * (yy + zz)) * s.x;
    out.m[1] = 2 * (xy + wz) * s.x;
    out.m[2] = 2 * (xz - wy) * s.x;
    out.m[3] = 0;
    out.m[4] = 2 * (xy - wz) * s.y;
    out.m[5] = (1 - 2 * (xx + zz)) * s.y;
    out.m[6] = 2 * (yz + wx) * s.y;
    out.m[7] = 0;
    out.m[8] = 2 * (xz + wy) * s.z;
    out.m[9] = 2 * (yz - wx) * s.z;
    out.m[10] = (1 - 2 * (xx + yy)) * s.z;
    out.m[11] = 0;
    out.m[12] = t.x;
    out.m[13] = t.y;
    out.m[14] = t.z;
    out.m[15] = 1;
    return out;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + r] * o.m[c * 4 + k];
            out.m[c * 4 + r] = sum;
        }
    return out;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::MultiplyVector(Vec3 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z,
            m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// Inverse of the affine part: the 3x3 block by cofactors, then the translation
// mapped back. A singular block (zero scale on an axis) gives the zero matrix.
Mat4 Mat4::inverse() const {
    auto at = [this](int r, int c) { return double(m[c * 4 + r]); };
    double c00 = at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1);
    double c01 = at(1, 2) * at(2, 0) - at(1, 0) * at(2, 2);
    double c02 = at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0);
    double det = at(0, 0) * c00 + at(0, 1) * c01 + at(0, 2) * c02;
    Mat4 out;
    if (det == 0 || !std::isfinite(det)) {
        for (float& v : out.m) v = 0.f;
        return out;
    }
    double inv[3][3];
    inv[0][0] = c00 / det;
    inv[1][0] = c01 / det;
    inv[2][0] = c02 / det;
    inv[0][1] = (at(0, 2) * at(2, 1) - at(0, 1) * at(2, 2)) / det;
    inv[1][1] = (at(0, 0) * at(2, 2) - at(0, 2) * at(2, 0)) / det;
    inv[2][1] = (at(0, 1) * at(2, 0) - at(0, 0) * at(2, 1)) / det;
    inv[0][2] = (at(0, 1) * at(1, 2) - at(0, 2) * at(1, 1)) / det;
    inv[1][2] = (at(0, 2) * at(1, 0) - at(0, 0) * at(1, 2)) / det;
    inv[2][2] = (at(0, 0) * at(1, 1) - at(0, 1) * at(1, 0)) / det;
    double t[3] = {at(0, 3), at(1, 3), at(2, 3)};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out.m[c * 4 + r] = static_cast<float>(inv[r][c]);
        double tr = -(inv[r][0] * t[0] + inv[r][1] * t[1] + inv[r][2] * t[2]);
        out.m[12 + r] = static_cast<float>(tr);
        out.m[r * 4 + 3] = 0;
    }
    out.m[15] = 1;
    return out;
}

// --- Mathf ------------------------------------------------------------------

namespace Mathf {

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return v < 0 ? 0.f : (v > 1 ? 1.f : v); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }

float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + Sign(target - cur) * maxDelta;
}

// t wrapped into [0, length]; 0 for a zero length.
float Repeat(float t, float length) {
    if (length == 0) return 0.f;
    return Clamp(t - std::floor(t / length) * length, 0.f, length);
}

float PingPong(float t, float length) {
    t = Repeat(t, length * 2);
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.f);
    if (d > 180.f) d -= 360.f;
    return d;
}

float MoveTowardsAngle(float cur, float target, float maxDelta) {
    float delta = DeltaAngle(cur, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(cur, cur + delta, maxDelta);
}

float LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.f);
    if (delta > 180.f) delta -= 360.f;
    return a + delta * Clamp01(t);
}

float NormalizeAngle(float degrees) { return WrapDegrees(degrees); }

// std::nearbyint rounds half to even in the default rounding mode.
int RoundToInt(float v) { return SaturatingInt(std::nearbyint(v)); }
float Round(float v) { return std::nearbyint(v); }
int FloorToInt(float v) { return SaturatingInt(std::floor(v)); }
int CeilToInt(float v) { return SaturatingInt(std::ceil(v)); }
float Sign(float v) { return v >= 0 ? 1.f : -1.f; }

bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8);
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.f * t * t * t + 3.f * t * t;
    return to * t + from * (1 - t);
}

float Atan2Deg(float y, float x) { return std::atan2(y, x) * Rad2Deg; }

}  // namespace Mathf

}  // namespace eng
