// Geometry and colour value types shared by the whole engine.
//
// Points are in design points, GL convention: origin bottom left, y up.
// Rotation is in degrees, positive clockwise on screen.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

// Comparison is exact on both floats, so two points that reach the same place by different
// arithmetic may still compare unequal.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }

    // Only declared here, because Vec2 is still an incomplete type inside its own body; the values
    // follow right after the struct.
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
};

// Being inline lets each source file that includes this header share one definition without a
// duplicate symbol at link time.
inline constexpr Vec2 Vec2::ZERO{0.0f, 0.0f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.0f, 0.0f};

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

// The origin is the corner with the smallest x and y only while the size is not negative. Nothing
// normalizes a negative width or height: the maximum then falls below the minimum and
// containsPoint is false for every point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height * 0.5f; }

    /// Containment includes the edges.
    bool containsPoint(const Vec2& p) const {
        // With edges included, a 0 x 0 rectangle still contains its own origin, and a point on the
        // shared edge of two neighbours is in both.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    /// Overlap test; rectangles that only touch at an edge count as intersecting.
    bool intersectsRect(const Rect& r) const {
        // Looks for a gap on either axis and negates the result. For x ranges 0..10 and 10..15, 10
        // < 10 is false, so there is no gap; with 11..15, 10 < 11 finds one.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    static const Color3B WHITE;
    static const Color3B BLACK;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// The default is opaque white, as in Color4B, but with 1.0 as full strength. Nothing clamps the
// channels.
struct Color4F {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

/// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity. (a, b) is where the unit x step lands and (c, d) where the
    // unit y step lands; tx and ty move the result afterwards.
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    constexpr Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    /// (*this) applied after `first`: result(p) = this->apply(first.apply(p)).
    constexpr AffineTransform after(const AffineTransform& first) const {
        // Order matters, since the translation of `first` passes through this transform's linear
        // part. Scaling by 2 after moving by 5 in x gives tx = 10; moving after scaling gives tx =
        // 5.
        return {a * first.a + c * first.b, b * first.a + d * first.b,        a * first.c + c * first.d,
                b * first.c + d * first.d, a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
    }

    // Tests for exactly zero, so a nearly flat transform still counts as invertible and its
    // inverse has very large factors.
    bool isInvertible() const { return a * d - b * c != 0.0f; }

    /// The inverse; the identity for a transform that squeezes everything flat.
    AffineTransform inverse() const {
        float det = a * d - b * c;
        // Avoids dividing by zero. The identity returned here looks like any valid result, so a
        // caller that must tell the cases apart has to ask isInvertible.
        if (det == 0.0f) return {};
        float id = 1.0f / det;
        // The translation is undone through the inverted linear part. With a = d = 2 and tx = 10,
        // det is 4 and id 0.25, giving a = 0.5 and tx = -5, so x = 16 goes back to 3.
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }

    /// Axis-aligned box of a rectangle after this transform.
    Rect applyToRect(const Rect& r) const {
        // All four corners are needed, because a turn can make any of them the extreme one. A
        // quarter turn (a = 0, b = 1, c = -1, d = 0) takes the rectangle 0, 0, 4, 2 to -2, 0, 2,
        // 4.
        Vec2 p[4] = {apply({r.getMinX(), r.getMinY()}), apply({r.getMaxX(), r.getMinY()}),
                     apply({r.getMinX(), r.getMaxY()}), apply({r.getMaxX(), r.getMaxY()})};
        // Starts from a real corner instead of zero, which would stretch the box to the origin.
        float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
        for (auto& q : p) {
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }

    static constexpr AffineTransform identity() { return {}; }
};

}  // namespace eng
