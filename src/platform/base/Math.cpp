/*
 * Rotation and affine arithmetic for placing things in 3D. Quaternions are built from angles in
 * degrees, and a transform turns one, with a scale and a translation, into a matrix. In both kinds
 * of product the right-hand factor acts first.
 */
#include "platform/base/Math.h"

#include <numbers>

namespace brisklet {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// The axis must have length 1 for the result to be a unit quaternion. Half the angle goes in
// because rotate multiplies by the quaternion on both sides: 90 degrees about y gives (0, 0.707,
// 0, 0.707).
Quat axisAngle(Vec3 axis, float degrees) {
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

float wrapDegrees(float d) {
    float r = std::fmod(d, 360.0f);
    // fmod keeps the sign, so -90 arrives here as -90 and becomes 270.
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0;  // 359.99996 after round trips reads as 0
    return r;
}
}  // namespace

Quat Quat::fromEuler(Vec3 d) {
    return axisAngle({0, 1, 0}, d.y) * axisAngle({1, 0, 0}, d.x) * axisAngle({0, 0, 1}, d.z);
}

Quat Quat::operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::rotate(Vec3 v) const {
    Quat p{v.x, v.y, v.z, 0};
    // inverse() only flips the signs of x, y and z, which is the true inverse for unit length
    // alone; any other length would scale the vector as well.
    Quat r = (*this) * p * inverse();
    return {r.x, r.y, r.z};
}

Vec3 Quat::toEuler() const {
    // Inverse of fromEuler's Y * X * Z order.
    float sinX = 2.0f * (w * x - y * z);
    // Rounding can push the sine just past 1, where asin has no answer.
    sinX = std::fmax(-1.0f, std::fmin(1.0f, sinX));
    float ex, ey, ez;
    // Within about 0.8 degrees of straight up or down, y and z turn about the same axis and only
    // their combination can be read. z is set to 0 and y takes it all: (90, 50, 20) comes back as
    // (90, 30, 0), the same rotation.
    if (std::fabs(sinX) > 0.9999f) {
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) / kDegToRad;
        ez = 0;
    } else {
        ex = std::asin(sinX) / kDegToRad;
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) / kDegToRad;
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) / kDegToRad;
    }
    return {wrapDegrees(ex), wrapDegrees(ey), wrapDegrees(ez)};
}

Affine Affine::trs(Vec3 translation, Quat q, Vec3 s) {
    Affine a;
    // Each column is where a scaled axis lands after the rotation, so points are scaled, then
    // rotated, then moved.
    Vec3 cols[3] = {q.rotate({s.x, 0, 0}), q.rotate({0, s.y, 0}), q.rotate({0, 0, s.z})};
    for (int c = 0; c < 3; ++c) {
        a.m[0][c] = cols[c].x;
        a.m[1][c] = cols[c].y;
        a.m[2][c] = cols[c].z;
    }
    a.t = translation;
    return a;
}

Affine Affine::operator*(const Affine& o) const {
    Affine r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    // The other's translation goes through this whole transform, so it is rotated and scaled too.
    r.t = apply(o.t);
    return r;
}

Vec3 Affine::applyVector(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
            m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Vec3 Affine::apply(Vec3 p) const { return applyVector(p) + t; }

Affine Affine::inverse() const {
    const auto& a = m;
    float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    // The result is the whole identity, its translation zero. Tiny scales count as singular as
    // well: 0.00005 on each axis gives a determinant of 1.25e-13.
    if (std::fabs(det) < 1e-12f) return {};
    float k = 1.0f / det;
    Affine r;
    r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * k;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * k;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * k;
    r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * k;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * k;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * k;
    r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * k;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * k;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * k;
    // Needs the inverse matrix filled in above. For scale 2 and translation 4 along x it gives 0.5
    // and -2, so 3, which maps to 10, comes back as 3.
    r.t = r.applyVector(t) * -1.0f;
    return r;
}

}  // namespace brisklet
