// Vector, quaternion, colour and rectangle types with the engine's numeric
// conventions: single precision, normalise to zero below 1e-5, vector equality
// as squared distance below 1e-10, Euler angles composed Z, then X, then Y.
#pragma once

#include <cmath>
#include <cstdint>

namespace eng {

// 2D vector. Lerp, MoveTowards and Angle convert to Vec3 and reuse its versions, so a change there
// alters both types.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Has no zero check; normalized() tests the length before it divides.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Equality uses the engine tolerance (squared distance < 1e-10).
    bool operator==(Vec2 o) const;
    // The tolerance makes equality non-transitive: x values 0, 0.8e-5 and 1.6e-5 are equal as
    // neighbours, but the first and last differ.
    bool operator!=(Vec2 o) const { return !(*this == o); }
    float magnitude() const { return std::sqrt(x * x + y * y); }
    float sqrMagnitude() const { return x * x + y * y; }
    Vec2 normalized() const;
    static float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }
    static Vec2 Lerp(Vec2 a, Vec2 b, float t);  // t clamped to [0,1]
    // Returns target itself once it is within maxDelta, so it cannot overshoot. From (0,0) to
    // (3,4) with maxDelta 1 gives (0.6, 0.8); a negative maxDelta moves away.
    static Vec2 MoveTowards(Vec2 cur, Vec2 target, float maxDelta);
    static float Angle(Vec2 a, Vec2 b);         // degrees in [0,180]; 0 with a zero vector
    // Takes its sign from the 2D cross product: right to up is +90, up to right is -90. A zero
    // cross product counts as positive.
    static float SignedAngle(Vec2 a, Vec2 b);   // degrees in [-180,180]
    static constexpr Vec2 zero() { return {0, 0}; }
    static constexpr Vec2 one() { return {1, 1}; }
    static constexpr Vec2 up() { return {0, 1}; }
    static constexpr Vec2 right() { return {1, 0}; }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: implicit, so 2D values pass where 3D ones are taken
    // Explicit, so z is not dropped by accident; the opposite conversion loses nothing and is
    // implicit.
    constexpr explicit operator Vec2() const { return {x, y}; }
    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(Vec3 o) const;  // squared distance < 1e-10
    bool operator!=(Vec3 o) const { return !(*this == o); }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vec3 normalized() const;
    static float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: Cross(right, up) is forward, and swapping the arguments negates the result.
    static Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
    static Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
    static Vec3 Lerp(Vec3 a, Vec3 b, float t);  // t clamped to [0,1]
    // A t outside [0,1] extrapolates beyond a or b.
    static Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
    static Vec3 MoveTowards(Vec3 cur, Vec3 target, float maxDelta);
    static float Angle(Vec3 a, Vec3 b);  // degrees in [0,180]; 0 with a zero vector
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

// Rotation quaternion; the default value is the identity, not all zeros.
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    // Rotation by Euler angles in degrees, applied about z, then x, then y.
    static Quat Euler(Vec3 degrees);
    static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
    // The axis may have any length, as it is divided out; one of length 1e-5 or less gives the
    // identity.
    static Quat AngleAxis(float degrees, Vec3 axis);
    // Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
    static float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Uses the absolute dot product, so q and -q are 0 apart and the result stays within 180.
    // Differences below about 0.16 degrees read as 0.
    static float Angle(Quat a, Quat b);  // degrees
    // Divides the conjugate by the squared length, so non-unit input also works; a zero or
    // non-finite quaternion gives the identity.
    static Quat Inverse(Quat q);
    // Clamps t and flips b when the dot product is negative, to take the shorter arc. Above a dot
    // of 0.9995 it blends linearly and normalises, avoiding division by a tiny sine.
    static Quat Slerp(Quat a, Quat b, float t);
    Quat normalized() const;
    // In a * b, b is applied first and then a.
    Quat operator*(Quat o) const;
    // Expects a unit quaternion and does not normalise. A 90 degree turn about z takes (1,0,0) to
    // (0,1,0).
    Vec3 operator*(Vec3 v) const;  // rotate a vector
    // Same rotation within a tolerance of about 0.16 degrees (|dot| > 1 - 1e-6).
    bool operator==(Quat o) const;
    bool operator!=(Quat o) const { return !(*this == o); }
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    // Exact comparison, unlike the tolerant one of the vectors.
    bool operator==(Color o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    static Color Lerp(Color a, Color b, float t);  // t clamped
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
};

struct Color32 {
    // Alpha starts at 0 here but at 1 in Color, so the two default values differ.
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32&) const = default;
    // NaN and negative channels become 0; 0.5 gives 127.5, which rounds to the even 128.
    static Color32 From(Color c);  // rounds and clamps each channel
    Color toColor() const { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
    constexpr Vec2 size() const { return {width, height}; }
    // The low edges are inside and the high ones outside, so rectangles side by side do not both
    // claim their shared edge. A zero or negative size contains nothing.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

// Axis-aligned box: centre and half-size.
struct Bounds {
    Vec3 center, extents;
    constexpr Vec3 min() const { return center - extents; }
    constexpr Vec3 max() const { return center + extents; }
    constexpr Vec3 size() const { return extents * 2; }
    // Corners (0,0,0) and (4,2,0) give centre (2,1,0) and extents (2,1,0).
    static Bounds FromMinMax(Vec3 mn, Vec3 mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
    bool Contains(Vec3 p) const;  // x and y only, edges included
    // A default box is a point at the origin, so growing one keeps the origin inside.
    void Encapsulate(Vec3 p);
    void Encapsulate(const Bounds& b);
};

// Column-major 4x4 affine matrix used for transform hierarchies.
struct Mat4 {
    // Starts as the identity; the translation sits in m[12] to m[14].
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Scales first, then rotates, then translates; r is normalised on the way in.
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    Mat4 operator*(const Mat4& o) const;
    Vec3 MultiplyPoint(Vec3 p) const;
    // Leaves out the translation that MultiplyPoint adds, as suits directions and offsets.
    Vec3 MultiplyVector(Vec3 v) const;
    Mat4 inverse() const;  // general affine inverse
};

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
// The smallest normal float, not the rounding step near 1; Approximately uses eight times this as
// its floor.
inline constexpr float Epsilon = 1.17549435e-38f;
float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped
float LerpUnclamped(float a, float b, float t);
// InverseLerp(10, 20, 15) is 0.5. The result is clamped to [0,1], and equal ends give 0 instead of
// a division by zero.
float InverseLerp(float a, float b, float v);
float MoveTowards(float cur, float target, float maxDelta);
// Floors instead of truncating, so negatives wrap upwards: Repeat(-1, 3) is 2.
float Repeat(float t, float length);
// Rises to length and falls back over a period of twice length: PingPong(4, 3) is 2.
float PingPong(float t, float length);
float DeltaAngle(float current, float target);  // into (-180, 180]
// Goes the shorter way and does not wrap the result: from 350 towards 10 by 5 gives 355. Within
// maxDelta it returns target as passed.
float MoveTowardsAngle(float cur, float target, float maxDelta);
// Also unwrapped: halfway from 350 to 10 is 360, not 0.
float LerpAngle(float a, float b, float t);
float NormalizeAngle(float degrees);            // into [0, 360)
int RoundToInt(float v);                        // half to even: 12.5 -> 12, 13.5 -> 14
float Round(float v);                           // half to even
// Like the other int conversions here, saturates at the int limits and turns NaN into 0.
int FloorToInt(float v);
int CeilToInt(float v);
float Sign(float v);                            // 1 for v >= 0, else -1
// The tolerance is relative, one millionth of the larger magnitude, so it grows with the values.
bool Approximately(float a, float b);
// Clamps t, then eases with 3t^2 - 2t^3, flat at both ends: from 0 to 10 at t = 0.25 gives 1.5625.
float SmoothStep(float from, float to, float t);
float Atan2Deg(float y, float x);
}  // namespace Mathf

}  // namespace eng
