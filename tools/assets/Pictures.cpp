// Pictures shared by the scenes, and those of the title screen, the parents' gate and
// corner and the close control; the dispatch to the world map's and the games' recipes.
#include "Pictures.h"

#include <cmath>

#include "PictureKit.h"
#include "Texts.h"

namespace gen {
namespace {

constexpr float kPi = 3.14159265f;

std::string num(int n) { return std::to_string(n); }

// Entry 0 is the fallback: a number outside 1 to 6 gets the same red as 1, so the index never
// leaves the table.
Rgba balloonColour(int c) {
    static const Rgba colours[7] = {rgb(0xE23B2E), rgb(0xE23B2E), rgb(0x2E7BE2), rgb(0x3DBB4E),
                                    rgb(0xF5C518), rgb(0x9B4DCA), rgb(0xFF8C1A)};
    return colours[(c >= 1 && c <= 6) ? c : 0];
}

// A toy cube seen a little from above, with its number on the front.
void cube(Canvas& c, int n) {
    const float w = float(c.width()), h = float(c.height());
    const Rgba face = paletteColour(n * 3);
    // The depth of the cube, which both the top and the right side use. At 100 wide it is 16, so
    // the front runs from x 2 to 82 and the side takes the rest up to 98.
    const float d = w * 0.16f;
    c.polygon({{2, d + 2}, {d + 2, 2}, {w - 2, 2}, {w - d - 2, d + 2}}, shade(face, 0.3f));
    c.polygon({{w - d - 2, d + 2}, {w - 2, 2}, {w - 2, h - d - 2}, {w - d - 2, h - 2}}, shade(face, -0.3f));
    c.rect(2, d + 2, w - d - 2, h - 2, face);
    // Centred on the front face and not on the canvas: at 100 wide the middle is x 42, halfway
    // between 2 and 82.
    c.text(num(n), (w - d) / 2, d + (h - d) / 2, (w - d) * 0.6f, (h - d) * 0.6f, colours::white,
           rimFor(colours::white, face), 5);
}

// A sitting cat on the bottom edge; frame 2 has its eyes shut.
void cat(Canvas& c, bool shut) {
    const float w = float(c.width()), h = float(c.height()), cx = w / 2;
    const Rgba fur = rgb(0x9E9E9E), dark = rgb(0x6E6E6E);
    c.path({{cx + w * 0.25f, h - 12}, {cx + w * 0.42f, h * 0.55f}, {cx + w * 0.35f, h * 0.35f}}, w * 0.08f, dark);
    c.ellipse(cx, h * 0.72f, w * 0.3f, h * 0.27f, fur);
    c.ellipse(cx - w * 0.15f, h - 6, w * 0.1f, 6, dark);
    c.ellipse(cx + w * 0.15f, h - 6, w * 0.1f, 6, dark);
    // Centre and radius of the head. Ears, eyes, nose and whiskers are placed from these two, so
    // moving or resizing the head carries them along; only the line widths and the nose's half
    // width of 5 are fixed pixels.
    const float hy = h * 0.32f, hr = w * 0.26f;
    // The ears come before the head circle, which covers their inner corners and makes the tips
    // seem to grow out of it.
    c.polygon({{cx - hr, hy - hr * 0.2f}, {cx - hr * 0.75f, hy - hr * 1.25f}, {cx - hr * 0.2f, hy - hr * 0.75f}}, fur);
    c.polygon({{cx + hr, hy - hr * 0.2f}, {cx + hr * 0.75f, hy - hr * 1.25f}, {cx + hr * 0.2f, hy - hr * 0.75f}}, fur);
    c.circle(cx, hy, hr, fur);
    for (float ex : {cx - hr * 0.4f, cx + hr * 0.4f}) {
        // The closed eye is a line at the height of the open eye's centre, so a blink does not
        // shift the face. In the other case a comma joins iris and pupil into one statement, which
        // keeps the pupil under the else as well.
        if (shut)
            c.line(ex - hr * 0.18f, hy - hr * 0.1f, ex + hr * 0.18f, hy - hr * 0.1f, 3, colours::ink);
        else
            c.ellipse(ex, hy - hr * 0.1f, hr * 0.16f, hr * 0.22f, rgb(0x8BC34A)),
                c.ellipse(ex, hy - hr * 0.1f, hr * 0.06f, hr * 0.18f, colours::ink);
    }
    c.polygon({{cx - 5, hy + hr * 0.2f}, {cx + 5, hy + hr * 0.2f}, {cx, hy + hr * 0.3f}}, rgb(0xFF8FA3));
    // s picks the side and k the whisker. The upper one (k = 0) goes from 0.3 to 0.2 of the head
    // radius below its centre, so it rises outwards; the lower one stays level at 0.4.
    for (int s : {-1, 1})
        for (int k = 0; k < 2; ++k)
            c.line(cx + s * hr * 0.2f, hy + hr * (0.3f + 0.1f * k), cx + s * hr * 0.95f, hy + hr * (0.2f + 0.2f * k),
                   1.5f, colours::ink);
}

// A monkey hanging by one arm from the top edge; frame 2 has its eyes shut.
void monkey(Canvas& c, bool shut) {
    const float w = float(c.width()), h = float(c.height()), cx = w / 2;
    const Rgba fur = rgb(0x8D5A2B), face = rgb(0xF1C38E);
    // The arm starts at y 0 so that it meets the edge the monkey hangs from, and is drawn before
    // the head, which goes over its lower end.
    c.line(cx, 0, cx, h * 0.3f, w * 0.09f, fur);
    c.circle(cx, 6, w * 0.08f, fur);
    c.path({{cx + w * 0.15f, h * 0.7f}, {cx + w * 0.4f, h * 0.8f}, {cx + w * 0.35f, h * 0.95f}}, w * 0.06f, fur);
    c.ellipse(cx, h * 0.66f, w * 0.26f, h * 0.2f, fur);
    c.ellipse(cx, h * 0.68f, w * 0.15f, h * 0.13f, face);
    c.line(cx - w * 0.18f, h * 0.8f, cx - w * 0.2f, h * 0.97f, w * 0.08f, fur);
    c.line(cx + w * 0.12f, h * 0.8f, cx + w * 0.16f, h * 0.97f, w * 0.08f, fur);
    const float hy = h * 0.38f, hr = w * 0.25f;
    // The ears are centred on the rim of the head, so the fur circle drawn next hides their inner
    // halves.
    c.circle(cx - hr, hy, hr * 0.35f, face);
    c.circle(cx + hr, hy, hr * 0.35f, face);
    c.circle(cx, hy, hr, fur);
    c.ellipse(cx, hy + hr * 0.15f, hr * 0.72f, hr * 0.65f, face);
    for (float ex : {cx - hr * 0.3f, cx + hr * 0.3f}) {
        if (shut)
            c.line(ex - hr * 0.14f, hy - hr * 0.05f, ex + hr * 0.14f, hy - hr * 0.05f, 3, colours::ink);
        else
            c.circle(ex, hy - hr * 0.05f, hr * 0.12f, colours::ink);
    }
    c.ellipse(cx, hy + hr * 0.45f, hr * 0.22f, hr * 0.1f, rgb(0xB5651D));
}

// The scooter without its rider; the wheels are separate pictures.
void scooter(Canvas& c) {
    const float h = float(c.height());
    // Wheel centres (125, 97) and (68, 97) from the bottom-left corner, as the ride places them.
    const float axleY = h - 97, front = 125, back = 68;
    const Rgba body = rgb(0x26A69A);
    // The deck's upper edge is 22 above the axles. scooterRider works out the same height for the
    // mascot to stand on, so the two must change together.
    c.roundRect(back - 10, axleY - 22, front + 6, axleY - 8, 6, body);
    c.line(front, axleY - 10, front + 24, h * 0.3f, 9, shade(body, -0.2f));
    // The handlebar runs from x 133 to 167 at about h * 0.3. The rider's hand is drawn to lie on
    // it, so moving the bar means moving the hand too.
    c.line(front + 8, h * 0.3f, front + 42, h * 0.3f - 4, 8, colours::ink);
    c.line(back - 8, axleY - 16, back - 18, axleY - 2, 6, shade(body, -0.2f));
}

// The mascot riding the scooter, with the parts of the scooter in front of him.
void scooterRider(Canvas& c, int face) {
    const float w = float(c.width()), h = float(c.height());
    // The top of the deck as scooter draws it: 97 up to the axles and 22 more. On a 300 high
    // canvas that is y 181.
    const float deckY = h - 97 - 22;
    // Face 2 shuts the eyes on the usual face, 1 picks the other face with open eyes, and any
    // other value gives the usual look.
    mascotFigure(c, 28, h * 0.2f, 138, deckY, face == 2, face == 1 ? 1 : 0);
    // The arm leaves the body 55 % of the way from the deck up to the handlebar. At 300 high, with
    // the deck at 181 and the bar at 90, that is about y 131. It is drawn after the mascot so that
    // it lies in front of him.
    c.line(92, deckY - (deckY - h * 0.3f) * 0.55f, 160, h * 0.3f - 2, 10, rgb(0xFF9A3C));  // arm to the handlebar
    c.circle(163, h * 0.3f - 3, 8, rgb(0xFF9A3C));
    (void)w;
}

void wheel(Canvas& c) {
    const float w = float(c.width()), cx = w / 2, cy = float(c.height()) / 2,
                r = std::min(w, float(c.height())) / 2 - 1;
    c.circle(cx, cy, r, colours::ink);
    c.circle(cx, cy, r * 0.62f, rgb(0xD0D0D0));
    // Three lines through the centre, a third of a half turn apart, make six spokes. They end at
    // 0.6 of the radius, just inside the grey disc's 0.62, and the hub drawn afterwards covers
    // their crossing.
    for (int i = 0; i < 3; ++i) {
        const float a = i * kPi / 3;
        c.line(cx - r * 0.6f * std::cos(a), cy - r * 0.6f * std::sin(a), cx + r * 0.6f * std::cos(a),
               cy + r * 0.6f * std::sin(a), 3, rgb(0x8A8A8A));
    }
    c.circle(cx, cy, r * 0.18f, rgb(0x555555));
}

// The hand that shows where to trace: the tip of the index finger is the top-right corner.
void pointingHand(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    const Rgba skin = rgb(0xFFD3A8), edge = rgb(0xB07A4E);
    // Each shape is drawn twice, first larger in the edge colour and then in skin, which leaves an
    // outline: 2 pixels a side on the finger, 3 on the palm. The finger comes first so that the
    // palm covers its root.
    c.line(w * 0.45f, h * 0.55f, w - 10, 10, w * 0.2f + 4, edge);
    c.line(w * 0.45f, h * 0.55f, w - 10, 10, w * 0.2f, skin);
    c.ellipse(w * 0.36f, h * 0.68f, w * 0.3f + 3, h * 0.26f + 3, edge);
    c.ellipse(w * 0.36f, h * 0.68f, w * 0.3f, h * 0.26f, skin);
    for (int i = 0; i < 3; ++i) c.line(w * (0.22f + 0.1f * i), h * 0.58f, w * (0.2f + 0.1f * i), h * 0.72f, 2, edge);
    // The sleeve goes on last, because the palm reaches down to h * 0.94 and has to disappear
    // behind it from h * 0.86.
    c.rect(w * 0.12f, h * 0.86f, w * 0.55f, h - 2, rgb(0x3D7BD9));
}

void banner(Canvas& c, Rgba face, const std::string& text) {
    const float w = float(c.width()), h = float(c.height());
    // The two ribbon ends, notched on the outside, are drawn first. They reach in to 0.14 of the
    // width, under the plate that starts at 0.08, and hang to h * 0.92, below the plate's lower
    // edge at h * 0.82, so they look folded behind it.
    c.polygon({{0, h * 0.3f}, {w * 0.14f, h * 0.3f}, {w * 0.14f, h * 0.92f}, {0, h * 0.92f}, {w * 0.06f, h * 0.61f}},
              shade(face, -0.3f));
    c.polygon({{w, h * 0.3f}, {w * 0.86f, h * 0.3f}, {w * 0.86f, h * 0.92f}, {w, h * 0.92f}, {w * 0.94f, h * 0.61f}},
              shade(face, -0.3f));
    c.roundRect(w * 0.08f, h * 0.08f, w * 0.92f, h * 0.82f, h * 0.18f, face);
    // This translucent highlight has to come before the text, or it would pale the upper part of
    // the glyphs.
    c.roundRect(w * 0.1f, h * 0.1f, w * 0.9f, h * 0.3f, h * 0.1f, withAlpha(colours::white, 50));
    if (!text.empty())
        c.text(text, w / 2, h * 0.45f, w * 0.74f, h * 0.56f, colours::white, rimFor(colours::white, face), 4);
}

void titleLetters(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    // The shadow is 4 pixels narrower than the board on each side but reaches 6 lower, so it shows
    // only below it.
    c.roundRect(10, 16, w - 10, h - 10, 40, withAlpha(colours::ink, 70));
    c.roundRect(6, 8, w - 6, h - 16, 40, rgb(0xFFF1C9));
    c.roundRect(6, 8, w - 6, h - 16, 40, withAlpha(rgb(0xFF9A3C), 40));
    // The title screen's monkey hangs in front of the board's left end (x 195 to 345 of the
    // screen, the board's first 140 columns), so the letters start right of it.
    const std::string word = "Tilkoland";
    // The space is shared equally among the letters. With w = 712 each of the nine gets 60 pixels,
    // and their centres fall at x 180, 240 and so on up to 660.
    const float left = 150, right = w - 22, step = (right - left) / word.size();
    for (size_t i = 0; i < word.size(); ++i) {
        // With y down, the letters at even positions sit 8 pixels low and those at odd positions 8
        // high.
        const float x = left + step * (i + 0.5f), y = h * 0.45f + (i % 2 ? -8.0f : 8.0f);
        // The box is a tenth wider than the step, so neighbours may touch. The palette colour is
        // deepened because the rim here is white and has to stand out from the glyph.
        c.text(std::string(1, word[i]), x, y, step * 1.1f, h * 0.55f, deepen(paletteColour(int(i) * 2 + 1)),
               colours::white, 5);
    }
    // Centred under the letters and not on the board, to keep clear of the monkey as they do.
    c.text(label("default_title.png"), (left + right) / 2, h * 0.8f, (right - left) * 0.65f, h * 0.12f, colours::ink);
}

void playground(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    sky(c, false);
    c.circle(w * 0.12f, h * 0.14f, 55, rgb(0xFFE066));
    // A fixed seed, so the flowers stand in the same places each time the picture is made.
    uint32_t s = 5;
    // Three hills with centres at 0.3, 0.58 and 0.86 of the width. The grass drawn next starts at
    // h * 0.62 and hides their lower halves.
    for (int i = 0; i < 3; ++i)
        c.ellipse(w * (0.3f + 0.28f * i), h * 0.6f, w * 0.28f, h * 0.16f, shade(colours::grass, 0.1f * i - 0.05f));
    c.rect(0, h * 0.62f, w, h, colours::grass);
    c.ellipse(w * 0.5f, h * 0.95f, w * 0.6f, h * 0.12f, colours::grassDark);
    for (int i = 0; i < 14; ++i) {
        // x must be worked out before y: it moves the generator on, and y reads higher bits of the
        // same new value. The product wraps at 32 bits. From 5 the first value is 1222621274,
        // which gives x = 0.274 w and, from 64 of 100, y = 0.86 h.
        const float x = float((s = s * 1103515245u + 12345u) % 1000) / 1000 * w,
                    y = h * (0.7f + 0.25f * float((s >> 8) % 100) / 100);
        c.line(x, y, x, y + 14, 3, colours::grassDark);
        c.circle(x, y, 7, paletteColour(i));
        c.circle(x, y, 3, colours::gold);
    }
}

// Scenery labels: "d_tree_12" reads "tree 12" on the picture.
std::string tagOf(const std::string& file) {
    std::string s = stemOf(file);
    // The prefixes are tried once each in this order, on what the earlier ones left: "d_up_sign"
    // becomes "sign", while "up_d_sign" keeps its "d".
    for (const char* p : {"d_", "up_", "bg_"})
        if (startsWith(s, p)) s = s.substr(std::string(p).size());
    for (char& ch : s)
        if (ch == '_') ch = ' ';
    return s;
}

// The last resort for an entry that no recipe draws: a plate with the file's own name. The colour
// comes from the name's hash, so a file keeps its colour between runs, and the remainder keeps the
// index small before it becomes an int.
void fallback(const assets::Entry& e, Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    const Rgba face = paletteColour(int(nameHash(e.file) % 97));
    c.roundRect(1, 1, w - 1, h - 1, std::min(w, h) * 0.15f, face);
    // The text is at most 40 pixels high however large the picture is: a 60 high picture gives 30,
    // a 200 high one 40.
    c.text(tagOf(e.file), w / 2, h / 2, w * 0.85f, std::min(h * 0.5f, 40.0f), colours::white, shade(face, -0.5f), 2);
}

}  // namespace

// Cuts at the last dot, so "a.b.png" gives "a.b". Without a dot rfind returns npos and substr
// keeps the whole name.
std::string stemOf(const std::string& file) { return file.substr(0, file.rfind('.')); }

// Finds the recipe by the file's name for single pictures, or by the family pattern for numbered
// ones; the pattern is compared as it stands, with its %d, and the number comes from the entry's
// index. The first match draws and the result is true. False means nothing was drawn, so the
// caller can try the next set of recipes on a clean canvas.
bool drawScreenPicture(const assets::Entry& e, Canvas& c) {
    const std::string& f = e.file;
    const float w = float(c.width()), h = float(c.height());
    const int n = e.index;
    if (f == "overlay.png") {
        c.fill(rgb(0x000000, 150));
    } else if (f == "bg_well_done.png") {
        board(c, colours::cream, rgb(0x4CAF50), label(f));
        // The stars are 80 pixel boxes centred at 0.3, 0.5 and 0.7 of the width.
        for (int i = 0; i < 3; ++i)
            icon(c, Icon::Star, w * (0.3f + 0.2f * i) - 40, h * 0.28f, w * (0.3f + 0.2f * i) + 40, h * 0.28f + 80,
                 colours::gold);
    } else if (f == "btn_next.png") {
        roundButton(c, rgb(0x43A047), Icon::Next);
    } else if (f == "btn_back.png") {
        roundButton(c, rgb(0xFB8C00), Icon::Back);
    } else if (f == "btn_home.png") {
        roundButton(c, rgb(0x1E88E5), Icon::Home);
    } else if (f == "btn_close.png") {
        roundButton(c, rgb(0xE53935), Icon::Close);
    } else if (f == "btn_hold_for.png") {
        c.roundRect(0, 0, w, h, 30, rgb(0x263238, 230));
        c.text(label(f, 0), w / 2, h * 0.4f, w * 0.85f, h * 0.32f, colours::white);
        c.text(label(f, 1), w / 2, h * 0.75f, w * 0.5f, h * 0.16f, rgb(0xFFD54F));
    } else if (f == "touchImgae.png") {
        c.ring(w / 2, h / 2, w / 2 - 4, 3, withAlpha(colours::white, 120));
    } else if (f == "abc_write_hand.png") {
        pointingHand(c);
    } else if (e.family == "select_number_%d.png") {
        tile(c, paletteColour(n), num(n));
    } else if (e.family == "count_%d_1.png") {
        banner(c, paletteColour(n), num(n));
    } else if (e.family == "count_%d_2.png") {
        banner(c, rgb(0x43A047), num(n) + "  " + label(f));
    } else if (e.family == "number_counting_%d.png" || e.family == "counting_objects_%d.png") {
        // Sized by the shorter side, so the object fits a picture of any proportions, with a
        // little room for its smoothed edge.
        countingObject(c, n, w / 2, h / 2, std::min(w, h) * 0.98f);
    } else if (e.family == "balloon_pop_clouds_%d.png") {
        // The seed comes from the file's name, so each cloud keeps its shape from run to run.
        cloud(c, nameHash(f), rgb(0xFFFFFF));
    } else if (e.family == "baloon_%d_%d.png") {
        // The first index picks the colour, the second the frame of the burst.
        balloon(c, balloonColour(e.index), e.index2);
    } else if (f == "bike_ride_main_bike_back.png") {
        scooter(c);
    } else if (e.family == "bike_ride_main_bike_wheel_%d.png") {
        wheel(c);
    } else if (e.family == "bike_ride_main_bike_front_%d.png") {
        // 3: the usual face; 1: the other face of the blink on the title screen; 2: eyes shut.
        scooterRider(c, n == 3 ? 0 : (n == 1 ? 1 : 2));
    } else if (f == "default_bg.png") {
        playground(c);
    } else if (f == "default_title.png") {
        titleLetters(c);
    } else if (f == "btn_play.png") {
        const Rgba face = rgb(0x43A047);
        // Three stacked plates give the button its thickness: the darkest reaches 5 pixels below
        // the next, and the face lies 7 inside that one. The highlight goes on before the icon and
        // the label so that it does not pale them.
        c.roundRect(2, 6, w - 2, h - 1, 40, shade(face, -0.45f));
        c.roundRect(2, 2, w - 2, h - 6, 40, shade(face, -0.2f));
        c.roundRect(9, 9, w - 9, h - 13, 34, face);
        c.roundRect(30, 14, w - 30, h * 0.3f, 20, withAlpha(colours::white, 60));
        // The icon ends at h * 0.6 and the label's box, 0.2 high about 0.74, starts at 0.64, so
        // the two do not meet.
        icon(c, Icon::Play, w * 0.3f, h * 0.1f, w * 0.7f, h * 0.6f, colours::white);
        c.text(label(f), w / 2, h * 0.74f, w * 0.6f, h * 0.2f, colours::white, rimFor(colours::white, face), 4);
    } else if (f == "btn_for_parents.png" || f == "btn_more.png") {
        // The title screen hangs both from 7 points above the window's top edge, and the
        // squeezed layer puts the more-apps button's right quarter past the window's right
        // edge: the disc sits where the window shows it whole.
        const bool more = f == "btn_more.png";
        // With cy = 9 + r the disc's top is at y 9, two pixels below the 7 that are cut off. The
        // more-apps disc starts 2 pixels from the left edge instead of being centred.
        const float r = std::min(w, h) * 0.4f, cx = more ? r + 2 : w / 2, cy = 9 + r;
        roundButtonAt(c, more ? rgb(0x00796B) : rgb(0x8E24AA), Icon::None, label(f), cx, cy, r);
    } else if (e.family == "cube_%d.png") {
        cube(c, n);
    } else if (e.family == "cat_%d.png") {
        cat(c, n == 2);
    } else if (e.family == "monkey_%d.png") {
        monkey(c, n == 2);
    } else if (f == "bg_check.png") {
        board(c, rgb(0xF3E5F5), rgb(0x8E24AA), label(f));
        // The gate writes its sum and the typed answer in white at y 522.76 of the screen,
        // from x 378 to 638 (the board's middle is at (512, 405.756)): a deep strip behind
        // them, with a light box where the answer goes.
        const float rowY = 405.756f + h / 2 - 522.76f, left = 512 - w / 2;
        // Screen y runs upwards and canvas y downwards, so the row is the board's top edge on the
        // screen minus the text's y. At h = 400 that is 605.756 - 522.76, about 83. In x the
        // board's left edge is taken off: at w = 600 it is 212, and the strip runs from 118 to
        // 488.
        c.roundRect(330 - left, rowY - 42, 700 - left, rowY + 42, 20, rgb(0x4A148C));
        c.roundRect(596 - left, rowY - 34, 680 - left, rowY + 34, 14, withAlpha(colours::white, 40));
    } else if (e.family == "btn_%d.png") {
        // Keys 1 to 9 show their own number; 10 is the zero, 11 the "C" and 12 carries a label
        // from the texts.
        const std::string key = n == 10 ? "0" : (n == 11 ? "C" : (n == 12 ? label(f) : num(n)));
        tile(c, n == 11 ? rgb(0xE53935) : (n == 12 ? rgb(0x43A047) : rgb(0x5C6BC0)), key, 16);
    } else if (f == "bg_for_parents.png") {
        board(c, rgb(0xE3F2FD), rgb(0x1E88E5), label(f, 0));
        // The sliders stand at y 356 and 277 of the screen, 300 wide from x 387; their
        // grooves and names are printed on the panel (its top edge is at y 673.8).
        const float top = 393.795f + h / 2, left = 512 - w / 2;
        const float rows[2] = {356, 277};
        for (int i = 0; i < 2; ++i) {
            // Turns screen height into canvas y. With the top edge at 673.795 the grooves lie at
            // about 317.8 and 396.8, so the slider with the larger screen y comes out higher on
            // the panel.
            const float y = top - rows[i];
            c.roundRect(387.466f - left, y - 15, 687.466f - left, y + 15, 15, rgb(0xB0BEC5));
            // Label 0 is the panel's title, so the slider names start at 1. Each is centred
            // between the panel's left edge and the groove, moved 10 to the right.
            c.text(label(f, 1 + i), (387.466f - left) / 2 + 10, y, 150, 30, colours::ink);
        }
    } else if (f == "btn_rate.png") {
        pillButton(c, rgb(0xFFB300), label(f), Icon::Star);
    } else if (f == "btn_share.png") {
        pillButton(c, rgb(0x1E88E5), label(f), Icon::Share);
    } else if (f == "sound_slider_btn.png") {
        // The dark disc shows as a 4 pixel rim around the smaller white one.
        c.circle(w / 2, h / 2, w / 2 - 1, rgb(0x37474F));
        c.circle(w / 2, h / 2, w / 2 - 5, colours::white);
    } else if (f == "sound_slider_full.png") {
        c.roundRect(0, 0, w, h, h / 2, rgb(0x43A047));
        c.roundRect(4, 3, w - 4, h * 0.4f, h * 0.2f, withAlpha(colours::white, 70));
    } else if (f == "close_arrow.png") {
        const Rgba a = withAlpha(colours::white, 210);
        // Dashes 30 wide with gaps of 16. The test looks only at where a dash starts: at w = 300
        // they start at 10, 56, 102, 148 and 194, and the last ends at 224, where the head has
        // already begun at 220.
        for (float x = 10; x < w - 80; x += 46) c.roundRect(x, h * 0.38f, x + 30, h * 0.62f, 6, a);
        c.polygon({{w - 80, 4}, {w - 2, h / 2}, {w - 80, h - 4}}, a);
    } else {
        return false;
    }
    return true;
}

Image drawPicture(const assets::Entry& e, std::vector<TextMark>* texts) {
    // A width or height the entry leaves at zero or below becomes 64, each on its own.
    Image img(e.width > 0 ? e.width : 64, e.height > 0 ? e.height : 64);
    Canvas c(img);
    // Handed over before any recipe runs, because the marks are collected while the texts are
    // being drawn.
    c.noteTexts(texts);
    // The order matters: each set of recipes is asked only when the one before returned false, and
    // the fallback runs when all three did. A recipe that draws must therefore return true, or the
    // next one paints over it.
    if (!drawScreenPicture(e, c) && !drawWorldPicture(e, c) && !drawGamePicture(e, c)) fallback(e, c);
    return img;
}

}  // namespace gen
