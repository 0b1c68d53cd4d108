/*
 * Provides the plain value types for 2D layout and drawing, with their arithmetic defined inline.
 * Points and sizes combine component by component, and rectangles are kept as corner plus size,
 * with the maximum edges derived when asked for. The affine matrix carries points between
 * coordinate spaces: TRS builds one, operator* chains them and Inverse leads back. Depth is only
 * an offset that is added along the chain and never mixes with x and y. Equality is exact float
 * comparison throughout.
 */
#pragma once
// Small value types of the 2D engine: vectors, colours, rectangles and the 2D affine matrix of rect
// transforms. UI units; y grows upwards (screen points have their origin at the bottom-left).
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vector2& o) const = default;
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // t is given per axis and is not clamped, so values outside 0..1 extrapolate.
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, Vector2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }
    float magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Implicit on purpose of the call sites that pass a Vector2 where a Vector3 is wanted; z stays
    // 0.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y) {}  // NOLINT(google-explicit-constructor)
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vector3& o) const = default;
    constexpr Vector2 xy() const { return {x, y}; }
};

// Colour with float channels 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color& o) const = default;
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // "#RRGGBB" or "#RRGGBBAA"; false when malformed.
    static bool Parse(const char* text, Color& out);
    static Color Lerp(const Color& a, const Color& b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    // Clamping comes first so that out-of-range channels cannot wrap in the byte; 0.5 gives 127.5,
    // which rounds to 128.
    static uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
};

// Axis-aligned rectangle: position is the minimum corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vector2 position() const { return {x, y}; }
    constexpr Vector2 size() const { return {width, height}; }
    constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // All four edges count as inside, so a point on an edge shared by two rectangles is in both.
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    constexpr bool operator==(const Rect& o) const = default;
    static Rect MinMax(float x0, float y0, float x1, float y1) { return {x0, y0, x1 - x0, y1 - y0}; }
    Rect Intersect(const Rect& o) const {
        // The overlap runs from the larger minimum to the smaller maximum. Without overlap the
        // size is clamped to 0: x ranges 0..10 and 20..30 give x = 20 and width 0, not -10.
        float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
        return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
};

// 2D affine transform with a depth: p' = (a*x + c*y + tx, b*x + d*y + ty), z' = z + tz.
struct Matrix2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0, tz = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // The right-hand matrix acts first: (A * B).Apply(p) equals A.Apply(B.Apply(p)) up to
    // rounding, so a parent goes on the left of its child.
    Matrix2D operator*(const Matrix2D& m) const {
        Matrix2D r;
        r.a = a * m.a + c * m.b;
        r.b = b * m.a + d * m.b;
        r.c = a * m.c + c * m.d;
        r.d = b * m.c + d * m.d;
        r.tx = a * m.tx + c * m.ty + tx;
        r.ty = b * m.tx + d * m.ty + ty;
        r.tz = tz + m.tz;
        return r;
    }
    Matrix2D Inverse() const {
        float det = a * d - b * c;
        // A matrix that flattens the plane, such as one with a zero scale, has no inverse. The
        // result then sends every point to (0, 0) instead of dividing by a near-zero determinant.
        if (std::fabs(det) < 1e-12f) return Matrix2D{0, 0, 0, 0, 0, 0, -tz};
        Matrix2D r;
        r.a = d / det;
        r.b = -b / det;
        r.c = -c / det;
        r.d = a / det;
        // The translation is undone in the already inverted axes, so r.a to r.d must be set first.
        // With scale 2 and tx = 10, x = 3 maps to 16; the inverse has a = 0.5 and tx = -5, and 16
        // * 0.5 - 5 is 3 again.
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        r.tz = -tz;
        return r;
    }
    // True when the matrix has no rotation or shear (axis-aligned drawing).
    bool IsAxisAligned() const { return std::fabs(b) < 1e-6f && std::fabs(c) < 1e-6f; }
    // Translate, rotate (degrees, anticlockwise) and scale.
    static Matrix2D TRS(Vector3 t, float degrees, Vector2 s) {
        float rad = degrees * 3.14159265358979f / 180.f;
        float cs = std::cos(rad), sn = std::sin(rad);
        Matrix2D m;
        // Scale applies before rotation, which applies before translation. For 90 degrees and
        // scale (2, 3), the vector (1, 0) becomes about (0, 2).
        m.a = cs * s.x;
        m.b = sn * s.x;
        m.c = -sn * s.y;
        m.d = cs * s.y;
        m.tx = t.x;
        m.ty = t.y;
        m.tz = t.z;
        return m;
    }
};

}  // namespace engine
