#pragma once
// Small value types of the engine: vectors, colours, rotations and affine transforms.
// constexpr-friendly where it costs nothing, allocation-free, comparable.

#include <array>
#include <cmath>
#include <compare>

namespace brisklet {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }  // per component
    constexpr auto operator<=>(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator*(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr auto operator<=>(const Vec3&) const = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }

// RGBA, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr auto operator<=>(const Color&) const = default;
    static constexpr Color fromBytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
};

// Unit quaternion, (x, y, z, w).
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr auto operator<=>(const Quat&) const = default;

    static Quat fromEuler(Vec3 degrees);  // applied z, then x, then y (as the tree's rotations are)
    Vec3 toEuler() const;                 // degrees, each in [0, 360)
    Quat operator*(Quat o) const;
    Quat inverse() const { return {-x, -y, -z, w}; }
    Vec3 rotate(Vec3 v) const;
};

// Affine 3D transform: a 3x3 linear part (rows) and a translation.
struct Affine {
    std::array<std::array<float, 3>, 3> m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Vec3 t;

    static Affine trs(Vec3 translation, Quat rotation, Vec3 scale);
    Affine operator*(const Affine& o) const;  // this after o
    Vec3 apply(Vec3 p) const;                 // point
    Vec3 applyVector(Vec3 v) const;           // direction, no translation
    Affine inverse() const;                   // singular parts (zero scale) give identity
};

}  // namespace brisklet
