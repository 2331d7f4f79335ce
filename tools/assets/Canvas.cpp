/*
 * Draws smooth-edged shapes and text into an RGBA picture. A shape supplies a function giving the
 * signed distance from a pixel's centre to its edge; one shared loop turns that into coverage and
 * blends the pixel. Text is rendered to coverage by SDL_ttf, sized to fit a box, then painted
 * through the same blending, so later drawing lies over earlier drawing and parts outside the
 * picture are clipped. The font cache is shared by all canvases and guarded by one lock, which the
 * public text functions take and the helpers below them expect to be held.
 */
#include "Canvas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>

namespace gen {

// One line of text rendered in white; the alpha channel is the coverage.
struct Glyphs {
    int w = 0, h = 0;
    std::vector<uint8_t> alpha;
    // The maximum is inclusive, so the width is maxX - minX + 1. A maximum below the minimum means
    // no ink.
    int minX = 0, minY = 0, maxX = -1, maxY = -1;  // tight box of the inked pixels
};

namespace {

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Projects the point onto the line and clamps the result to the segment, so beyond an end the
// distance is to that end. From (0,0) to (10,0), the point (13,4) gives t = 1.3, clamped to 1, and
// distance 5. A segment of no length acts as a point.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// --- text through SDL_ttf ---------------------------------------------------------------------
// SDL_ttf shares one FreeType library between its fonts, so every call into it is made under
// one lock; the pictures are drawn by several threads at once.

std::mutex& ttfLock() {
    static std::mutex m;
    return m;
}

// Searched once and remembered for the life of the process; the path is empty when none of the
// candidates is a regular file. The static's initialisation is thread-safe, so this needs no lock.
const std::string& findFont() {
    static const std::string path = [] {
        const char* candidates[] = {
            "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
            "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
            "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
            "/usr/local/share/fonts/DejaVuSans-Bold.ttf",
        };
        for (const char* c : candidates) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(c, ec)) return std::string(c);
        }
        return std::string();
    }();
    return path;
}

// Must be called with ttfLock held, since the map and the flag have no protection of their own.
// The map owns the fonts, so callers must not close them.
TTF_Font* fontAt(int size, int outline) {
    static std::map<std::pair<int, int>, TTF_Font*> fonts;
    static bool ready = false;
    if (!ready) {
        if (TTF_WasInit() == 0 && TTF_Init() != 0) return nullptr;
        ready = true;
    }
    // The outline is a setting of the open font, so each outline width gets a handle of its own;
    // sharing one would change the look of text drawn without a rim.
    auto key = std::make_pair(size, outline);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = findFont().empty() ? nullptr : TTF_OpenFont(findFont().c_str(), size);
    if (f && outline > 0) TTF_SetFontOutline(f, outline);
    // A failed open is stored too, so it is not tried again for the same size and outline. A
    // failed TTF_Init above is retried on the next call.
    fonts[key] = f;
    return f;
}

// Needs ttfLock held. Returns false when the text leaves no ink, such as a single space, as well
// as when rendering fails, so after success the ink box has at least one pixel.
bool render(const std::string& s, int size, int outline, Glyphs& out) {
    TTF_Font* f = fontAt(size, outline);
    if (!f) return false;
    SDL_Surface* surf = TTF_RenderUTF8_Blended(f, s.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surf) return false;
    // In this format alpha is the fourth byte of a pixel on any byte order, which the loop below
    // relies on. Rows are stepped by pitch because they may be padded.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(surf, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surf);
    if (!conv) return false;
    out.w = conv->w;
    out.h = conv->h;
    out.alpha.assign(size_t(out.w) * out.h, 0);
    out.minX = out.w, out.minY = out.h, out.maxX = -1, out.maxY = -1;
    for (int y = 0; y < out.h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch;
        for (int x = 0; x < out.w; ++x) {
            uint8_t a = row[x * 4 + 3];
            out.alpha[size_t(y) * out.w + x] = a;
            if (a) {
                out.minX = std::min(out.minX, x), out.maxX = std::max(out.maxX, x);
                out.minY = std::min(out.minY, y), out.maxY = std::max(out.maxY, y);
            }
        }
    }
    SDL_FreeSurface(conv);
    return out.maxX >= out.minX;
}

}  // namespace

// Moves each channel towards white for a positive t and towards black for a negative one, keeping
// alpha. A channel of 100 becomes 177 at 0.5 and 50 at -0.5.
Rgba shade(Rgba c, float t) {
    auto mix = [t](uint8_t v) {
        float f = t >= 0 ? v + (255 - v) * t : v * (1 + t);
        return uint8_t(std::clamp(f, 0.0f, 255.0f));
    };
    return Rgba{mix(c.r), mix(c.g), mix(c.b), c.a};
}

Rgba withAlpha(Rgba c, uint8_t a) { return Rgba{c.r, c.g, c.b, a}; }

// Converts hue, saturation and value to RGB, choosing the case by 60-degree sector. Index 0 has
// hue 12, so h = 0.2 picks the first case and the result is (234, 99, 65). The same index always
// gives the same colour.
Rgba paletteColour(int i) {
    // Hue by the golden angle, strong saturation, medium value: distinct neighbours.
    const float h = std::fmod(i * 137.508f + 12.0f, 360.0f) / 60.0f;
    const float s = 0.72f, v = 0.92f;
    const float c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = v - c;
    float r = 0, g = 0, b = 0;
    switch (int(h)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    return Rgba{uint8_t((r + m) * 255), uint8_t((g + m) * 255), uint8_t((b + m) * 255), 255};
}

// Coordinates are not checked here or in set; the caller must keep them inside the picture.
Rgba Image::at(int x, int y) const {
    const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

// Replaces the pixel, alpha included, where Canvas::blend mixes with what is there.
void Image::set(int x, int y, Rgba c) {
    uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

void Canvas::blend(int x, int y, Rgba c, float cover) {
    if (x < 0 || y < 0 || x >= _img.width || y >= _img.height) return;
    const float sa = clamp01(cover) * (c.a / 255.0f);
    if (sa <= 0) return;
    uint8_t* p = &_img.pixels[(size_t(y) * _img.width + x) * 4];
    const float da = p[3] / 255.0f;
    // Colours are stored without alpha multiplied in, so the mix is divided by the resulting
    // alpha. Half-covered white on a clear pixel thus stays 255 with alpha 128, instead of
    // darkening to grey.
    const float oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    auto mix = [&](uint8_t s, uint8_t d) { return uint8_t(std::lround((s * sa + d * da * (1 - sa)) / oa)); };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    p[3] = uint8_t(std::lround(oa * 255));
}

template <class Dist>
void Canvas::shape(float x0, float y0, float x1, float y1, Rgba c, Dist dist) {
    // The box is widened by a pixel on each side so that the smoothed edge is not cut off, then
    // clipped to the picture.
    const int ix0 = std::max(0, int(std::floor(x0 - 1))), iy0 = std::max(0, int(std::floor(y0 - 1)));
    const int ix1 = std::min(_img.width - 1, int(std::ceil(x1 + 1)));
    const int iy1 = std::min(_img.height - 1, int(std::ceil(y1 + 1)));
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            const float d = dist(x + 0.5f, y + 0.5f);
            // Coverage falls from 1 to 0 over one pixel across the edge: a centre on the edge gets
            // 0.5, and one 0.2 inside gets 0.7. The distance must therefore be in pixels and
            // negative inside.
            const float cover = clamp01(0.5f - d);
            if (cover > 0) blend(x, y, c, cover);
        }
}

// This blends, so a translucent colour tints the picture rather than replacing it.
void Canvas::fill(Rgba c) { rect(0, 0, float(_img.width), float(_img.height), c); }

void Canvas::rect(float x0, float y0, float x1, float y1, Rgba c) {
    shape(x0, y0, x1, y1, c, [=](float px, float py) {
        // Edges on whole pixels stay crisp, as centres lie half a pixel to either side. With x1 =
        // 10.3, pixel 10 has its centre 0.2 outside and gets coverage 0.3.
        float dx = std::max(x0 - px, px - x1), dy = std::max(y0 - py, py - y1);
        return std::max(dx, dy);
    });
}

void Canvas::roundRect(float x0, float y0, float x1, float y1, float radius, Rgba c) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    // The radius cannot exceed half the shorter side: a 100 by 40 box with radius 30 uses 20 and
    // gets fully round ends.
    const float r = std::min({radius, hx, hy});
    shape(x0, y0, x1, y1, c, [=](float px, float py) {
        float qx = std::fabs(px - cx) - (hx - r), qy = std::fabs(py - cy) - (hy - r);
        float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        // The first term measures from the corner's centre when the point is past it on both axes;
        // the second gives the negative depth for points inside the inner box.
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    });
}

// The whole shape is painted in the edge colour and the fill goes over it, so a translucent fill
// lets the edge colour through. Reducing the radius by the border keeps the band even round the
// corners.
void Canvas::panel(float x0, float y0, float x1, float y1, float radius, Rgba fill, Rgba edge, float border) {
    roundRect(x0, y0, x1, y1, radius, edge);
    roundRect(x0 + border, y0 + border, x1 - border, y1 - border, std::max(0.0f, radius - border), fill);
}

void Canvas::circle(float cx, float cy, float r, Rgba c) {
    shape(cx - r, cy - r, cx + r, cy + r, c, [=](float px, float py) { return std::hypot(px - cx, py - cy) - r; });
}

// The band is centred on r, reaching half the width to each side of it.
void Canvas::ring(float cx, float cy, float r, float width, Rgba c) {
    shape(cx - r - width, cy - r - width, cx + r + width, cy + r + width, c,
          [=](float px, float py) { return std::fabs(std::hypot(px - cx, py - cy) - r) - width / 2; });
}

void Canvas::ellipse(float cx, float cy, float rx, float ry, Rgba c) {
    if (rx <= 0 || ry <= 0) return;
    shape(cx - rx, cy - ry, cx + rx, cy + ry, c, [=](float px, float py) {
        const float x = (px - cx) / rx, y = (py - cy) / ry;
        const float k0 = std::sqrt(x * x + y * y);
        const float k1 = std::sqrt(x * x / (rx * rx) + y * y / (ry * ry));
        // An estimate of the distance, exact along both axes: with radii 10 and 5, the point
        // (12,0) gives 1.2 * 0.2 / 0.12 = 2. At the centre k1 is zero, so the shorter radius
        // stands in for the division.
        return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min(rx, ry);
    });
}

// The outline closes itself from the last point to the first. Inside is decided by counting edge
// crossings, so an area enclosed twice by a self-crossing outline is a hole.
void Canvas::polygon(const std::vector<Pt>& pts, Rgba c) {
    if (pts.size() < 3) return;
    float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (const Pt& p : pts)
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    shape(x0, y0, x1, y1, c, [&](float px, float py) {
        float d = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const Pt& a = pts[j];
            const Pt& b = pts[i];
            d = std::min(d, segmentDistance(px, py, a.x, a.y, b.x, b.y));
            // The first test is false for a horizontal edge, which keeps the division from meeting
            // a zero.
            if ((b.y > py) != (a.y > py) && px < (a.x - b.x) * (py - b.y) / (a.y - b.y) + b.x) inside = !inside;
        }
        return inside ? -d : d;
    });
}

// Measuring from the segment gives round ends, and a line of no length becomes a dot.
void Canvas::line(float x0, float y0, float x1, float y1, float width, Rgba c) {
    const float r = width / 2;
    shape(std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r, c,
          [=](float px, float py) { return segmentDistance(px, py, x0, y0, x1, y1) - r; });
}

void Canvas::path(const std::vector<Pt>& pts, float width, Rgba c) {
    if (pts.size() < 2) return;
    const float r = width / 2;
    float x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (const Pt& p : pts)
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    shape(x0 - r, y0 - r, x1 + r, y1 + r, c, [&](float px, float py) {
        // Taking the nearest segment makes the path one shape, so a translucent colour is not laid
        // twice at the joints. The ends are not joined to each other.
        float d = 1e9f;
        for (size_t i = 1; i < pts.size(); ++i)
            d = std::min(d, segmentDistance(px, py, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y));
        return d - r;
    });
}

void Canvas::gradient(float x0, float y0, float x1, float y1, Rgba top, Rgba bottom) {
    const int iy0 = std::max(0, int(y0)), iy1 = std::min(_img.height, int(std::ceil(y1)));
    const int ix0 = std::max(0, int(x0)), ix1 = std::min(_img.width, int(std::ceil(x1)));
    for (int y = iy0; y < iy1; ++y) {
        // The last row gets exactly the bottom colour: over 4 rows t is 0, 1/3, 2/3 and 1. It is
        // measured on the full height, so clipping by the picture does not squeeze the gradient. A
        // height of one pixel or less uses the top colour.
        const float t = (y1 - y0) > 1 ? (y - y0) / (y1 - y0 - 1) : 0;
        auto mix = [t](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (b - a) * t)); };
        const Rgba c{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), mix(top.a, bottom.a)};
        for (int x = ix0; x < ix1; ++x) blend(x, y, c, 1.0f);
    }
}

bool Canvas::drawText(const std::string& s, float cx, float cy, float maxW, float maxH, Rgba c, int outline,
                      bool outlineOnly, Rgba edge) {
    // Nothing to draw or no room for it counts as success; false means the text could not be
    // rendered.
    if (s.empty() || maxW <= 2 || maxH <= 2) return true;
    std::lock_guard<std::mutex> lock(ttfLock());
    // Two passes: measure the inked box at a first size, then scale the size to fit.
    int size = std::max(4, int(maxH));
    Glyphs g;
    for (int pass = 0; pass < 3; ++pass) {
        if (!render(s, size, outlineOnly ? outline : 0, g)) return false;
        // An outlined render already has the rim in its ink. Otherwise the rim is painted
        // separately, so room for it is added on both sides.
        const float inkW = float(g.maxX - g.minX + 1) + (outlineOnly ? 0 : 2 * outline);
        const float inkH = float(g.maxY - g.minY + 1) + (outlineOnly ? 0 : 2 * outline);
        // The tighter direction decides. If height does, with 100 allowed and 73 inked at size
        // 100, k is 1.37 and the next size is 136. A fit between 97% and 100% is accepted.
        const float k = std::min(maxW / inkW, maxH / inkH);
        if (k >= 0.97f && k <= 1.0f) break;
        const int next = std::max(4, int(size * k));
        if (next == size) break;
        size = next;
    }
    auto paint = [&](const Glyphs& gl, Rgba col) {
        // Centres the inked box rather than the line box, so empty space above or below the glyphs
        // does not shift them. Ink from 3 to 12 has its centre at 8, so cx = 50 moves it by 42.
        const float ox = cx - (gl.minX + gl.maxX + 1) / 2.0f, oy = cy - (gl.minY + gl.maxY + 1) / 2.0f;
        const int dx = int(std::lround(ox)), dy = int(std::lround(oy));
        for (int y = gl.minY; y <= gl.maxY; ++y)
            for (int x = gl.minX; x <= gl.maxX; ++x) {
                const uint8_t a = gl.alpha[size_t(y) * gl.w + x];
                if (a) blend(x + dx, y + dy, col, a / 255.0f);
            }
    };
    if (outlineOnly) {
        paint(g, c);
        return true;
    }
    // The rim goes first so the fill covers its inner part. If the rim cannot be rendered, the
    // text is still drawn without it.
    if (outline > 0) {
        Glyphs o;
        if (render(s, size, outline, o)) paint(o, edge);
    }
    paint(g, c);
    if (_marks) noteText(s, g, cx, cy, c, edge, outline);
    return true;
}

void Canvas::noteText(const std::string& s, const Glyphs& g, float cx, float cy, Rgba fill, Rgba edge, int outline) {
    TextMark m;
    m.words = s, m.fill = fill, m.edge = edge, m.outline = outline;
    // Must round exactly as the paint step in drawText does, or the recorded pixels would not
    // match the painted ones.
    const int dx = int(std::lround(cx - (g.minX + g.maxX + 1) / 2.0f)),
              dy = int(std::lround(cy - (g.minY + g.maxY + 1) / 2.0f));
    const int W = _img.width, H = _img.height, reach = 2;
    m.x0 = std::max(0, g.minX + dx - outline), m.y0 = std::max(0, g.minY + dy - outline);
    m.x1 = std::min(W - 1, g.maxX + dx + outline), m.y1 = std::min(H - 1, g.maxY + dy + outline);
    // Distance (in whole pixels, the larger of the two axes) from the nearest pixel the fill
    // touches, in a box around the text; the ring is the pixels two out, just past the
    // glyphs' smoothed edge.
    const int bx0 = std::max(0, g.minX + dx - reach), by0 = std::max(0, g.minY + dy - reach);
    const int bx1 = std::min(W - 1, g.maxX + dx + reach), by1 = std::min(H - 1, g.maxY + dy + reach);
    // Text that lies wholly off the picture leaves no mark.
    if (bx1 < bx0 || by1 < by0) return;
    const int bw = bx1 - bx0 + 1, bh = by1 - by0 + 1;
    // Starts at 3, meaning farther than the reach; each inked pixel then lowers its neighbours.
    std::vector<uint8_t> dist(size_t(bw) * bh, uint8_t(reach + 1));
    auto coverAt = [&](int x, int y) -> int {  // canvas pixel -> the fill's coverage there
        const int gx = x - dx, gy = y - dy;
        if (gx < 0 || gy < 0 || gx >= g.w || gy >= g.h) return 0;
        return g.alpha[size_t(gy) * g.w + gx];
    };
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            const int a = coverAt(x, y);
            if (!a) continue;
            // Just the nearly solid pixels are the body; the smoothed edge mixes with what lies
            // behind it. Positions are stored as y * width + x.
            if (a >= 250) m.body.push_back(y * W + x);
            for (int yy = std::max(by0, y - reach); yy <= std::min(by1, y + reach); ++yy)
                for (int xx = std::max(bx0, x - reach); xx <= std::min(bx1, x + reach); ++xx) {
                    uint8_t& d = dist[size_t(yy - by0) * bw + (xx - bx0)];
                    d = std::min<uint8_t>(d, uint8_t(std::max(std::abs(xx - x), std::abs(yy - y))));
                }
        }
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            const uint8_t d = dist[size_t(y - by0) * bw + (x - bx0)];
            // With ink ending at x = 10, pixel 11 has distance 1, pixel 12 joins the ring and 13
            // stays at 3. A wide enough hole inside a glyph has ring pixels too.
            if (d == 2) m.ring.push_back(y * W + x);
        }
    _marks->push_back(std::move(m));
}

bool Canvas::text(const std::string& s, float cx, float cy, float maxW, float maxH, Rgba c, Rgba edge, int outline) {
    return drawText(s, cx, cy, maxW, maxH, c, outline, false, edge);
}

// Draws the outlined render alone in one colour and is not recorded as a mark.
bool Canvas::textOutline(const std::string& s, float cx, float cy, float maxW, float maxH, Rgba c, int outline) {
    return drawText(s, cx, cy, maxW, maxH, c, outline, true, c);
}

// Renders one character at the exact size asked for, with no fitting. The measures are widened for
// the rim, and the picture is at least a line high. The output may be partly filled when this
// returns false.
bool renderGlyph(uint32_t ch, int size, int outline, Rgba fill, Rgba edge, Glyph& out) {
    std::lock_guard<std::mutex> lock(ttfLock());
    TTF_Font* f = fontAt(size, 0);
    TTF_Font* o = outline > 0 ? fontAt(size, outline) : nullptr;
    if (!f || (outline > 0 && !o)) return false;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(f, ch, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
    out.advance = advance + 2 * outline;
    out.lineHeight = TTF_FontHeight(f) + 2 * outline;
    out.ascent = TTF_FontAscent(f) + outline;
    SDL_Surface* body = TTF_RenderGlyph32_Blended(f, ch, SDL_Color{255, 255, 255, 255});
    SDL_Surface* rim = o ? TTF_RenderGlyph32_Blended(o, ch, SDL_Color{255, 255, 255, 255}) : nullptr;
    if (!body) {
        if (rim) SDL_FreeSurface(rim);
        return false;
    }
    const int w = (rim ? rim->w : body->w), h = std::max(rim ? rim->h : body->h, out.lineHeight);
    out.image = Image(std::max(1, w), std::max(1, h));
    Canvas c(out.image);
    // Uses blend, which takes no lock; calling text here would lock the same mutex twice.
    auto paint = [&](SDL_Surface* s, int dx, int dy, Rgba col) {
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        if (!conv) return;
        for (int y = 0; y < conv->h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch;
            for (int x = 0; x < conv->w; ++x)
                if (row[x * 4 + 3]) c.blend(x + dx, y + dy, col, row[x * 4 + 3] / 255.0f);
        }
        SDL_FreeSurface(conv);
    };
    if (rim) paint(rim, 0, 0, edge);
    // The outlined bitmap extends past the plain one by the outline width, so the body is shifted
    // by that much to sit inside its rim.
    paint(body, outline, outline, fill);
    SDL_FreeSurface(body);
    if (rim) SDL_FreeSurface(rim);
    return true;
}

// Tells that a font file was found, not that it opens.
bool haveTextFont() { return !findFont().empty(); }
const std::string& textFontPath() { return findFont(); }

}  // namespace gen
