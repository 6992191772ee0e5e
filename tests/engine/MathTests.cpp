/*
 * Checks vector, scalar, colour, quaternion, matrix and bounds arithmetic by feeding it fixed
 * inputs and comparing the results with values worked out by hand. The tests build their values
 * inline and share no state, so they can run in any order. EXPECT_EQ on a float demands the exact
 * value, as at clamped ends and zero results, while EXPECT_NEAR and EXPECT_FLOAT_EQ leave room for
 * rounding. Rotations are compared by the vectors they produce or by the tolerant == of Quat,
 * because a quaternion and its negation turn vectors alike.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/core/Math.h"

using namespace eng;

namespace {

// The rotation a quaternion applies, compared through the images of two axes
// (independent of the sign of the quaternion).
void ExpectSameRotation(Quat a, Quat b, float tol = 1e-4f) {
    for (Vec3 axis : {Vec3::right(), Vec3::up(), Vec3::forward()}) {
        Vec3 va = a * axis, vb = b * axis;
        EXPECT_NEAR(va.x, vb.x, tol);
        EXPECT_NEAR(va.y, vb.y, tol);
        EXPECT_NEAR(va.z, vb.z, tol);
    }
}

// Compares axis by axis instead of with the == of Vec3, so that a failure shows which axis is off
// and the caller chooses the tolerance.
void ExpectVec(Vec3 got, Vec3 want, float tol = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

}  // namespace

TEST(MathVectors, NormalizeToZeroAtOrBelowThreshold) {
    // The length is 5, so x is 3/5, which rounds to the same float as 0.6f.
    EXPECT_EQ(Vec3(3, 4, 0).normalized().x, 0.6f);
    EXPECT_FLOAT_EQ(Vec3(3, 4, 0).normalized().magnitude(), 1.f);
    // A length of 1e-5 gives the zero vector while 2e-5 is scaled up to 1, so the cut-off lies
    // between them. Callers must expect a zero vector back for very short input.
    Vec3 tiny = Vec3(1e-5f, 0, 0).normalized();
    EXPECT_EQ(tiny.x, 0.f);
    EXPECT_FLOAT_EQ(Vec3(2e-5f, 0, 0).normalized().x, 1.f);
    EXPECT_EQ(Vec2(0, 1e-6f).normalized().y, 0.f);
    EXPECT_FLOAT_EQ(Vec2(0, -5).normalized().y, -1.f);
}

TEST(MathVectors, EqualityIsSquaredDistanceBelowTolerance) {
    EXPECT_TRUE(Vec3(1, 2, 3) == Vec3(1, 2, 3.000009f));   // d^2 ~ 8e-11
    EXPECT_FALSE(Vec3(1, 2, 3) == Vec3(1, 2, 3.00002f));   // d^2 ~ 4e-10
    // 7e-6 squared is 4.9e-11 and passes; 1.1e-5 squared is 1.21e-10 and fails. Equality of this
    // kind is not transitive: a chain of equal neighbours can drift apart.
    EXPECT_TRUE(Vec2(0, 0) == Vec2(7e-6f, 0));
    EXPECT_TRUE(Vec2(0, 0) != Vec2(1.1e-5f, 0));
}

TEST(MathVectors, AngleWithZeroVectorIsZero) {
    // A vector without length has no direction, so the answer is set to 0 instead of the NaN that
    // dividing by the length would give.
    EXPECT_EQ(Vec3::Angle(Vec3::zero(), Vec3::up()), 0.f);
    EXPECT_EQ(Vec2::Angle(Vec2::up(), Vec2::zero()), 0.f);
    EXPECT_NEAR(Vec3::Angle(Vec3::right(), Vec3::up()), 90.f, 1e-4f);
    EXPECT_NEAR(Vec3::Angle(Vec3::right(), Vec3::left()), 180.f, 1e-4f);
    // Counter-clockwise is positive, so swapping the arguments flips the sign.
    EXPECT_NEAR(Vec2::SignedAngle(Vec2::right(), Vec2::up()), 90.f, 1e-4f);
    EXPECT_NEAR(Vec2::SignedAngle(Vec2::up(), Vec2::right()), -90.f, 1e-4f);
}

TEST(MathVectors, LerpClampsAndMoveTowardsDoesNotOvershoot) {
    ExpectVec(Vec3::Lerp({0, 0, 0}, {10, 20, 0}, 1.5f), {10, 20, 0});
    ExpectVec(Vec3::Lerp({0, 0, 0}, {10, 20, 0}, -1.f), {0, 0, 0});
    ExpectVec(Vec3::Lerp({0, 0, 0}, {10, 20, 0}, 0.25f), {2.5f, 5, 0});
    EXPECT_FLOAT_EQ(Vec2::Lerp({0, 0}, {4, 0}, 2.f).x, 4.f);

    // The distance is 5, so a step of 1 covers a fifth of it: 3/5 and 4/5.
    ExpectVec(Vec3::MoveTowards({0, 0, 0}, {3, 4, 0}, 1.f), {0.6f, 0.8f, 0});
    ExpectVec(Vec3::MoveTowards({0, 0, 0}, {3, 4, 0}, 100.f), {3, 4, 0});
    // The step of 5 exceeds the distance of 2, so the target itself must come back, without
    // rounding.
    Vec2 m = Vec2::MoveTowards({1, 1}, {1, 3}, 5.f);
    EXPECT_EQ(m.x, 1.f);
    EXPECT_EQ(m.y, 3.f);
}

TEST(MathScalar, RoundHalfToEven) {
    struct Case { float in; int out; };
    // Halves go to the even neighbour: 12.5 down to 12, but 13.5 up to 14. Other inputs go to the
    // nearest integer.
    for (Case c : {Case{12.5f, 12}, {13.5f, 14}, {-2.5f, -2}, {-3.5f, -4}, {0.5f, 0}, {1.5f, 2},
                   {2.4f, 2}, {2.6f, 3}, {-0.4f, 0}}) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
        EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
    }
    // Out-of-range values saturate instead of overflowing.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), INT_MAX);
    // Casting a float outside the range of int is undefined in C++, so the limit has to be applied
    // before the cast.
    EXPECT_EQ(Mathf::FloorToInt(-1e20f), INT_MIN);
    // A plain cast would truncate -0.5 to 0.
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(0.1f), 1);
}

TEST(MathScalar, AnglesWrap) {
    struct Case { float in, out; };
    // -90 + 360 is 270 and 725 - 720 is 5. The delicate input is -1e-7: adding 360 rounds to
    // 360.f, which is outside [0, 360), so it must come back as 0.
    for (Case c : {Case{-90, 270}, {360, 0}, {725, 5}, {720, 0}, {359, 359}, {-1e-7f, 0}, {-360, 0}, {0, 0}}) {
        float n = Mathf::NormalizeAngle(c.in);
        EXPECT_EQ(n, c.out) << c.in;
        EXPECT_GE(n, 0.f);
        EXPECT_LT(n, 360.f);
    }
    struct D { float from, to, out; };
    // Differences wrap into (-180, 180]: 190 - 360 is -170, 340 - 360 is -20, and half a turn is
    // reported as +180 in either direction.
    for (D c : {D{0, 190, -170}, {10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {180, 0, 180}, {0, -180, 180},
                {30, 30, 0}, {0, 540, 180}}) {
        EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.from, c.to), c.out) << c.from << " -> " << c.to;
    }
    // The short way from 350 to 10 is +20, across 360. A step of 5 gives 355; a step of 50 is more
    // than the 20 left and returns the target.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 50), 10);
    // Half of +20 is added to 350. The result stays at 360 instead of wrapping to 0, so callers
    // who need [0, 360) must normalise it.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
}

TEST(MathScalar, ClampLerpRepeatPingPong) {
    EXPECT_EQ(Mathf::Lerp(0, 10, 2), 10.f);
    EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 2), 20.f);
    EXPECT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
    // An empty range answers 0 instead of dividing by 2 - 2.
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 3), 0.f);
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.f);
    EXPECT_EQ(Mathf::MoveTowards(0, -2, 3), -2.f);
    EXPECT_FLOAT_EQ(Mathf::Repeat(7.5f, 3), 1.5f);
    // Negative input wraps upwards, -0.5 + 3, where std::fmod would keep the minus sign.
    EXPECT_FLOAT_EQ(Mathf::Repeat(-0.5f, 3), 2.5f);
    EXPECT_EQ(Mathf::Repeat(5, 0), 0.f);
    // 3.5 is 1.5 past the turning point at 2, so the way back has reached 2 - 1.5.
    EXPECT_FLOAT_EQ(Mathf::PingPong(3.5f, 2), 0.5f);
    EXPECT_FLOAT_EQ(Mathf::PingPong(1.5f, 2), 1.5f);
    // Zero counts as positive, so multiplying by Sign does not cancel a term at 0.
    EXPECT_EQ(Mathf::Sign(0), 1.f);
    EXPECT_EQ(Mathf::Sign(-0.1f), -1.f);
    EXPECT_TRUE(Mathf::Approximately(1.f, 1.f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.f, 1.0001f));
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5);
    // 3t^2 - 2t^3 at t = 0.25 is 0.1875 - 0.03125 = 0.15625, times the range of 10.
    EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);
    EXPECT_FLOAT_EQ(Mathf::Atan2Deg(1, 0), 90);
}

TEST(MathColor, Color32RoundsAndClamps) {
    EXPECT_EQ(Color32::From({1, 0, 0.5f, 1}), (Color32{255, 0, 128, 255}));
    // 0.2 * 255 is 51. NaN compares false with everything, so simple range checks can let it
    // through to the integer cast; here it must become 0.
    EXPECT_EQ(Color32::From({2, -1, 0.2f, NAN}), (Color32{255, 0, 51, 0}));
    EXPECT_EQ(Color32::From(Color32{12, 200, 77, 3}.toColor()), (Color32{12, 200, 77, 3}));
    Color c = Color::Lerp(Color::black(), Color::white(), 3);
    EXPECT_EQ(c, Color::white());
}

TEST(MathQuat, EulerAppliesZThenXThenY) {
    // q = qy * qx * qz: the vector is rotated about z first.
    Quat q = Quat::Euler(90, 90, 90);
    // Turns about different axes do not commute, so Euler has to compose them in this order to
    // match.
    Quat manual = Quat::AngleAxis(90, Vec3::up()) * Quat::AngleAxis(90, Vec3::right()) * Quat::AngleAxis(90, Vec3::forward());
    ExpectSameRotation(q, manual);
    // right -(z 90)-> up -(x 90)-> forward -(y 90)-> right
    ExpectVec(q * Vec3::right(), Vec3::right(), 1e-5f);
    // forward -(z)-> forward -(x 90)-> down -(y)-> down
    ExpectVec(q * Vec3::forward(), Vec3::down(), 1e-5f);

    ExpectVec(Quat::Euler(0, 0, 90) * Vec3::right(), Vec3::up(), 1e-6f);
    ExpectVec(Quat::Euler(90, 0, 0) * Vec3::up(), Vec3::forward(), 1e-6f);
    ExpectVec(Quat::Euler(0, 90, 0) * Vec3::forward(), Vec3::right(), 1e-6f);
}

TEST(MathQuat, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0},    {0, 0, 90},    {0, 0, 270},   {45, 0, 0},     {10, 20, 30},
                          {300, 200, 100}, {0, 0, 359},  {89, 10, 20},  {271, 45, 300}, {0, 180, 0},
                          {30, 0, 180}, {5, 355, 1}};
    for (Vec3 e : cases) {
        Quat q = Quat::Euler(e);
        Vec3 back = q.eulerAngles();
        for (float a : {back.x, back.y, back.z}) {
            EXPECT_GE(a, 0.f);
            EXPECT_LT(a, 360.f);
        }
        // The decomposition may pick the other equivalent triple; the rotation must match.
        ExpectSameRotation(Quat::Euler(back), q, 1e-5f);
        // x in [0,90] or [270,360) keeps the canonical triple: compare angles too.
        if (e.x <= 89 || e.x >= 271) {
            // DeltaAngle measures on the circle, so 359.9999 against 0 counts as a gap of 0.0001
            // and not of almost 360.
            EXPECT_NEAR(Mathf::DeltaAngle(back.x, e.x), 0, 1e-3f) << e.x << "," << e.y << "," << e.z;
            EXPECT_NEAR(Mathf::DeltaAngle(back.y, e.y), 0, 1e-3f) << e.x << "," << e.y << "," << e.z;
            EXPECT_NEAR(Mathf::DeltaAngle(back.z, e.z), 0, 1e-3f) << e.x << "," << e.y << "," << e.z;
        }
    }
}

TEST(MathQuat, EulerAnglesReproduceTheRotationNearGimbalLock) {
    // Close to 90 and 270 the cosine of x is almost 0, and y and z can hardly be told apart.
    // Rounding may then shift one against the other, so the rebuilt rotation is compared and not
    // the angles.
    for (float x : {89.9f, 89.999f, 89.9999f, 90.0001f, 90.01f, 269.99f, 270.0002f, 270.1f})
        for (float y : {0.f, 33.f, 181.f, 300.f})
            for (float z : {0.f, 17.f, 95.f, 359.f}) {
                Quat q = Quat::Euler(x, y, z);
                EXPECT_TRUE(Quat::Euler(q.eulerAngles()) == q) << x << "," << y << "," << z;
                ExpectSameRotation(Quat::Euler(q.eulerAngles()), q, 2e-4f);
            }
}

TEST(MathQuat, EulerAnglesAtGimbalLockAreDeterministic) {
    // At exactly 90 or -90 y and z turn about the same line, so many triples describe one
    // rotation. The rule is to return z as 0 and let y carry the whole turn: {90, 100, 25} equals
    // {90, 75, 0}.
    for (float x : {90.f, -90.f}) {
        for (Vec3 e : {Vec3{x, 30, 0}, Vec3{x, 0, 40}, Vec3{x, 100, 25}}) {
            Quat q = Quat::Euler(e);
            Vec3 back = q.eulerAngles();
            EXPECT_EQ(back.x, x > 0 ? 90.f : 270.f);
            EXPECT_EQ(back.z, 0.f);
            ExpectSameRotation(Quat::Euler(back), q, 1e-5f);
            EXPECT_EQ(back, q.eulerAngles());
        }
    }
}

TEST(MathQuat, EqualityInverseSlerpAngle) {
    Quat a = Quat::Euler(10, 20, 30);
    EXPECT_TRUE(a == Quat(-a.x, -a.y, -a.z, -a.w));  // same rotation, opposite sign
    EXPECT_FALSE(a == Quat::Euler(10, 20, 31));
    EXPECT_TRUE(a == Quat::Euler(10, 20, 30.01f));  // within the ~0.16 degree tolerance
    EXPECT_TRUE(Quat::identity() == a * Quat::Inverse(a));
    ExpectVec(Quat::Inverse(a) * (a * Vec3{1, 2, 3}), {1, 2, 3}, 1e-5f);

    Quat from = Quat::Euler(0, 0, 10), to = Quat::Euler(0, 0, 110);
    // The two are 100 degrees apart, so halfway is 10 + 50 = 60.
    ExpectSameRotation(Quat::Slerp(from, to, 0.5f), Quat::Euler(0, 0, 60));
    ExpectSameRotation(Quat::Slerp(from, to, 2.f), to);
    // Shortest way: -to is the same rotation and must give the same path.
    ExpectSameRotation(Quat::Slerp(from, Quat(-to.x, -to.y, -to.z, -to.w), 0.5f), Quat::Euler(0, 0, 60));
    EXPECT_NEAR(Quat::Angle(from, to), 100.f, 1e-3f);
    // The dot product of a with itself can round to just off 1, where a bare acos gives a small
    // angle or NaN, so the exact 0 is a real demand.
    EXPECT_EQ(Quat::Angle(a, a), 0.f);

    // The axis need not have unit length; a zero axis gives no turn at all.
    ExpectSameRotation(Quat::AngleAxis(90, {0, 0, 5}), Quat::Euler(0, 0, 90));
    EXPECT_TRUE(Quat::AngleAxis(45, Vec3::zero()) == Quat::identity());
    Quat n = Quat(0, 0, 0, 0).normalized();
    EXPECT_EQ(n.w, 1.f);
}

TEST(MathMat4, TrsMultiplyAndInverse) {
    Mat4 parent = Mat4::TRS({10, 0, 0}, Quat::Euler(0, 0, 90), {2, 2, 1});
    Mat4 child = Mat4::TRS({1, 0, 0}, Quat::identity(), {1, 3, 1});
    Mat4 world = parent * child;
    // Child origin: parent scales (1,0,0) to (2,0,0), rotates to (0,2,0), moves to (10,2,0).
    ExpectVec(world.MultiplyPoint({0, 0, 0}), {10, 2, 0});
    // In steps: (0,1,0) scales to (0,3,0), moves to (1,3,0), scales to (2,6,0), turns to (-6,2,0)
    // and moves to (4,2,0).
    ExpectVec(world.MultiplyPoint({0, 1, 0}), {4, 2, 0});  // child y scaled 3, parent 2, rotated to -x
    // Vectors skip both translations: (1,0,0) scales to (2,0,0) and turns to (0,2,0).
    ExpectVec(world.MultiplyVector({1, 0, 0}), {0, 2, 0});
    Mat4 inv = world.inverse();
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{1, 2, 3}, Vec3{-4, 0.5f, 7}})
        ExpectVec(inv.MultiplyPoint(world.MultiplyPoint(p)), p, 1e-4f);
    Mat4 id = world * inv;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(id.m[i], Mat4{}.m[i], 1e-5f) << i;

    // A scale of 0 on y makes the determinant 0, so no inverse exists; the result is sixteen
    // zeros, not infinities.
    Mat4 flat = Mat4::TRS({1, 2, 3}, Quat::identity(), {1, 0, 1});
    Mat4 flatInv = flat.inverse();
    for (float v : flatInv.m) EXPECT_EQ(v, 0.f);
}

TEST(MathBounds, ContainsAndEncapsulate) {
    // The second value is the half-size: this box runs from (-1,-2,0) to (1,2,0).
    Bounds b{{0, 0, 0}, {1, 2, 0}};
    EXPECT_TRUE(b.Contains({1, 2, 50}));   // edges included, z ignored
    EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
    b.Encapsulate(Vec3{3, -4, 1});
    ExpectVec(b.min(), {-1, -4, 0});
    ExpectVec(b.max(), {3, 2, 1});
    b.Encapsulate(Bounds{{10, 10, 0}, {1, 1, 0}});
    ExpectVec(b.max(), {11, 11, 1});
    // Rect includes its lower edge but not its upper one, unlike Bounds, so x = 2 is outside a
    // width of 2.
    EXPECT_TRUE(Rect(0, 0, 2, 2).Contains({0, 0}));
    EXPECT_FALSE(Rect(0, 0, 2, 2).Contains({2, 1}));
}
