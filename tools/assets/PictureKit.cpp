/*
 * Draws the pack's pictures straight onto a Canvas: icons, buttons, tiles and boards, scenery,
 * animation frames, counting objects and a mascot. Later strokes cover earlier ones, so the
 * statements run from back to front and their order is part of the picture. Sizes are mostly
 * fractions of the canvas or of a box given by the caller, with a few fixed pixel insets for rims
 * and shadows. Irregular details come from a small random sequence stepped in a local copy of a
 * seed, so nothing is remembered between calls. White lettering on a coloured face gets its
 * outline colour from a contrast search, which keeps it readable on pale faces.
 */
#include "PictureKit.h"

#include <algorithm>
#include <cmath>

#include "PictureWords.h"

namespace gen {
namespace {

constexpr float kPi = 3.14159265f;

// Points of an arc of the ellipse (cx, cy, rx, ry) from angle a0 to a1 (radians, y down).
std::vector<Pt> arc(float cx, float cy, float rx, float ry, float a0, float a1, int steps = 24) {
    std::vector<Pt> pts;
    // Both ends are included, so the default 24 steps give 25 points. An a1 below a0 walks the arc
    // backwards, which the crescent moon relies on. steps must be at least 1, as it is a divisor.
    for (int i = 0; i <= steps; ++i) {
        const float a = a0 + (a1 - a0) * i / steps;
        pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return pts;
}

// Walks once round the centre, switching between the outer and the inner radius, so 5 points give
// 10 corners, 36 degrees apart. inner is a fraction of r, not a length. With y pointing down, the
// default turn of -kPi / 2 puts the first tip straight up.
std::vector<Pt> starPoints(float cx, float cy, float r, float inner, int points = 5, float turn = -kPi / 2) {
    std::vector<Pt> pts;
    for (int i = 0; i < points * 2; ++i) {
        const float rr = i % 2 ? r * inner : r;
        const float a = turn + i * kPi / points;
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return pts;
}

// Steps the caller's xorshift state and returns a number from 0 up to, but not including, 1. Only
// the low 24 bits are used because a float holds them exactly, so the result can't round up to 1.
// A state of 0 stays 0 for good and would give 0 on each call.
float unit(uint32_t& s) {
    s ^= s << 13, s ^= s >> 17, s ^= s << 5;
    return (s & 0xffffff) / float(0x1000000);
}

}  // namespace

// 32-bit FNV-1a over the bytes of the name, relying on unsigned wrap-around. The loop variable is
// unsigned char so that bytes above 127 are not sign-extended into the hash.
uint32_t nameHash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
    // Zero is replaced by 1 because a zero seed would leave unit() stuck at 0.
    return h ? h : 1;
}

namespace {
// The contrast at which rimFor and deepen stop stepping. Raising it makes rims and deepened
// colours move further from the colour they start from.
constexpr double kRimContrast = 7.0;
}

// Finds an outline colour for lettering in the colour fill by moving face away from it in steps of
// 0.1. A face that already contrasts enough comes back unchanged, apart from being made opaque.
Rgba rimFor(Rgba fill, Rgba face) {
    face.a = 255;
    // By the WCAG formula black and white contrast about equally, some 4.6 to 1, with a luminance
    // of 0.18, so above it the rim has more room on the dark side.
    const bool darker = relativeLuminance(fill) > 0.18;
    // The cap of 21 steps is what ends the loop for middling fills: with a luminance between about
    // 0.1 and 0.3, neither black nor white reaches a ratio of 7, and the rim simply ends up as far
    // away as the steps take it.
    for (int i = 0; i <= 20 && contrastRatio(fill, face) < kRimContrast; ++i) face = shade(face, darker ? -0.1f : 0.1f);
    return face;
}

// Darkens a colour until white stands out on it, and returns it untouched when it already does.
// The steps are smaller than in rimFor, so the result stays closer to the original hue and
// overshoots the target less.
Rgba deepen(Rgba c) {
    for (int i = 0; i <= 20 && contrastRatio(c, colours::white) < kRimContrast; ++i) c = shade(c, -0.06f);
    return c;
}

// Picks whichever of white and ink contrasts more with the plate; a tie goes to white.
Rgba inkOn(Rgba plate) {
    return contrastRatio(colours::white, plate) >= contrastRatio(colours::ink, plate) ? colours::white : colours::ink;
}

void icon(Canvas& c, Icon ic, float x0, float y0, float x1, float y1, Rgba col) {
    // Shapes are measured in s, the shorter side, around the middle of the box, so a wide or tall
    // box leaves empty space instead of stretching the icon. The question mark alone is fitted to
    // w and h.
    const float w = x1 - x0, h = y1 - y0, cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, s = std::min(w, h);
    switch (ic) {
        case Icon::None:
            break;
        case Icon::Next:
        case Icon::Play:
            // The tip lies 0.42 s from the middle and the base only 0.32 s, which shifts the
            // triangle towards its tip. Its centre of mass is then about 0.07 s off the middle
            // instead of 0.12 s, so it looks centred.
            c.polygon({{cx - s * 0.32f, cy - s * 0.4f}, {cx + s * 0.42f, cy}, {cx - s * 0.32f, cy + s * 0.4f}}, col);
            break;
        case Icon::Back:
            c.polygon({{cx + s * 0.32f, cy - s * 0.4f}, {cx - s * 0.42f, cy}, {cx + s * 0.32f, cy + s * 0.4f}}, col);
            break;
        case Icon::Up:
            c.polygon({{cx - s * 0.42f, cy + s * 0.3f}, {cx, cy - s * 0.42f}, {cx + s * 0.42f, cy + s * 0.3f}}, col);
            break;
        case Icon::Home:
            c.polygon({{cx - s * 0.48f, cy - s * 0.02f}, {cx, cy - s * 0.46f}, {cx + s * 0.48f, cy - s * 0.02f}}, col);
            // The walls start slightly above the lower edge of the roof, so no seam shows between
            // the two shapes.
            c.rect(cx - s * 0.33f, cy - s * 0.06f, cx + s * 0.33f, cy + s * 0.42f, col);
            // The door is a darker shade of the icon's own colour, as it would vanish against the
            // walls otherwise.
            c.rect(cx - s * 0.1f, cy + s * 0.12f, cx + s * 0.1f, cy + s * 0.42f, shade(col, -0.45f));
            break;
        case Icon::Close:
            c.line(cx - s * 0.3f, cy - s * 0.3f, cx + s * 0.3f, cy + s * 0.3f, s * 0.16f, col);
            c.line(cx + s * 0.3f, cy - s * 0.3f, cx - s * 0.3f, cy + s * 0.3f, s * 0.16f, col);
            break;
        case Icon::Star:
            c.polygon(starPoints(cx, cy, s * 0.48f, 0.45f), col);
            break;
        case Icon::Share:
            c.line(cx - s * 0.28f, cy, cx + s * 0.26f, cy - s * 0.28f, s * 0.08f, col);
            c.line(cx - s * 0.28f, cy, cx + s * 0.26f, cy + s * 0.28f, s * 0.08f, col);
            c.circle(cx - s * 0.28f, cy, s * 0.15f, col);
            c.circle(cx + s * 0.26f, cy - s * 0.28f, s * 0.15f, col);
            c.circle(cx + s * 0.26f, cy + s * 0.28f, s * 0.15f, col);
            break;
        case Icon::Pedal:
            c.ring(cx, cy, s * 0.36f, s * 0.1f, col);
            // Four lines through the middle, 45 degrees apart, make eight spokes, so half a turn
            // of angles is enough.
            for (int i = 0; i < 4; ++i) {
                const float a = i * kPi / 4;
                c.line(cx - s * 0.34f * std::cos(a), cy - s * 0.34f * std::sin(a), cx + s * 0.34f * std::cos(a),
                       cy + s * 0.34f * std::sin(a), s * 0.06f, col);
            }
            c.circle(cx, cy, s * 0.1f, col);
            break;
        case Icon::Question:
            c.text("?", cx, cy, w * 0.8f, h * 0.8f, col);
            break;
    }
}

void roundButton(Canvas& c, Rgba face, Icon ic, const std::string& label) {
    const float w = float(c.width()), h = float(c.height());
    // The 2 pixel margin leaves room for the shadow, which sits 2 pixels lower. In a 100 pixel
    // square r is 48 and the shadow ends at 50 + 2 + 47 = 99, just inside the picture.
    roundButtonAt(c, face, ic, label, w / 2, h / 2, std::min(w, h) / 2 - 2);
}

// Stacks shadow, rim, face and a translucent highlight, then the icon, the label or both. The
// insets are in pixels, so r has to be well above 7 for a face to be visible. With neither icon
// nor label the button stays blank.
void roundButtonAt(Canvas& c, Rgba face, Icon ic, const std::string& label, float cx, float cy, float r) {
    c.circle(cx, cy + 2, r - 1, shade(face, -0.45f));  // shadow under the rim
    c.circle(cx, cy, r - 2, shade(face, -0.25f));
    c.circle(cx, cy, r - 7, face);
    c.ellipse(cx - r * 0.25f, cy - r * 0.4f, r * 0.45f, r * 0.22f, withAlpha(colours::white, 70));
    if (!label.empty()) {
        if (ic != Icon::None) {
            // With both present, the icon takes the part from 0.7 r above the middle to 0.05 r
            // below it, and the label's box runs from 0.22 r to 0.62 r below, so the two don't
            // touch.
            icon(c, ic, cx - r * 0.45f, cy - r * 0.7f, cx + r * 0.45f, cy + r * 0.05f, colours::white);
            c.text(label, cx, cy + r * 0.42f, r * 1.3f, r * 0.4f, colours::white, rimFor(colours::white, face), 4);
        } else {
            c.text(label, cx, cy, r * 1.35f, r * 0.8f, colours::white, rimFor(colours::white, face), 4);
        }
    } else {
        icon(c, ic, cx - r * 0.55f, cy - r * 0.55f, cx + r * 0.55f, cy + r * 0.55f, colours::white);
    }
}

void pillButton(Canvas& c, Rgba face, const std::string& label, Icon ic) {
    const float w = float(c.width()), h = float(c.height());
    // The layers share their sides roughly but end at h - 1, h - 4 and h - 9, which leaves a
    // thicker dark edge at the bottom and makes the button look raised.
    c.roundRect(2, 4, w - 2, h - 1, h / 2, shade(face, -0.45f));
    c.roundRect(2, 2, w - 2, h - 4, h / 2, shade(face, -0.2f));
    c.roundRect(7, 7, w - 7, h - 9, h / 2 - 6, face);
    c.roundRect(h * 0.4f, 10, w - h * 0.4f, h * 0.35f, h * 0.15f, withAlpha(colours::white, 60));
    float textX0 = h * 0.35f;
    if (ic != Icon::None) {
        icon(c, ic, h * 0.25f, h * 0.22f, h * 0.9f, h * 0.78f, colours::white);
        textX0 = h * 0.95f;
    }
    // The label is centred in the space that is left, not in the whole pill. For 300 by 100 pixels
    // with an icon that space runs from 95 to 270, so the centre is 182.5 and the width 175;
    // without one it starts at 35. With an icon the pill must be wider than 1.25 h, or no width
    // remains.
    c.text(label, (textX0 + w - h * 0.3f) / 2, h / 2 - 1, w - h * 0.3f - textX0, h * 0.5f, colours::white,
           rimFor(colours::white, face), 4);
}

void tile(Canvas& c, Rgba face, const std::string& text, float radius) {
    const float w = float(c.width()), h = float(c.height());
    c.roundRect(1, 3, w - 1, h - 1, radius, shade(face, -0.45f));
    c.roundRect(1, 1, w - 1, h - 3, radius, shade(face, -0.15f));
    // Inner corners are rounder by less than the outer ones so that the rim keeps an even look;
    // the floor of 2 stops a small radius from turning negative.
    c.roundRect(5, 5, w - 5, h - 7, std::max(2.0f, radius - 4), face);
    c.roundRect(8, 7, w - 8, h * 0.4f, std::max(2.0f, radius - 6), withAlpha(colours::white, 45));
    // The outline grows with the tile: 5 pixels for heights below 108, 10 pixels at 180. An empty
    // text leaves a plain tile.
    if (!text.empty())
        c.text(text, w / 2, h / 2 - 1, w * 0.78f, h * 0.66f, colours::white, rimFor(colours::white, face),
               std::max(5, int(h / 18)));
}

void board(Canvas& c, Rgba face, Rgba frame, const std::string& title) {
    const float w = float(c.width()), h = float(c.height());
    // Corner and frame follow the shorter side: 400 by 300 pixels gives a radius of 24 and a frame
    // of 9. The frame never gets thinner than 6 pixels, so small boards keep a visible border.
    const float r = std::min(w, h) * 0.08f, b = std::max(6.0f, std::min(w, h) * 0.03f);
    c.roundRect(0, 4, w, h, r, withAlpha(colours::ink, 90));
    c.panel(0, 0, w, h - 4, r, face, frame, b);
    if (!title.empty()) {
        // The title plate takes 16 percent of the height, 48 pixels on a 300 pixel board, and
        // stops growing at 70. It is painted in the frame colour, which is why the rim of its text
        // is chosen against frame and not face.
        const float th = std::min(70.0f, h * 0.16f);
        c.roundRect(w * 0.18f, b * 1.5f, w * 0.82f, b * 1.5f + th, th / 2, frame);
        c.text(title, w / 2, b * 1.5f + th / 2, w * 0.58f, th * 0.66f, colours::white, rimFor(colours::white, frame),
               4);
    }
}

void numberGlyph(Canvas& c, const std::string& text, Rgba fill, Rgba edge, float margin) {
    const float w = float(c.width()), h = float(c.height());
    // The outline lies outside the letters, so its width is taken off the text box on both sides
    // along with the margin. For a 220 pixel square with a margin of 10 the outline is 10 and the
    // text gets 220 - 20 - 20 = 180 pixels.
    const int outline = std::max(4, int(std::min(w, h) / 22));
    c.text(text, w / 2, h / 2, w - 2 * margin - 2 * outline, h - 2 * margin - 2 * outline, fill, edge, outline);
}

void tree(Canvas& c, TreeStyle style, Rgba crown, uint32_t seed, bool night) {
    const float w = float(c.width()), h = float(c.height()), cx = w / 2;
    // This has to come before dark and light are derived, so that all three crown shades are
    // dimmed together.
    if (night) crown = shade(crown, -0.4f);
    const Rgba dark = shade(crown, -0.25f), light = shade(crown, 0.25f);
    const Rgba bark = night ? shade(colours::trunk, -0.4f) : colours::trunk;
    uint32_t s = seed;
    switch (style) {
        case TreeStyle::Round:
        case TreeStyle::Blossom: {
            c.rect(cx - w * 0.08f, h * 0.5f, cx + w * 0.08f, h, bark);
            // Limiting r to 0.3 h keeps the top of the crown, whose centre is at 0.34 h, inside
            // the picture on wide canvases.
            const float r = std::min(w * 0.38f, h * 0.3f);
            c.circle(cx - w * 0.2f, h * 0.46f, r * 0.8f, dark);
            c.circle(cx + w * 0.2f, h * 0.44f, r * 0.8f, dark);
            c.circle(cx, h * 0.34f, r, crown);
            c.circle(cx - r * 0.3f, h * 0.3f, r * 0.45f, light);
            if (style == TreeStyle::Blossom)
                for (int i = 0; i < 9; ++i) {
                    // The angle is drawn before the distance, and swapping them would move the
                    // blossoms of every seed. The seed must not be 0: unit() would then return 0
                    // each time and all nine blossoms would land on one spot.
                    const float a = unit(s) * 2 * kPi, d = unit(s) * r * 0.9f;
                    c.circle(cx + d * std::cos(a), h * 0.38f + d * std::sin(a) * 0.8f, std::max(3.0f, r * 0.11f),
                             rgb(0xFF8FC8));
                }
            break;
        }
        case TreeStyle::Pine: {
            c.rect(cx - w * 0.07f, h * 0.78f, cx + w * 0.07f, h, bark);
            // Tiers go from the top down, each lower and wider than the last, with half widths of
            // 0.28, 0.38 and 0.48 w. They overlap, so each tier covers the foot of the one above,
            // and the last ends at 0.82 h, over the top of the trunk.
            for (int i = 0; i < 3; ++i) {
                const float top = h * (0.02f + 0.22f * i), bottom = h * (0.42f + 0.2f * i),
                            half = w * (0.28f + 0.1f * i);
                c.polygon({{cx, top}, {cx + half, bottom}, {cx - half, bottom}}, i % 2 ? crown : dark);
            }
            break;
        }
        case TreeStyle::Bush: {
            c.ellipse(cx, h * 0.66f, w * 0.46f, h * 0.3f, dark);
            c.circle(cx - w * 0.2f, h * 0.55f, std::min(w * 0.24f, h * 0.3f), crown);
            c.circle(cx + w * 0.18f, h * 0.52f, std::min(w * 0.26f, h * 0.32f), crown);
            c.circle(cx, h * 0.42f, std::min(w * 0.28f, h * 0.34f), light);
            break;
        }
        case TreeStyle::Poplar: {
            c.rect(cx - w * 0.09f, h * 0.75f, cx + w * 0.09f, h, bark);
            c.ellipse(cx, h * 0.42f, w * 0.44f, h * 0.4f, dark);
            c.ellipse(cx - w * 0.06f, h * 0.38f, w * 0.3f, h * 0.32f, crown);
            break;
        }
        case TreeStyle::Great: {
            c.polygon(
                {{cx - w * 0.1f, h}, {cx - w * 0.06f, h * 0.42f}, {cx + w * 0.06f, h * 0.42f}, {cx + w * 0.1f, h}},
                bark);
            c.line(cx, h * 0.55f, cx - w * 0.22f, h * 0.4f, w * 0.04f, bark);
            c.line(cx, h * 0.5f, cx + w * 0.24f, h * 0.36f, w * 0.04f, bark);
            const float r = w * 0.2f;
            // Each row is a clump of leaves: x offset from the middle in widths, y in heights, and
            // radius in units of r. Rows above 0.95 get the crown colour and smaller ones the dark
            // shade, and later rows lie on top.
            const float spots[7][3] = {{-0.28f, 0.4f, 0.9f}, {0.28f, 0.38f, 0.9f}, {-0.12f, 0.22f, 1.1f},
                                       {0.16f, 0.2f, 1.0f},  {0.0f, 0.35f, 1.0f},  {-0.33f, 0.22f, 0.7f},
                                       {0.34f, 0.2f, 0.7f}};
            for (const auto& sp : spots)
                c.circle(cx + sp[0] * w, sp[1] * h + r * 0.2f, r * sp[2], sp[2] > 0.95f ? crown : dark);
            c.circle(cx - r * 0.6f, h * 0.16f, r * 0.5f, light);
            break;
        }
    }
}

void house(Canvas& c, const HouseLook& look) {
    const float w = float(c.width()), h = float(c.height()), cx = w / 2;
    const Rgba wall = look.night ? shade(look.wall, -0.5f) : look.wall;
    const Rgba roof = look.night ? shade(look.roof, -0.5f) : look.roof;
    const float wallTop = h * 0.45f, x0 = w * 0.1f, x1 = w * 0.9f;
    c.rect(x0, wallTop, x1, h, wall);
    c.rect(x0, h - 6, x1, h, shade(wall, -0.3f));
    // The roof reaches 4 pixels below the top of the wall and past it on both sides, which hides
    // the joint and forms the eaves.
    c.polygon({{x0 - w * 0.08f, wallTop + 4}, {cx, h * 0.04f}, {x1 + w * 0.08f, wallTop + 4}}, roof);
    c.rect(x1 - w * 0.2f, h * 0.12f, x1 - w * 0.1f, h * 0.3f, shade(roof, -0.25f));  // chimney
    // Windows: pale glass by day, warm light at night.
    const Rgba glass = look.night ? rgb(0xFFD65A) : rgb(0xBFE6FF);
    // Window size depends on the width alone, so the panes keep their proportions in tall and low
    // houses; only their position follows the height.
    const float ww = w * 0.17f, wy0 = wallTop + h * 0.08f, wy1 = wy0 + ww * 0.9f;
    // These are left edges, which is why the right one also subtracts ww. In a 200 pixel wide
    // house they are 32 and 134, leaving 12 pixels to the wall's edge on either side.
    for (float wx : {x0 + w * 0.06f, x1 - w * 0.06f - ww}) {
        c.rect(wx - 3, wy0 - 3, wx + ww + 3, wy1 + 3, colours::white);
        c.rect(wx, wy0, wx + ww, wy1, glass);
        c.line(wx + ww / 2, wy0, wx + ww / 2, wy1, 2.5f, colours::white);
        c.line(wx, (wy0 + wy1) / 2, wx + ww, (wy0 + wy1) / 2, 2.5f, colours::white);
        // The glow is wider than the window and painted after it, so faint light also falls on the
        // wall around the frame.
        if (look.night) c.circle(wx + ww / 2, (wy0 + wy1) / 2, ww * 0.9f, withAlpha(rgb(0xFFE08A), 50));
    }
    // Door: shut (wood with a knob) or open (dark doorway, the door swung aside).
    const float dw = w * 0.22f, dx0 = cx - dw / 2, dy0 = h - h * 0.3f;
    if (look.doorOpen) {
        c.rect(dx0, dy0, dx0 + dw, h - 2, look.night ? rgb(0xFFCF4A) : rgb(0x3A2A20));
        // The open door hangs from the right edge of the doorway. Its far side is narrowed to 0.35
        // of the width and drawn in at top and bottom, which makes it look turned towards the
        // viewer.
        c.polygon(
            {{dx0 + dw, dy0}, {dx0 + dw + dw * 0.35f, dy0 + 6}, {dx0 + dw + dw * 0.35f, h - 4}, {dx0 + dw, h - 2}},
            shade(colours::wood, look.night ? -0.5f : 0));
    } else {
        c.rect(dx0, dy0, dx0 + dw, h - 2, shade(colours::wood, look.night ? -0.5f : -0.1f));
        c.circle(dx0 + dw * 0.78f, dy0 + (h - dy0) * 0.55f, std::max(2.0f, dw * 0.08f), colours::gold);
    }
    // Painted after the roof because the sign hangs across its lower part. An empty text means no
    // sign at all.
    if (!look.sign.empty()) {
        const float sy0 = wallTop - h * 0.16f, sy1 = wallTop - h * 0.02f;
        c.roundRect(cx - w * 0.3f, sy0, cx + w * 0.3f, sy1, 5,
                    look.night ? shade(colours::cream, -0.3f) : colours::cream);
        c.text(look.sign, cx, (sy0 + sy1) / 2, w * 0.54f, (sy1 - sy0) * 0.75f, colours::ink);
    }
}

void cloud(Canvas& c, uint32_t seed, Rgba col) {
    const float w = float(c.width()), h = float(c.height());
    uint32_t s = seed;
    const Rgba under = shade(col, -0.12f);
    c.ellipse(w / 2, h * 0.68f, w * 0.45f, h * 0.24f, under);
    // unit() stays below 1, so this gives 3 or 4 puffs.
    const int puffs = 3 + int(unit(s) * 2);
    for (int i = 0; i < puffs; ++i) {
        const float t = (i + 0.5f) / puffs;
        // Puffs in the middle are larger than those at the ends: with three of them the last
        // factor is about 0.87, 1.2 and 0.87. The random part varies the base size between 0.24 h
        // and 0.38 h.
        const float r = h * (0.24f + 0.14f * unit(s)) * (1.2f - std::fabs(t - 0.5f));
        c.circle(w * (0.15f + 0.7f * t), h * 0.62f - r * 0.5f, r, col);
    }
}

void hill(Canvas& c, Rgba col, uint32_t seed) {
    const float w = float(c.width()), h = float(c.height());
    uint32_t s = seed;
    // The ellipse is centred on the bottom edge, so only its upper half shows, with one pixel left
    // free at the top and sides.
    c.ellipse(w / 2, h, w / 2 - 1, h - 1, col);
    c.ellipse(w * 0.42f, h * 1.02f, w * 0.3f, h * 0.8f, shade(col, 0.12f));
    for (int i = 0; i < 4; ++i) {
        // The ranges, 0.25 to 0.75 w and 0.55 to 0.9 h, keep the centres of the spots on the hill.
        // x takes its number before y, so a given seed repeats the same layout.
        const float x = w * (0.25f + 0.5f * unit(s)), y = h * (0.55f + 0.35f * unit(s));
        c.circle(x, y, std::max(3.0f, h * 0.05f), shade(col, -0.2f));
    }
}

void balloon(Canvas& c, Rgba col, int frame) {
    const float w = float(c.width()), h = float(c.height()), cx = w / 2, cy = h / 2;
    // The radius follows the width only; the height beyond the body is needed for the string, so
    // the picture has to be taller than wide.
    const float r = w * 0.35f;
    if (frame <= 1) {
        c.path({{cx, cy + r + 6}, {cx - 6, cy + r + 22}, {cx + 5, cy + r + 38}, {cx - 3, h - 2}}, 2.0f, colours::ink);
        // Drawn before the body, which covers the tip of the knot and joins the two.
        c.polygon({{cx - 7, cy + r + 8}, {cx, cy + r - 4}, {cx + 7, cy + r + 8}}, shade(col, -0.3f));
        c.ellipse(cx, cy, r, r * 1.08f, col);
        c.ellipse(cx - r * 0.38f, cy - r * 0.45f, r * 0.22f, r * 0.34f, withAlpha(colours::white, 120));
        return;
    }
    // The sequence depends on the frame alone, so balloons of different colours burst into the
    // same pattern.
    uint32_t s = 77u + uint32_t(frame);
    switch (frame) {
        case 2:  // stretched, about to burst
            c.ellipse(cx, cy, r * 1.1f, r * 1.14f, shade(col, 0.1f));
            for (int i = 0; i < 5; ++i) {
                // Steps of 1.3 radians spread the five streaks nearly evenly, since a full turn is
                // about 6.28, while keeping them slightly irregular.
                const float a = i * 1.3f;
                c.line(cx, cy, cx + r * 0.9f * std::cos(a), cy + r * 0.9f * std::sin(a), 3,
                       withAlpha(colours::white, 200));
            }
            break;
        case 3:  // the burst: a jagged star
            c.polygon(starPoints(cx, cy, r * 1.25f, 0.45f, 9, 0.2f), col);
            c.polygon(starPoints(cx, cy, r * 0.7f, 0.5f, 7, 0.5f), colours::white);
            break;
        default: {  // shreds flying out, fewer and smaller with every frame, inside the picture
            // Frames 4 to 7 give 8, 7, 6 and 5 shreds, the spread grows from 0.75 r to 1.35 r, and
            // their size k falls from 0.35 r to 0.14 r.
            const int pieces = 12 - frame;
            const float spread = r * (0.55f + 0.2f * (frame - 3));
            for (int i = 0; i < pieces; ++i) {
                const float a = i * 2 * kPi / pieces + unit(s) * 0.5f;
                const float px = cx + spread * std::cos(a), py = cy + spread * std::sin(a);
                const float k = r * (0.42f - 0.07f * (frame - 3));
                c.polygon({{px - k, py}, {px, py - k * 0.8f}, {px + k * 0.9f, py + k * 0.5f}}, col);
            }
            // A fading puff in the middle, with alpha 170, 125, 80 and 35 for frames 4 to 7. Frame
            // 7 is the last one these formulas suit: at 8 the alpha would be -10, which a uint8_t
            // can't hold.
            c.circle(cx, cy, r * (0.45f - 0.1f * (frame - 4)),
                     withAlpha(shade(col, 0.6f), uint8_t(170 - 45 * (frame - 4))));
            break;
        }
    }
}

void fish(Canvas& c, Rgba col, int frame, int frames) {
    const float w = float(c.width()), h = float(c.height());
    // Frames count from 1 and cover one full cycle, so the frame after the last equals the first
    // and the animation loops smoothly. With 4 frames the tail swings by 0, 0.22 h, 0 and -0.22 h.
    // The max avoids dividing by zero when frames is 0.
    const float phase = 2 * kPi * float(frame - 1) / float(std::max(1, frames));
    const float bx = w * 0.45f, by = h * 0.5f, rx = w * 0.34f, ry = h * 0.34f;
    const float swing = std::sin(phase) * h * 0.22f;
    // Tail and back fin start inside the body and are painted first, so the body hides where they
    // join. The fin follows the cosine, a quarter cycle apart from the tail.
    c.polygon({{bx + rx * 0.8f, by}, {w - 3, by - h * 0.34f + swing}, {w - 3, by + h * 0.34f + swing}},
              shade(col, -0.2f));
    c.polygon({{bx - rx * 0.1f, by - ry * 0.8f},
               {bx + rx * 0.45f, by - ry * 1.35f - std::cos(phase) * 3},
               {bx + rx * 0.5f, by - ry * 0.7f}},
              shade(col, -0.2f));
    c.ellipse(bx, by, rx, ry, col);
    c.ellipse(bx + rx * 0.15f, by + ry * 0.35f, rx * 0.6f, ry * 0.35f, shade(col, 0.35f));
    for (int i = 0; i < 2; ++i)
        c.line(bx + rx * (0.05f + 0.3f * i), by - ry * 0.8f, bx + rx * (0.05f + 0.3f * i), by + ry * 0.8f, 3,
               shade(col, -0.3f));
    c.circle(bx - rx * 0.55f, by - ry * 0.2f, ry * 0.28f, colours::white);
    c.circle(bx - rx * 0.6f, by - ry * 0.2f, ry * 0.14f, colours::ink);
    c.line(bx - rx * 0.95f, by + ry * 0.2f, bx - rx * 0.75f, by + ry * 0.28f, 2, colours::ink);
}

// Draws the object that stands for n, centred on (cx, cy), in units of r. Numbers outside 1 to 20
// fall into the last case and also get the bee.
void countingObject(Canvas& c, int n, float cx, float cy, float size) {
    const float r = size * 0.45f;
    switch (n) {
        case 1:  // sun
            for (int i = 0; i < 10; ++i) {
                const float a = i * kPi / 5;
                c.line(cx + r * 0.7f * std::cos(a), cy + r * 0.7f * std::sin(a), cx + r * std::cos(a),
                       cy + r * std::sin(a), r * 0.12f, rgb(0xFFA51A));
            }
            c.circle(cx, cy, r * 0.62f, rgb(0xFFD21F));
            c.circle(cx - r * 0.2f, cy - r * 0.1f, r * 0.07f, colours::ink);
            c.circle(cx + r * 0.2f, cy - r * 0.1f, r * 0.07f, colours::ink);
            // With y pointing down, angles between 0 and pi lie below the centre, so this arc is a
            // smile; cutting 0.3 off both ends shortens it.
            c.path(arc(cx, cy + r * 0.05f, r * 0.28f, r * 0.2f, 0.3f, kPi - 0.3f, 10), r * 0.06f, colours::ink);
            break;
        case 2:  // apple
            c.line(cx, cy - r * 0.55f, cx + r * 0.1f, cy - r * 0.95f, r * 0.1f, colours::trunk);
            c.ellipse(cx + r * 0.3f, cy - r * 0.8f, r * 0.28f, r * 0.12f, colours::grass);
            c.circle(cx - r * 0.3f, cy + r * 0.1f, r * 0.62f, rgb(0xE23B2E));
            c.circle(cx + r * 0.3f, cy + r * 0.1f, r * 0.62f, rgb(0xE23B2E));
            c.ellipse(cx - r * 0.35f, cy - r * 0.15f, r * 0.16f, r * 0.24f, withAlpha(colours::white, 120));
            break;
        case 3:  // ball
            c.circle(cx, cy, r * 0.9f, rgb(0x2E86DE));
            c.ellipse(cx, cy, r * 0.9f, r * 0.3f, rgb(0xFFFFFF));
            c.ellipse(cx, cy, r * 0.9f, r * 0.12f, rgb(0xF05454));
            c.ring(cx, cy, r * 0.9f, 2, shade(rgb(0x2E86DE), -0.4f));
            break;
        case 4:
            c.polygon(starPoints(cx, cy, r, 0.45f), rgb(0xFFC61A));
            c.polygon(starPoints(cx, cy, r * 0.55f, 0.45f), rgb(0xFFE27A));
            break;
        case 5:  // heart
            c.circle(cx - r * 0.42f, cy - r * 0.25f, r * 0.5f, rgb(0xF0416C));
            c.circle(cx + r * 0.42f, cy - r * 0.25f, r * 0.5f, rgb(0xF0416C));
            c.polygon({{cx - r * 0.9f, cy - r * 0.1f}, {cx + r * 0.9f, cy - r * 0.1f}, {cx, cy + r * 0.9f}},
                      rgb(0xF0416C));
            break;
        case 6:  // flower
            c.line(cx, cy + r * 0.2f, cx, cy + r, r * 0.12f, colours::grassDark);
            for (int i = 0; i < 5; ++i) {
                const float a = i * 2 * kPi / 5 - kPi / 2;
                c.circle(cx + r * 0.42f * std::cos(a), cy - r * 0.15f + r * 0.42f * std::sin(a), r * 0.33f,
                         rgb(0xC86DD7));
            }
            c.circle(cx, cy - r * 0.15f, r * 0.25f, colours::gold);
            break;
        case 7: {  // fish
            // fish() fills whatever canvas it is given, so it is drawn in a small picture of its
            // own and copied over. size must be at least 2 for that picture to have any height.
            Image img(int(size), int(size * 0.7f));
            Canvas sub(img);
            fish(sub, rgb(0xFF8C2E), 1, 1);
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) {
                    const Rgba p = img.at(x, y);
                    // Transparent pixels are skipped. The colour is passed as opaque and its alpha
                    // only as the blend strength, so that the alpha counts once and soft edges
                    // stay soft.
                    if (p.a)
                        c.blend(int(cx - img.width / 2.0f) + x, int(cy - img.height / 2.0f) + y,
                                Rgba{p.r, p.g, p.b, 255}, p.a / 255.0f);
                }
            break;
        }
        case 8:  // car
            c.roundRect(cx - r, cy - r * 0.1f, cx + r, cy + r * 0.45f, r * 0.2f, rgb(0xE8443A));
            c.polygon({{cx - r * 0.55f, cy - r * 0.1f},
                       {cx - r * 0.3f, cy - r * 0.6f},
                       {cx + r * 0.35f, cy - r * 0.6f},
                       {cx + r * 0.6f, cy - r * 0.1f}},
                      rgb(0xE8443A));
            c.polygon({{cx - r * 0.38f, cy - r * 0.15f},
                       {cx - r * 0.22f, cy - r * 0.48f},
                       {cx + r * 0.28f, cy - r * 0.48f},
                       {cx + r * 0.44f, cy - r * 0.15f}},
                      rgb(0xBFE6FF));
            for (float wx : {cx - r * 0.55f, cx + r * 0.55f}) {
                c.circle(wx, cy + r * 0.45f, r * 0.25f, colours::ink);
                c.circle(wx, cy + r * 0.45f, r * 0.1f, rgb(0xCCCCCC));
            }
            break;
        case 9:  // egg
            c.ellipse(cx, cy + r * 0.05f, r * 0.62f, r * 0.85f, rgb(0xFFF3D6));
            c.ellipse(cx, cy + r * 0.05f, r * 0.62f, r * 0.85f, withAlpha(rgb(0xE0C89A), 60));
            c.ellipse(cx - r * 0.2f, cy - r * 0.3f, r * 0.14f, r * 0.22f, colours::white);
            break;
        case 10:  // leaf
            c.polygon({{cx - r, cy + r * 0.5f},
                       {cx - r * 0.2f, cy - r * 0.6f},
                       {cx + r, cy - r * 0.8f},
                       {cx + r * 0.3f, cy + r * 0.3f}},
                      rgb(0x49B93B));
            c.line(cx - r, cy + r * 0.5f, cx + r * 0.75f, cy - r * 0.6f, r * 0.07f, shade(rgb(0x49B93B), -0.35f));
            break;
        case 11:  // kite
            c.path({{cx, cy + r * 0.6f}, {cx - r * 0.3f, cy + r * 0.8f}, {cx + r * 0.1f, cy + r}}, r * 0.05f,
                   colours::ink);
            c.polygon(
                {{cx, cy - r}, {cx + r * 0.6f, cy - r * 0.15f}, {cx, cy + r * 0.6f}, {cx - r * 0.6f, cy - r * 0.15f}},
                rgb(0x2EC4B6));
            c.line(cx, cy - r, cx, cy + r * 0.6f, r * 0.05f, colours::white);
            c.line(cx - r * 0.6f, cy - r * 0.15f, cx + r * 0.6f, cy - r * 0.15f, r * 0.05f, colours::white);
            break;
        case 12:  // water drop
            c.circle(cx, cy + r * 0.25f, r * 0.6f, rgb(0x3FA7E0));
            c.polygon({{cx - r * 0.55f, cy + r * 0.05f}, {cx, cy - r}, {cx + r * 0.55f, cy + r * 0.05f}},
                      rgb(0x3FA7E0));
            c.ellipse(cx - r * 0.22f, cy + r * 0.15f, r * 0.12f, r * 0.22f, withAlpha(colours::white, 150));
            break;
        case 13: {  // crescent moon
            std::vector<Pt> pts = arc(cx, cy, r * 0.85f, r * 0.85f, kPi * 0.35f, kPi * 1.65f, 20);
            // The inner arc runs backwards, from 1.55 pi to 0.45 pi, so that it continues where
            // the outer one ends. Both run in the same direction would make the outline cross
            // itself.
            std::vector<Pt> inner = arc(cx + r * 0.35f, cy, r * 0.62f, r * 0.7f, kPi * 1.55f, kPi * 0.45f, 20);
            pts.insert(pts.end(), inner.begin(), inner.end());
            c.polygon(pts, rgb(0xFFE066));
            break;
        }
        case 14:  // bell
            c.polygon({{cx - r * 0.8f, cy + r * 0.55f},
                       {cx - r * 0.5f, cy - r * 0.5f},
                       {cx, cy - r * 0.8f},
                       {cx + r * 0.5f, cy - r * 0.5f},
                       {cx + r * 0.8f, cy + r * 0.55f}},
                      colours::gold);
            c.circle(cx, cy + r * 0.65f, r * 0.18f, rgb(0xC28A12));
            c.circle(cx, cy - r * 0.85f, r * 0.12f, rgb(0xC28A12));
            break;
        case 15:  // cup
            // The handle comes first, as a full ring; the cup then covers its inner part and
            // leaves only the loop at the side.
            c.ring(cx + r * 0.62f, cy, r * 0.28f, r * 0.12f, rgb(0x7E57C2));
            c.polygon({{cx - r * 0.7f, cy - r * 0.6f},
                       {cx + r * 0.7f, cy - r * 0.6f},
                       {cx + r * 0.5f, cy + r * 0.7f},
                       {cx - r * 0.5f, cy + r * 0.7f}},
                      rgb(0x7E57C2));
            c.ellipse(cx, cy - r * 0.6f, r * 0.7f, r * 0.15f, rgb(0x9C7BD8));
            break;
        case 16:  // hat
            c.ellipse(cx, cy + r * 0.45f, r, r * 0.25f, rgb(0x3D5A80));
            c.roundRect(cx - r * 0.55f, cy - r * 0.7f, cx + r * 0.55f, cy + r * 0.45f, r * 0.15f, rgb(0x3D5A80));
            c.rect(cx - r * 0.55f, cy + r * 0.1f, cx + r * 0.55f, cy + r * 0.28f, rgb(0xEE6C4D));
            break;
        case 17:  // boat
            c.line(cx, cy - r, cx, cy + r * 0.3f, r * 0.07f, colours::trunk);
            c.polygon(
                {{cx + r * 0.05f, cy - r * 0.9f}, {cx + r * 0.75f, cy + r * 0.2f}, {cx + r * 0.05f, cy + r * 0.2f}},
                colours::white);
            c.polygon({{cx - r, cy + r * 0.3f},
                       {cx + r, cy + r * 0.3f},
                       {cx + r * 0.65f, cy + r * 0.85f},
                       {cx - r * 0.65f, cy + r * 0.85f}},
                      rgb(0xD9534F));
            break;
        case 18:  // duck
            c.ellipse(cx + r * 0.1f, cy + r * 0.35f, r * 0.75f, r * 0.5f, rgb(0xFFD43B));
            c.circle(cx - r * 0.4f, cy - r * 0.35f, r * 0.4f, rgb(0xFFD43B));
            c.polygon({{cx - r * 0.75f, cy - r * 0.4f}, {cx - r, cy - r * 0.25f}, {cx - r * 0.72f, cy - r * 0.18f}},
                      rgb(0xFF8C1A));
            c.circle(cx - r * 0.45f, cy - r * 0.45f, r * 0.08f, colours::ink);
            break;
        case 19: {  // shell
            // From pi to 2 pi the arc passes over the top from left to right. The two foot points
            // must follow right before left to close the outline without a crossing.
            std::vector<Pt> pts = arc(cx, cy + r * 0.5f, r, r * 1.1f, kPi, 2 * kPi, 20);
            pts.push_back({cx + r * 0.2f, cy + r * 0.8f});
            pts.push_back({cx - r * 0.2f, cy + r * 0.8f});
            c.polygon(pts, rgb(0xF7A8B8));
            // Ribs stand at every 30 degrees of the fan, leaving out 0 and 6, which would lie on
            // its lower edges.
            for (int i = 1; i < 6; ++i) {
                const float a = kPi + i * kPi / 6;
                c.line(cx, cy + r * 0.65f, cx + r * 0.9f * std::cos(a), cy + r * 0.5f + r * std::sin(a), r * 0.05f,
                       rgb(0xD9768B));
            }
            break;
        }
        default:  // 20: bee
            c.ellipse(cx - r * 0.15f, cy - r * 0.55f, r * 0.35f, r * 0.25f, withAlpha(colours::white, 200));
            c.ellipse(cx + r * 0.25f, cy - r * 0.55f, r * 0.35f, r * 0.25f, withAlpha(colours::white, 200));
            c.ellipse(cx, cy + r * 0.1f, r * 0.8f, r * 0.55f, colours::gold);
            for (int i = -1; i <= 1; ++i)
                c.rect(cx + i * r * 0.35f - r * 0.08f, cy - r * 0.4f, cx + i * r * 0.35f + r * 0.08f, cy + r * 0.6f,
                       colours::ink);
            // A thin wash of the body colour over the stripes softens them; it must come after
            // them to have any effect.
            c.ellipse(cx, cy + r * 0.1f, r * 0.8f, r * 0.55f, withAlpha(colours::gold, 60));
            c.circle(cx - r * 0.6f, cy, r * 0.07f, colours::ink);
            break;
    }
}

void mascotFigure(Canvas& c, float x0, float y0, float x1, float y1, bool eyesShut, int face) {
    const float w = x1 - x0, h = y1 - y0, cx = (x0 + x1) / 2;
    const Rgba fur = rgb(0xFF9A3C), belly = rgb(0xFFE1B0), dark = shade(fur, -0.35f);
    // The smaller of the two limits wins, so the head fits narrow and low boxes alike. A box of
    // 200 by 300 pixels gives min(84, 78) = 78, with the head's centre 84 pixels below the top.
    const float headR = std::min(w * 0.42f, h * 0.26f), headY = y0 + headR + h * 0.02f;
    // The body reaches from under the chin down to the feet, whatever the box's height.
    const float bodyTop = headY + headR * 0.6f, bodyRy = (y1 - h * 0.04f - bodyTop) / 2;
    // In that same box the body starts at 130.8 and bodyRy is 78.6, so it ends at 288, which is
    // 0.04 h above the bottom edge, where the feet are placed.
    c.ellipse(cx, bodyTop + bodyRy, w * 0.36f, bodyRy, fur);
    c.ellipse(cx, bodyTop + bodyRy * 1.15f, w * 0.22f, bodyRy * 0.66f, belly);
    c.ellipse(cx - w * 0.2f, y1 - h * 0.03f, w * 0.15f, h * 0.04f, dark);
    c.ellipse(cx + w * 0.2f, y1 - h * 0.03f, w * 0.15f, h * 0.04f, dark);
    c.circle(cx - headR * 0.75f, headY - headR * 0.8f, headR * 0.32f, dark);
    c.circle(cx + headR * 0.75f, headY - headR * 0.8f, headR * 0.32f, dark);
    // Covers the inner halves of the ears and the top of the body, so both have to be painted
    // before it.
    c.circle(cx, headY, headR, fur);
    c.ellipse(cx, headY + headR * 0.35f, headR * 0.55f, headR * 0.4f, belly);
    for (float ex : {cx - headR * 0.38f, cx + headR * 0.38f}) {
        if (eyesShut) {
            // A shut eye is the lower part of a flat ellipse, curved like a lowered lid.
            c.path(arc(ex, headY - headR * 0.15f, headR * 0.17f, headR * 0.1f, 0.2f, kPi - 0.2f, 8), headR * 0.07f,
                   colours::ink);
        } else {
            c.circle(ex, headY - headR * 0.15f, headR * 0.2f, colours::white);
            c.circle(ex + headR * 0.04f, headY - headR * 0.12f, headR * 0.1f, colours::ink);
        }
    }
    c.circle(cx, headY + headR * 0.18f, headR * 0.09f, colours::ink);
    // Only 1 gives the open mouth; any other value gets the smile. The eyes are set separately
    // through eyesShut.
    if (face == 1)
        c.ellipse(cx, headY + headR * 0.45f, headR * 0.18f, headR * 0.14f, rgb(0xC0392B));
    else
        c.path(arc(cx, headY + headR * 0.3f, headR * 0.25f, headR * 0.18f, 0.3f, kPi - 0.3f, 10), headR * 0.06f,
               colours::ink);
    c.circle(cx - headR * 0.62f, headY + headR * 0.2f, headR * 0.12f, withAlpha(rgb(0xFF6F91), 150));
    c.circle(cx + headR * 0.62f, headY + headR * 0.2f, headR * 0.12f, withAlpha(rgb(0xFF6F91), 150));
}

void sky(Canvas& c, bool night) {
    const float w = float(c.width()), h = float(c.height());
    c.gradient(0, 0, w, h, night ? colours::nightTop : colours::skyTop,
               night ? colours::nightBottom : colours::skyBottom);
    if (night) {
        // A fixed start instead of a seed parameter, so night skies of the same size share one
        // pattern of stars. It must not be 0, or all the stars would fall into one corner.
        uint32_t s = 12345;
        // Stars keep to the upper 70 percent of the sky, and their alpha runs from 150 to just
        // under 250, within what a uint8_t holds.
        for (int i = 0; i < 70; ++i)
            c.circle(unit(s) * w, unit(s) * h * 0.7f, 1 + unit(s) * 1.8f,
                     withAlpha(colours::white, uint8_t(150 + unit(s) * 100)));
    }
}

}  // namespace gen
