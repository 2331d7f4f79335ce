// The tracing game's art, drawn from the strokes the game traces (core/TracingStrokes.h):
//
//  - "capital_%d.png": the number's outline, a cream band with a dark rim a little wider
//    than the strokes, so the filled pieces sit inside it;
//  - "line_%d_2_%d.png": the guide of one stroke, a dashed line along its path with a green
//    start dot carrying the stroke's number and an arrowhead where it ends;
//  - "character_%d_2_%d.png": one piece, the part of its stroke's band whose nearest path
//    point lies on the piece's stretch; transparent everywhere else, so the pixel hit test
//    finds only that piece.
//
// Every picture is full size and stands where the scene shows it; each pixel is coloured by
// what lies under its centre on screen (tracing::designOfPixel), so the art lies under the
// hint paths after the scene's phone squeeze.
#include <algorithm>
#include <cmath>
#include <vector>

#include "PictureKit.h"
#include "Pictures.h"
#include "core/TracingStrokes.h"

namespace gen {
namespace {

using eng::Vec2;

constexpr float kHalf = tracing::kStrokeWidth / 2;
constexpr float kRim = 7.0f;       // the outline's band reaches this far past the strokes
constexpr float kRimWidth = 4.0f;  // and ends in a dark rim this wide
constexpr float kDashOn = 14.0f;   // guide dashes and gaps, along the path
constexpr float kDashOff = 10.0f;
constexpr float kDashWidth = 5.0f;
constexpr float kStartDot = 14.0f;  // radius of the guide's start dot
constexpr float kArrow = 18.0f;     // size of the guide's arrowhead

const Rgba kOutlineFill = rgb(0xFFFDF3, 235);
const Rgba kOutlineRim = rgb(0x1A237E);
const Rgba kGuide = rgb(0xFF9800, 230);
const Rgba kStart = rgb(0x2E7D32);

float coverInside(float distance, float radius) { return std::clamp(radius - distance + 0.5f, 0.0f, 1.0f); }

struct Box {
    int x0, y0, x1, y1;
};

// The pixels that can lie within `reach` of the given design points.
Box pixelBox(const std::vector<Vec2>& points, float reach, const Canvas& c) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Vec2& p : points) {
        Vec2 px = tracing::pixelOfDesign(p);
        x0 = std::min(x0, px.x), x1 = std::max(x1, px.x);
        y0 = std::min(y0, px.y), y1 = std::max(y1, px.y);
    }
    const float rx = reach / tracing::kArtSqueeze + 2, ry = reach + 2;
    return {std::max(0, int(std::floor(x0 - rx))), std::max(0, int(std::floor(y0 - ry))),
            std::min(c.width() - 1, int(std::ceil(x1 + rx))), std::min(c.height() - 1, int(std::ceil(y1 + ry)))};
}

// The colour of number n's pieces; neighbouring pieces differ a little in shade, so a half
// traced number shows how far it has come.
Rgba pieceColour(int n, int k) { return shade(paletteColour(n + 3), k % 2 ? 0.0f : 0.18f); }

void drawOutline(Canvas& c, int n) {
    std::vector<std::vector<Vec2>> paths;
    std::vector<Vec2> all;
    for (int s = 1; s <= tracing::strokeCount[n]; ++s) {
        paths.push_back(tracing::hintPath(n, s));
        all.insert(all.end(), paths.back().begin(), paths.back().end());
    }
    const float outer = kHalf + kRim;
    const Box b = pixelBox(all, outer + 1, c);
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) {
            const Vec2 p = tracing::designOfPixel(float(x), float(y));
            float d = 1e9f;
            for (const auto& path : paths) d = std::min(d, tracing::nearestOnPath(path, p).distance);
            if (d > outer + 1) continue;
            c.blend(x, y, kOutlineFill, coverInside(d, outer - kRimWidth));
            // The rim: inside the outer edge, outside the fill.
            const float rim = std::min(coverInside(d, outer), 1.0f - coverInside(d, outer - kRimWidth));
            c.blend(x, y, kOutlineRim, rim);
        }
}

// Whether design point p lies inside the triangle a, b, c.
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    auto side = [](Vec2 p, Vec2 q, Vec2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
    const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

void drawGuide(Canvas& c, int n, int s) {
    const std::vector<Vec2> path = tracing::hintPath(n, s);
    if (path.size() < 2) return;
    const float length = tracing::pathLength(path);
    // The arrowhead points along the path's last stretch.
    const Vec2 tip = path.back();
    const Vec2 from = tracing::pointAlong(path, std::max(0.0f, length - kArrow));
    Vec2 dir = tip - from;
    const float dl = dir.length();
    dir = dl > 0 ? dir / dl : Vec2(1, 0);
    const Vec2 normal(-dir.y, dir.x);
    const Vec2 back = tip - dir * kArrow;
    const Vec2 a = back + normal * (kArrow * 0.6f), bb = back - normal * (kArrow * 0.6f);

    const Box box = pixelBox(path, kStartDot + kArrow, c);
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) {
            const Vec2 p = tracing::designOfPixel(float(x), float(y));
            const tracing::Nearest near = tracing::nearestOnPath(path, p);
            const bool dash = std::fmod(near.along, kDashOn + kDashOff) < kDashOn && near.along < length - kArrow;
            if (dash) c.blend(x, y, kGuide, coverInside(near.distance, kDashWidth / 2));
            if (inTriangle(p, tip, a, bb)) c.blend(x, y, kGuide, 1.0f);
            c.blend(x, y, kStart, coverInside(p.distance(path.front()), kStartDot));
        }
    const Vec2 start = tracing::pixelOfDesign(path.front());
    c.text(std::to_string(s), start.x, start.y, kStartDot * 1.1f, kStartDot * 1.2f, colours::white);
}

void drawPiece(Canvas& c, int n, int k) {
    const int s = tracing::strokeOfPiece(n, k);
    if (s == 0) return;
    const std::vector<Vec2> path = tracing::hintPath(n, s);
    const tracing::Stretch stretch = tracing::pieceStretch(n, k);
    const tracing::PieceRange range = tracing::strokePieces(n, s);
    // The first and the last piece also take the round ends of the stroke.
    const bool first = k == range.first, last = k == range.last;
    std::vector<Vec2> along;
    for (int i = 0; i <= 16; ++i)
        along.push_back(tracing::pointAlong(path, stretch.begin + (stretch.end - stretch.begin) * float(i) / 16));
    const Rgba colour = pieceColour(n, k);
    const Box b = pixelBox(along, kHalf + 1, c);
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) {
            const Vec2 p = tracing::designOfPixel(float(x), float(y));
            const tracing::Nearest near = tracing::nearestOnPath(path, p);
            const bool mine = (near.along >= stretch.begin || first) && (near.along < stretch.end || last);
            if (mine && near.distance <= kHalf + 1) c.blend(x, y, colour, coverInside(near.distance, kHalf));
        }
}

}  // namespace

bool drawTracingPicture(const assets::Entry& e, Canvas& c) {
    if (e.family == "capital_%d.png") {
        drawOutline(c, e.index);
    } else if (e.family == "line_%d_2_%d.png") {
        drawGuide(c, e.index, e.index2);
    } else if (e.family == "character_%d_2_%d.png") {
        drawPiece(c, e.index, e.index2);
    } else {
        return false;
    }
    return true;
}

}  // namespace gen
