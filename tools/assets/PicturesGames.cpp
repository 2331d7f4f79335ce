// Pictures of the mini-games and number pickers: backgrounds in layers (back layers opaque,
// front layers clear where the scene behind must show), the numbered pieces each game
// shows, and the frames of every frame animation, each frame different from the others.
#include <cmath>

#include "PictureKit.h"
#include "Pictures.h"
#include "Texts.h"

namespace gen {
namespace {

// Draws one manifest picture per call by matching the entry's file name or numbered family.
// Control enters at drawGamePicture, where the first matching branch either paints in place or
// hands the canvas to a helper, usually with the entry's index as the number or animation frame to
// show. Shapes are painted back to front, so a later call covers an earlier one and reordering
// calls changes the picture. Canvas rows run downwards, while many layouts are given as heights
// above the bottom edge or as screen points, so the helpers convert through up(), inset() or local
// row and column lambdas.
constexpr float kPi = 3.14159265f;

std::string num(int n) { return std::to_string(n); }
// Turns a height above the bottom edge into a canvas row: in a picture 768 high, height 300 is row
// 468. A larger height gives a smaller row, so a rect's top edge takes the larger height.
float up(const Canvas& c, float y) { return float(c.height()) - y; }
// A full-screen picture is wider than the screen's 1024 design points (the squeezed layer
// must still reach the window's edges); a design x is the picture's column x + inset.
float inset(const Canvas& c) { return (float(c.width()) - 1024) / 2; }

// A rolling horizon of hills, clear above it; `period` makes the edge repeat (tiles).
void hills(Canvas& c, float baseUp, float amplitude, Rgba col, float phase, float period) {
    const float w = float(c.width()), h = float(c.height());
    std::vector<Pt> pts;
    for (float x = 0; x <= w + 1; x += 8) {
        // The two weights add up to 1, so the horizon stays within `amplitude` of `baseUp`: base
        // 380 with amplitude 40 stays between 340 and 420. The second wave has exactly half the
        // period, so both repeat together; the picture's two edges meet when its width is a whole
        // number of periods.
        const float y = baseUp + amplitude * (0.6f * std::sin(2 * kPi * x / period + phase) +
                                              0.4f * std::sin(4 * kPi * x / period + 2 * phase));
        pts.push_back({x, up(c, y)});
    }
    // The two bottom corners close the outline, so the hills are filled down to the lower edge and
    // not just along the wave.
    pts.push_back({w, h});
    pts.push_back({0, h});
    c.polygon(pts, col);
}

void mountains(Canvas& c) {
    const float w = float(c.width());
    // Peaks every 300 points; the tile is 1500 wide, so its two ends meet.
    for (int i = 0; i <= 5; ++i) {
        const float x = i * 300.0f, peak = 560 + 50 * std::sin(i * 2.1f);
        const float px = i == 5 ? w : x;
        // The last peak is the first one again, cut by the other edge, so it must take the height
        // of i = 0, which is 560. Its own formula would give about 516 and leave a step of some 44
        // points where two tiles join.
        const float height = i == 5 ? 560 + 50 * std::sin(0.0f) : peak;
        // A mountain is 440 wide and the peaks stand 300 apart, so neighbours overlap by 140 at
        // the base and no gap opens between them.
        c.polygon({{px - 220, up(c, 280)}, {px, up(c, height)}, {px + 220, up(c, 280)}}, rgb(0x7E8CA0));
        c.polygon({{px - 55, up(c, height - 75)}, {px, up(c, height)}, {px + 55, up(c, height - 75)}}, colours::white);
    }
}

void roadTile(Canvas& c) {
    const float w = float(c.width());
    c.rect(0, up(c, 288), w, up(c, 200), colours::road);
    // The edge lines are painted after the road and straddle its borders at 288 and 200, hiding
    // the hard edge of the surface.
    c.rect(0, up(c, 290), w, up(c, 282), rgb(0xEEEEEE));
    c.rect(0, up(c, 206), w, up(c, 198), rgb(0xEEEEEE));
    // Each dash is 50 long and starts 20 into its stretch of 100, so the spacing carries on across
    // the seam as long as the tile's width is a multiple of 100.
    for (float x = 0; x < w; x += 100) c.rect(x + 20, up(c, 246), x + 70, up(c, 240), colours::white);
}

void bushTile(Canvas& c) {
    const float w = float(c.width());
    c.rect(0, up(c, 292), w, float(c.height()), colours::grass);
    // The radius swings between 24 and 44. Even the smallest bush, centred at height 300, reaches
    // down to 276, below the grass edge at 292, so no bush floats above the ground.
    for (float x = 0; x <= w; x += 60) c.circle(x, up(c, 300), 34 + 10 * std::sin(x * 0.07f), colours::grassDark);
}

// A bubble: a pale disc with its number; its shiny ring is the separate shell picture.
void numberBubble(Canvas& c, int n) {
    const float w = float(c.width()), h = float(c.height());
    // The disc is half transparent so that the scene shows through the bubble; the number is drawn
    // opaque, with a white rim to keep it readable on whatever lies behind.
    c.circle(w / 2, h / 2, w / 2 - 4, withAlpha(rgb(0xB3E5FC), 150));
    c.text(num(n), w / 2, h / 2, w * 0.5f, h * 0.45f, deepen(paletteColour(n)), colours::white, 5);
}

// The bubble's shell; frame 1 whole, frames 2 to 8 popping.
void bubbleShell(Canvas& c, int frame) {
    const float w = float(c.width()), h = float(c.height()), cx = w / 2, cy = h / 2, r = w / 2 - 5;
    const Rgba rim = withAlpha(rgb(0x81D4FA), 230);
    if (frame == 1) {
        c.ring(cx, cy, r, 6, rim);
        c.ellipse(cx - r * 0.4f, cy - r * 0.45f, r * 0.25f, r * 0.14f, withAlpha(colours::white, 200));
        return;
    }
    // The ring breaks into arcs that fly apart and shrink; drops spread out.
    const int k = frame - 1;
    // Arcs start 60 degrees (about 1.05 radians) apart but are only 0.8 long at k = 1 and 0.2 at k
    // = 7, so the gaps widen with each frame.
    const float spread = r * (1 + 0.015f * k), len = 0.9f - 0.1f * k;
    for (int i = 0; i < 6; ++i) {
        const float a0 = i * kPi / 3 + 0.2f * k;
        std::vector<Pt> pts;
        for (int s = 0; s <= 6; ++s) {
            const float a = a0 + len * s / 6;
            // The factor 0.9 keeps the growing ring inside the picture: at k = 7 the spread is
            // 1.105 r, and the arcs then run at about 0.99 r.
            pts.push_back({cx + spread * std::cos(a) * 0.9f, cy + spread * std::sin(a) * 0.9f});
        }
        c.path(pts, std::max(1.5f, 6.0f - 0.6f * k), withAlpha(rim, uint8_t(230 - 25 * k)));
    }
    for (int i = 0; i < 8; ++i) {
        // The drops move outwards faster than the ring, from about 0.52 r at k = 1 to 0.96 r at k
        // = 7, while they shrink and fade. The 0.4 turns them off the horizontal and vertical
        // axes.
        const float a = i * kPi / 4 + 0.4f;
        c.circle(cx + spread * (0.45f + 0.06f * k) * std::cos(a), cy + spread * (0.45f + 0.06f * k) * std::sin(a),
                 std::max(2.5f, 7.0f - 0.6f * k), withAlpha(rgb(0xE1F5FE), uint8_t(220 - 25 * k)));
    }
}

void countingBoard(Canvas& c, Rgba frame) {
    const float w = float(c.width()), h = float(c.height());
    // The shadow is painted first and reaches 4 rows lower than the panel, so it shows as a dark
    // strip under the board.
    c.roundRect(0, 4, w, h, 26, withAlpha(colours::ink, 80));
    c.panel(0, 0, w, h - 4, 26, rgb(0xFFFDE7), frame, 12);
    c.roundRect(20, 20, w - 20, h - 24, 16, withAlpha(frame, 30));
}

void branch(Canvas& c, bool pivotLeft) {
    const float w = float(c.width()), h = float(c.height());
    // x0 is the edge the branch hangs from and x1 the free tip, which stops 10 short of the
    // opposite edge. The leaves are placed between the two by fraction, so both directions share
    // the same loop.
    const float x0 = pivotLeft ? 0 : w, x1 = pivotLeft ? w - 10 : 10;
    c.line(x0, h / 2, x1, h * 0.45f, 12, colours::trunk);
    for (int i = 1; i < 7; ++i) {
        const float t = i / 7.0f, x = x0 + (x1 - x0) * t;
        // Upper and lower leaves swap their greens at each step, so a leaf differs from the one
        // facing it and from its neighbours in the row.
        c.ellipse(x, h * 0.3f, 22, 14, i % 2 ? colours::grass : colours::grassDark);
        c.ellipse(x + 10, h * 0.66f, 20, 13, i % 2 ? colours::grassDark : colours::grass);
    }
}

void flower(Canvas& c, Rgba petals) {
    const float w = float(c.width()), h = float(c.height());
    c.line(w / 2, h * 0.35f, w / 2, h, 6, colours::grassDark);
    c.ellipse(w / 2 + 12, h * 0.7f, 14, 7, colours::grass);
    for (int i = 0; i < 6; ++i) {
        const float a = i * kPi / 3;
        // Six petals on a circle of radius 18 have their centres 18 apart, so discs of radius 13
        // overlap into a closed ring. They leave a hole of radius 5 in the middle, which the gold
        // centre of radius 11 covers; it must therefore come last.
        c.circle(w / 2 + 18 * std::cos(a), h * 0.25f + 18 * std::sin(a), 13, petals);
    }
    c.circle(w / 2, h * 0.25f, 11, colours::gold);
}

void airship(Canvas& c, bool front) {
    const float w = float(c.width());
    // Laid out in screen points: the picture's centre stands at (404, 340), so a screen
    // height y is the row 640 - y and a screen x is the column x - 74.
    auto row = [](float screenY) { return 640 - screenY; };
    // These two mappings serve both the back and the front picture. Changing one shifts everything
    // drawn here against the screen positions the layout is written in.
    auto col = [](float screenX) { return screenX - 74; };
    // The front picture holds just the gondola's rail, on a clear ground. Its heights 228 to 258
    // overlap the deck edge of the back picture at 238 to 250, so the rail hides that edge when it
    // lies on top.
    if (front) {
        c.roundRect(col(150), row(258), col(724), row(228), 12, rgb(0x8D6E63));
        c.rect(col(150), row(258), col(724), row(252), rgb(0xFFCC80));
        return;
    }
    c.ellipse(w / 2, row(590), 300, 48, rgb(0xEF5350));
    c.ellipse(w / 2, row(600), 250, 30, rgb(0xFF8A80));
    c.text(label("counting_objects_airship.png"), w / 2, row(590), 200, 40, colours::white, rgb(0xB71C1C), 4);
    for (float x : {col(220), col(404), col(600)}) c.line(x, row(545), x, row(520), 5, rgb(0x5D4037));
    // The cabin is painted after the ropes and its top at 525 covers their lower ends at 520, so
    // they seem to be fastened to it.
    c.roundRect(col(160), row(525), col(712), row(245), 20, rgb(0xFFF3E0));
    c.polygon({{col(110), row(250)}, {col(740), row(250)}, {col(690), row(110)}, {col(170), row(110)}}, rgb(0xA1887F));
    c.rect(col(110), row(250), col(740), row(238), rgb(0x6D4C41));
}

void exhaust(Canvas& c, int frame) {
    const float w = float(c.width()), h = float(c.height());
    // Frame 1 is the long flame and any other frame the short one, at 70 percent of the width. The
    // base stays on the left edge in both, so just the tip flickers.
    const float len = frame == 1 ? w - 4 : w * 0.7f;
    c.polygon({{0, h * 0.2f}, {len, h / 2}, {0, h * 0.8f}}, rgb(0xFF7043));
    c.polygon({{0, h * 0.35f}, {len * 0.6f, h / 2}, {0, h * 0.65f}}, rgb(0xFFEB3B));
}

void ridingBalloon(Canvas& c, bool front) {
    const float w = float(c.width());
    // Screen height y is the row 759.7 - y; the mascot stands at 271 in the basket.
    auto row = [](float screenY) { return 759.7f - screenY; };
    // The front picture is the near wall of the basket, from height 222 to 312. A figure standing
    // at 271 between the two pictures is thus hidden in its lower part.
    if (front) {
        c.roundRect(w / 2 - 62, row(312), w / 2 + 62, row(222), 12, rgb(0xA1887F));
        for (int i = 0; i < 4; ++i)
            c.line(w / 2 - 50 + 33 * i, row(308), w / 2 - 50 + 33 * i, row(226), 3, rgb(0x795548));
        return;
    }
    // The envelope is centred at 610 with a half height of 150, so its top at 760 just touches the
    // picture's upper edge at 759.7. Moving it up would cut it off.
    c.ellipse(w / 2, row(610), w / 2 - 4, 150, rgb(0x7E57C2));
    for (int i = -1; i <= 1; ++i) c.ellipse(w / 2 + i * 55, row(610), 22, 140, rgb(0x9575CD));
    c.polygon({{w / 2 - 60, row(480)}, {w / 2 + 60, row(480)}, {w / 2 + 30, row(440)}, {w / 2 - 30, row(440)}},
              rgb(0x5E35B1));
    c.line(w / 2 - 30, row(440), w / 2 - 58, row(312), 3, colours::ink);
    c.line(w / 2 + 30, row(440), w / 2 + 58, row(312), 3, colours::ink);
    // The back wall ends at 318, six points above the front wall's 312, and so shows as the far
    // rim of the basket. It also covers the lower ends of the two ropes.
    c.roundRect(w / 2 - 60, row(318), w / 2 + 60, row(222), 12, rgb(0x6D4C41));
}

void seaFrame(Canvas& c, int frame) {
    const float w = float(c.width());
    // The surface waves move a little every frame; light falls through the water.
    const float phase = frame * 0.9f;
    std::vector<Pt> crest;
    // The crest runs from left to right and is kept as its own list, since it is used twice: as
    // the upper edge of the band and as the white line on top of it.
    for (float x = 0; x <= w + 1; x += 8) crest.push_back({x, up(c, 455) + 8 * std::sin(x / 60 + phase)});
    std::vector<Pt> band = crest;
    // The lower edge is added from right to left, so the outline goes round the band without
    // crossing itself. Its phase runs 1.3 times as fast as the crest's, which makes the band
    // change its thickness from frame to frame. The band lies around height 450, where
    // bg_touch_max_min_1.png changes from sky to water.
    for (float x = w; x >= -1; x -= 8) band.push_back({x, up(c, 425) + 6 * std::sin(x / 50 + phase * 1.3f)});
    c.polygon(band, withAlpha(rgb(0x4FC3F7), 150));
    c.path(crest, 4, withAlpha(colours::white, 160));
    for (int i = 0; i < 5; ++i) {
        // Each light beam sways up to 30 points around its own place; adding i to the phase keeps
        // the five from moving in step.
        const float x = 100 + i * 200 + 30 * std::sin(phase + i);
        c.polygon({{x, up(c, 420)}, {x + 50, up(c, 420)}, {x + 120, up(c, 60)}, {x + 60, up(c, 60)}},
                  withAlpha(colours::white, 22));
    }
}

void seaBed(Canvas& c) {
    const float w = float(c.width());
    // The condition tests the rock's left edge, so a rock cut by the right border is still drawn.
    // With a width of 1024 the last one is i = 6, spanning 910 to 1030.
    for (int i = 0; 70 + i * 150 - 60 < w; ++i) {
        const float x = 70 + i * 150;
        c.ellipse(x, up(c, 30), 60, 26, rgb(0x8D6E63));
        c.path({{x + 30, up(c, 30)}, {x + 18, up(c, 90)}, {x + 34, up(c, 150)}}, 8, rgb(0x2E7D32));
    }
    // The sand comes last and buries the rocks, which reach down to height 4, up to height 22.
    c.rect(0, up(c, 22), w, float(c.height()), rgb(0xE6CFA0));
}

void seaFront(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    // Only the far left and right edges and the very bottom: the shells and their numbers
    // in the middle stay in view.
    for (int s = 0; s < 2; ++s) {
        // s picks the side, 0 for left and 1 for right. The weed roots step inwards by 18 on
        // either side, and the three blades end at heights 220, 260 and 300.
        const float x = s ? w - 40 : 40;
        for (int k = 0; k < 3; ++k)
            c.path({{x + k * (s ? -18.0f : 18.0f), h}, {x - 16 + k * 6, up(c, 120)}, {x + 10, up(c, 220 + 40 * k)}}, 12,
                   k % 2 ? rgb(0x1B5E20) : rgb(0x388E3C));
    }
    // Painted after the weeds so that the sand covers their roots.
    c.rect(0, up(c, 14), w, h, rgb(0xD7B98E));
}

void hook(Canvas& c, float cx, float top, float size) {
    c.ring(cx, top + size * 0.12f, size * 0.1f, size * 0.05f, rgb(0x78909C));
    c.line(cx, top + size * 0.2f, cx, top + size * 0.7f, size * 0.08f, rgb(0x90A4AE));
    std::vector<Pt> pts;
    for (int i = 0; i <= 12; ++i) {
        const float a = kPi * i / 12;
        // The half circle starts at the shank's lower end (angle 0 gives exactly cx) and swings
        // down and to the left, ending 0.36 size left of it. With size 60 the tip is 21.6 columns
        // to the left and the lowest point about 55 rows below `top`.
        pts.push_back({cx - size * 0.18f + size * 0.18f * std::cos(a), top + size * 0.7f + size * 0.18f * std::sin(a)});
    }
    c.path(pts, size * 0.08f, rgb(0x90A4AE));
}

void pearl(Canvas& c, int n, float cx, float cy, float r) {
    c.circle(cx, cy, r, rgb(0xF8BBD0));
    // The white disc leaves a pink ring 4 wide, so r has to be well above 4 for the pearl to look
    // right.
    c.circle(cx, cy, r - 4, rgb(0xFFFFFF));
    c.circle(cx - r * 0.35f, cy - r * 0.35f, r * 0.2f, withAlpha(rgb(0xFCE4EC), 255));
    c.text(num(n), cx, cy, r * 1.3f, r * 1.1f, deepen(paletteColour(n)), colours::white, 4);
}

void shell(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    const Rgba pink = rgb(0xF48FB1), dark = rgb(0xC2185B);
    std::vector<Pt> back;
    for (int i = 0; i <= 16; ++i) {
        const float a = kPi + kPi * i / 16;
        // Angles from pi to 2 pi have a negative sine, which points upwards on the canvas, so this
        // is the raised lid. The polygon closes along the straight line at 45 percent of the
        // height.
        back.push_back({w / 2 + (w / 2 - 6) * std::cos(a), h * 0.45f + h * 0.4f * std::sin(a)});
    }
    c.polygon(back, shade(pink, 0.3f));
    c.ellipse(w / 2, h * 0.75f, w / 2 - 4, h * 0.22f, pink);
    // The ribs fan out from one point near the bottom of the bowl to seven evenly spaced points
    // near its upper rim; i = 0 and i = 8 are left out because they would end on the picture's
    // edges.
    for (int i = 1; i < 8; ++i) c.line(w / 2, h * 0.9f, w * i / 8.0f, h * 0.62f, 3, dark);
}

void boat(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.polygon({{4, h * 0.45f}, {w - 4, h * 0.45f}, {w * 0.82f, h - 4}, {w * 0.18f, h - 4}}, rgb(0xD84315));
    c.rect(4, h * 0.45f, w - 4, h * 0.55f, rgb(0xFFCCBC));
    // The commas join the three portholes into one statement.
    c.circle(w * 0.3f, h * 0.72f, 8, colours::white), c.circle(w * 0.5f, h * 0.72f, 8, colours::white),
        c.circle(w * 0.7f, h * 0.72f, 8, colours::white);
}

void train(Canvas& c, bool front) {
    const float w = float(c.width());
    // Laid out in the train's own points (y up from its bottom edge): the engine's chimney
    // at x 197 tops out at 312 where the smoke starts, the wheels turn at y 165 to 175,
    // wagon j (0 to 4) is centred at x 415 + 160 j and carries its number from y 295 up.
    auto Y = [&](float y) { return up(c, y); };
    // The back picture holds the dark bodies and the chimney, the front picture the coloured
    // walls. What the game places between them seems to sit inside the wagons.
    if (!front) {
        c.rect(182, Y(312), 212, Y(260), rgb(0x263238));
        c.roundRect(40, Y(295), 345, Y(150), 18, rgb(0x37474F));
        c.rect(260, Y(345), 345, Y(150), rgb(0x37474F));
        // Each back wall is 140 wide and reaches 300, against 130 and 295 for the coloured front,
        // so a dark border of 5 points shows at the sides and top. Both loops must keep the step
        // of 160 to stay aligned.
        for (int j = 0; j < 5; ++j) c.rect(345 + 160 * j, Y(300), 485 + 160 * j, Y(150), rgb(0x455A64));
        // The couplings fill the 20 point gap before each wagon; the first one, 325 to 345, lies
        // over the rear of the engine.
        for (int j = 0; j < 5; ++j) c.rect(325 + 160 * j, Y(185), 345 + 160 * j, Y(170), rgb(0x212121));
        (void)w;
        return;
    }
    c.roundRect(46, Y(285), 262, Y(185), 30, rgb(0xE53935));
    c.rect(262, Y(335), 338, Y(185), rgb(0x1E88E5));
    c.rect(274, Y(320), 326, Y(270), rgb(0xBBDEFB));
    c.polygon({{46, Y(215)}, {16, Y(150)}, {46, Y(150)}}, rgb(0x616161));
    c.circle(56, Y(255), 12, rgb(0xFFF9C4));
    for (int j = 0; j < 5; ++j) {
        // Wagons take palette entries 3, 5, 7, 9 and 11, skipping one each time so that neighbours
        // do not get adjacent entries.
        const Rgba col = paletteColour(j * 2 + 3);
        c.roundRect(350 + 160 * j, Y(295), 480 + 160 * j, Y(190), 8, col);
        c.rect(356 + 160 * j, Y(291), 474 + 160 * j, Y(282), shade(col, 0.35f));
    }
}

void trainWheel(Canvas& c, Rgba rim) {
    const float w = float(c.width()), cx = w / 2, cy = float(c.height()) / 2, r = w / 2 - 1;
    c.circle(cx, cy, r, colours::ink);
    c.circle(cx, cy, r - 5, rim);
    // Four lines through the centre make eight spokes. They end at r - 6, just inside the coloured
    // disc of radius r - 5, and the hub is painted last to cover their crossing.
    for (int i = 0; i < 4; ++i) {
        const float a = i * kPi / 4;
        c.line(cx - (r - 6) * std::cos(a), cy - (r - 6) * std::sin(a), cx + (r - 6) * std::cos(a),
               cy + (r - 6) * std::sin(a), 4, colours::ink);
    }
    c.circle(cx, cy, r * 0.2f, rgb(0xFFC107));
}

void crate(Canvas& c, int n) {
    const float w = float(c.width()), h = float(c.height());
    c.roundRect(2, 2, w - 2, h - 2, 10, rgb(0x8D6E63));
    c.roundRect(9, 9, w - 9, h - 9, 6, rgb(0xFFF3E0));
    c.text(num(n), w / 2, h / 2, w * 0.66f, h * 0.6f, deepen(paletteColour(n)), colours::white, 4);
}

void memoryFace(Canvas& c, int n) {
    const float w = float(c.width()), h = float(c.height());
    const Rgba col = paletteColour(n);
    // Shadow and panel have the same places and corners as in memoryBack, so the card keeps its
    // outline when it is turned over. Change both together.
    c.roundRect(1, 3, w - 1, h - 1, 14, withAlpha(colours::ink, 90));
    c.panel(1, 1, w - 1, h - 3, 14, colours::white, col, 7);
    c.text(num(n), w / 2, h * 0.42f, w * 0.7f, h * 0.46f, deepen(col), colours::white, 4);
    // n dots in rows of five under the number, for counting.
    const float dot = 8, gap = 22, y0 = h * 0.72f;
    for (int i = 0; i < n; ++i) {
        // Rows fill from the left: for n = 7 the first five dots form row 0, and dots 5 and 6 go
        // to columns 0 and 1 of row 1. Column 2 is the middle of the card. Twenty needs four rows,
        // the last one 42 below the first.
        const int rowI = i / 5, colI = i % 5;
        c.circle(w / 2 + (colI - 2) * gap, y0 + rowI * 14, dot / 2 + 1, shade(col, -0.1f));
    }
}

void memoryBack(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.roundRect(1, 3, w - 1, h - 1, 14, withAlpha(colours::ink, 90));
    c.panel(1, 1, w - 1, h - 3, 14, rgb(0x3949AB), colours::white, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) c.circle(w * (0.2f + 0.2f * x), h * (0.12f + 0.15f * y), 5, rgb(0x5C6BC0));
    // Drawn after the dot pattern so that the sign covers the dots behind it.
    c.text("?", w / 2, h / 2, w * 0.5f, h * 0.4f, colours::white, rgb(0x1A237E), 3);
}

void rideToken(Canvas& c, int n) {
    const float w = float(c.width()), h = float(c.height());
    const Rgba col = paletteColour(n);
    // The darker shape under the face shows as a rim 4 wide; its corner radius is larger because
    // it lies outside the face.
    c.roundRect(2, 2, w - 2, h - 2, w * 0.4f, shade(col, -0.35f));
    c.roundRect(6, 6, w - 6, h - 6, w * 0.36f, col);
    c.text(num(n), w / 2, h / 2, w * 0.7f, h * 0.5f, colours::white, rimFor(colours::white, col), 4);
}

void barSlot(Canvas& c, int n, bool filled) {
    const float w = float(c.width()), h = float(c.height());
    // A filled slot is left entirely to tile(), while the empty one is built here with a white
    // border around a dark field. Both use corner size 12, so the shape stays the same when a slot
    // fills.
    if (filled) {
        tile(c, shade(deepen(paletteColour(n)), -0.2f), num(n), 12);
        return;
    }
    c.roundRect(2, 2, w - 2, h - 2, 12, withAlpha(colours::white, 200));
    c.roundRect(6, 6, w - 6, h - 6, 9, rgb(0x455A64));
    c.text(num(n), w / 2, h / 2, w * 0.5f, h * 0.5f, rgb(0xECEFF1));
}

void resultsBoard(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    board(c, rgb(0xFFF8E1), rgb(0xF57C00), label("bg_car_ride_letters.png"));
    // Empty places for the twenty numbers, where each collected one flies in.
    const float left = 532.647f - w / 2, top = 384 + h / 2;
    const float ys[5] = {539.459f, 436.447f, 333.434f, 230.421f, 127.409f};
    const float xs[20] = {288.695f, 405.19f,  521.685f, 637.978f, 754.675f, 288.695f, 405.43f,
                          521.685f, 638.179f, 754.636f, 328.77f,  455.265f, 591.759f, 718.735f,
                          328.77f,  455.265f, 591.999f, 718.255f, 455.265f, 591.759f};
    // The rows hold 5, 5, 4, 4 and 2 numbers. This table and xs are both indexed by number minus
    // one, so number 11 is xs[10] = 328.77 in row 2, at height 333.434. A changed place needs both
    // tables kept in step.
    const int rowOf[20] = {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4};
    for (int i = 0; i < 20; ++i) {
        const float x = xs[i] - left, y = top - ys[rowOf[i]];
        c.roundRect(x - 46, y - 40, x + 46, y + 40, 14, rgb(0xFFE0B2));
        c.text(num(i + 1), x, y, 50, 40, rgb(0x6D4C41));
    }
}

void finishNumber(Canvas& c, int n) {
    const float w = float(c.width()), h = float(c.height());
    const Rgba col = paletteColour(n);
    c.roundRect(2, 2, w - 2, h - 2, 16, shade(col, -0.3f));
    c.roundRect(6, 6, w - 6, h - 6, 12, col);
    c.text(num(n), w / 2, h / 2, w * 0.6f, h * 0.62f, colours::white, rimFor(colours::white, col), 4);
}

void topBanner(Canvas& c, Rgba face, const std::string& word) {
    const float w = float(c.width()), h = float(c.height());
    // The ribbon's tails are notched to 7 percent of the width and run in to 16 percent, beneath
    // the body that starts at 10 percent. They must be painted before the body, which hides their
    // inner ends.
    c.polygon({{0, h * 0.25f}, {w * 0.16f, h * 0.25f}, {w * 0.16f, h * 0.85f}, {0, h * 0.85f}, {w * 0.07f, h * 0.55f}},
              shade(face, -0.3f));
    c.polygon({{w, h * 0.25f}, {w * 0.84f, h * 0.25f}, {w * 0.84f, h * 0.85f}, {w, h * 0.85f}, {w * 0.93f, h * 0.55f}},
              shade(face, -0.3f));
    c.roundRect(w * 0.1f, h * 0.06f, w * 0.9f, h * 0.9f, h * 0.2f, face);
    // The asked number (the game's label, in the pack's bitmap font: light glyphs with a dark
    // rim) goes on the deep middle, where it reads as well as on its rim.
    c.ellipse(w / 2 - 10, h * 0.62f, w * 0.2f + 3, h * 0.27f + 3, colours::white);
    c.ellipse(w / 2 - 10, h * 0.62f, w * 0.2f, h * 0.27f, rgb(0x1A237E));
    c.text(word, w * 0.22f, h * 0.4f, w * 0.12f, h * 0.2f, colours::white, rimFor(colours::white, face), 3);
}

void treeAt(Canvas& c, TreeStyle style, const std::string& f) {
    static const Rgba greens[4] = {rgb(0x43A047), rgb(0x7CB342), rgb(0x2E7D32), rgb(0x66BB6A)};
    const uint32_t h = nameHash(f);
    // The hash of the file name picks the green and is passed on to tree() as well, so the look
    // depends on the name alone: a hash of 6 takes greens[2].
    tree(c, style, greens[h % 4], h);
}

}  // namespace

// Tests run from top to bottom and the first match wins, either by the exact file name or by the
// family pattern, in which %d stands for the index. drawTracingPicture is called from within the
// chain, so it is asked about each name not matched before it, and the branches below are reached
// just when it returns false.
bool drawGamePicture(const assets::Entry& e, Canvas& c) {
    const std::string& f = e.file;
    const float w = float(c.width()), h = float(c.height());
    const int n = e.index;
    const uint32_t hash = nameHash(f);
    // --- tracing and its picker ---
    if (f == "123_write_bg_1.png" || f == "number_count_bg_back.png" || f == "bg_balloon_pop_back.png" ||
        f == "bg_find_missing_back.png" || f == "bg_bike_ride_1.png") {
        // Five backgrounds share this plain sky; two of them get something extra painted over it.
        sky(c, false);
        if (f == "bg_balloon_pop_back.png") c.circle(w * 0.85f, h * 0.15f, 50, rgb(0xFFE066));
        if (f == "bg_find_missing_back.png") hills(c, 380, 40, rgb(0xA5D6A7), 0.5f, 700);
    } else if (f == "123_write_bg_2.png") {
        hills(c, 360, 24, rgb(0x81C784), 0.0f, 900);
        hills(c, 250, 18, colours::grass, 1.5f, 700);
        // The writing area spans design columns 235 to 925 and heights 110 to 575, which are rows
        // 658 to 193. In a picture 1280 wide the inset is 128, so it starts at column 363.
        c.roundRect(235 + inset(c), 768 - 575, 925 + inset(c), 768 - 110, 30, withAlpha(colours::white, 120));
    } else if (e.family == "123_write_tree_%d.png" || startsWith(f, "bike_ride_tree_") ||
               startsWith(f, "touch_number_tree_")) {
        const TreeStyle styles[3] = {TreeStyle::Round, TreeStyle::Pine, TreeStyle::Poplar};
        // The remainder is taken before the cast because a large unsigned hash could become a
        // negative int and then a negative table index. With n = 2 and a remainder of 2 the sum 4
        // gives style 1, the pine.
        treeAt(c, styles[(n + int(hash % 3)) % 3], f);
    } else if (e.family == "123_write_cloud_%d.png" || e.family == "number_counting_cloud_%d.png" ||
               e.family == "find_missing_cloud_%d.png" || e.family == "bike_ride_cloud_%d.png") {
        cloud(c, hash);
    } else if (drawTracingPicture(e, c)) {
        // the outline, the stroke guides and the pieces, drawn from the traced strokes
    } else if (f == "bg_select_number.png") {
        board(c, colours::cream, rgb(0x3949AB), label(f));
        // --- counting ---
    } else if (f == "number_count_bg_front.png" || f == "bg_balloon_pop.png" || f == "bg_find_missing.png") {
        // The farther, lighter ridge is painted first and stands 60 or 100 points higher, so it
        // stays visible behind the nearer one. The phases come from the file name's hash, which
        // lets the backgrounds differ in shape.
        hills(c, f == "bg_find_missing.png" ? 420 : 300, 20, shade(colours::grass, 0.1f), float(hash % 7), 800);
        hills(c, f == "bg_find_missing.png" ? 360 : 200, 14, colours::grass, float(hash % 5), 600);
        if (f == "bg_balloon_pop.png")
            for (int i = 0; i < 3; ++i) {
                // Three tents stand at columns 150, 510 and 870, each with a roof in palette entry
                // 0, 5 or 10 and walls in a shade of the same colour.
                const float x = 150 + i * 360;
                c.polygon({{x - 70, up(c, 200)}, {x, up(c, 320)}, {x + 70, up(c, 200)}}, paletteColour(i * 5));
                c.rect(x - 60, up(c, 200), x + 60, up(c, 120), shade(paletteColour(i * 5), 0.4f));
            }
    } else if (e.family == "number_counting_branch_%d.png") {
        // Picture 2 grows from the left edge; any other index grows from the right.
        branch(c, n == 2);
    } else if (e.family == "number_count_flower_%d.png") {
        flower(c, n == 1 ? rgb(0xF06292) : rgb(0xBA68C8));
    } else if (f == "balloon_pop_counting.png") {
        countingBoard(c, rgb(0x8D6E63));
    } else if (f == "touch_number_counting_1.png") {
        countingBoard(c, rgb(0x0288D1));
    } else if (e.family == "count_numbers_letter_%d.png") {
        // The lighter disc shows as a ring 3 wide around the darker one.
        c.circle(w / 2, h / 2, w / 2 - 1, rgb(0xD81B60));
        c.circle(w / 2, h / 2, w / 2 - 4, rgb(0xC2185B));
        c.text(num(n), w / 2, h / 2, w * 0.62f, h * 0.5f, colours::white);
        // --- balloon pop ---
    } else if (f == "balloon_pop_top_banner.png") {
        topBanner(c, rgb(0xE53935), label(f));
    } else if (f == "touch_number_top_banner.png") {
        topBanner(c, rgb(0x0288D1), label(f));
    } else if (e.family == "balloon_capital_%d.png") {
        numberGlyph(c, num(n), colours::white, colours::ink);
    } else if (f == "dummyChar.png") {
        mascotFigure(c, 20, 10, w - 20, h - 4, false);
        // --- bubble number touch ---
    } else if (f == "bg_touch_number.png") {
        sky(c, false);
        hills(c, 260, 20, shade(colours::grass, 0.1f), 0.7f, 900);
        hills(c, 170, 12, colours::grass, 2.0f, 600);
    } else if (e.family == "touch_number_%d.png") {
        numberBubble(c, n);
    } else if (e.family == "touch_letter_bubble_%d.png") {
        bubbleShell(c, n);
        // --- object counting ---
    } else if (f == "bg_counting_objects.png") {
        sky(c, false);
        hills(c, 110, 20, rgb(0xA5D6A7), 1.0f, 800);
    } else if (f == "counting_objects_cloud.png") {
        // The puffs have radii from 36 to 60 and stand 115 apart, so gaps can remain between them;
        // the rect below fills the picture from 62 percent of its height down and joins them into
        // one bank.
        for (int i = 0; 60 + i * 115 - 60 < w; ++i)
            c.circle(60 + i * 115, h * 0.6f, 48 + 12 * std::sin(i * 1.7f), colours::white);
        c.rect(0, h * 0.62f, w, h, colours::white);
    } else if (f == "counting_object_airship_shadow.png" || f == "counting_object_balloon_shadow.png") {
        c.ellipse(w / 2, h / 2, w / 2 - 2, h / 2 - 2, withAlpha(colours::ink, 70));
    } else if (f == "counting_objects_airship.png" || f == "counting_objects_airship_front.png") {
        airship(c, f == "counting_objects_airship_front.png");
    } else if (e.family == "counting_object_airship_fire_%d.png") {
        exhaust(c, n);
    } else if (f == "counting_objects_baloon_back.png" || f == "counting_objects_baloon_front.png") {
        ridingBalloon(c, f == "counting_objects_baloon_front.png");
        // --- min/max fishing ---
    } else if (f == "bg_touch_max_min_1.png") {
        // Sky and water meet exactly at height 450; both calls must use the same value or a strip
        // stays unpainted or is covered.
        c.gradient(0, 0, w, up(c, 450), colours::skyTop, colours::skyBottom);
        c.gradient(0, up(c, 450), w, h, rgb(0x4FC3F7), rgb(0x01579B));
    } else if (e.family == "bg_touch_max_min_%d.png" && n >= 2 && n <= 8) {
        // The index range in the condition matters: pictures 9 and 10 match the same family, and
        // without the upper limit they would get waves here and never reach their own branches
        // below.
        seaFrame(c, n);
    } else if (f == "bg_touch_max_min_9.png") {
        seaBed(c);
    } else if (f == "bg_touch_max_min_10.png") {
        seaFront(c);
    } else if (f == "touch_max_min_boat.png") {
        boat(c);
    } else if (f == "touch_max_min_bubbles.png") {
        // Multiplying by 37 and keeping the last digit scatters the columns without a random
        // source: the sequence 0, 7, 4, 1, 8, 5, 2, 9, 6 has no repeats. Each bubble is 23 rows
        // above the one before.
        for (int i = 0; i < 9; ++i)
            c.ring(w * (0.3f + 0.4f * ((i * 37) % 10) / 10.0f), h - 14 - i * 23, 5 + (i % 4) * 3, 2.5f,
                   withAlpha(colours::white, 200));
    } else if (f == "touch_max_min_fish_rod.png") {
        c.line(12, h - 12, w - 4, 4, 6, rgb(0x5D4037));
        c.circle(40, h - 38, 12, rgb(0x455A64));
    } else if (f == "touch_max_min_fish_hook_rope.png") {
        c.rect(w / 2 - 1.5f, 0, w / 2 + 1.5f, h, rgb(0x37474F));
    } else if (f == "touch_max_min_fish_hook.png") {
        hook(c, w / 2 + 3, 0, h);
    } else if (e.family == "Hook_max_min_h_%d.png") {
        hook(c, w / 2 + 3, 0, 60);
        // The hook takes the top 60 rows and its bend ends near row 55; the pearl is centred in
        // what remains and its radius is limited by the smaller side, so the two do not overlap.
        // The height must be well above 60.
        pearl(c, n, w / 2, 60 + (h - 60) / 2, std::min(w, h - 60) / 2 - 2);
    } else if (f == "touch_max_min_shell_open.png") {
        shell(c);
    } else if (e.family == "max_min_%d.png") {
        pearl(c, n, w / 2, h / 2, std::min(w, h) / 2 - 2);
    } else if (f == "touch_max_min_find_minimum.png" || f == "touch_max_min_find_maximum.png") {
        // The game shows the "find_minimum" sign while it asks for the biggest number and the
        // "find_maximum" sign while it asks for the smallest; each sign carries the words of
        // the task it is shown for, so the child reads what the mascot says.
        const bool shownForBiggest = f == "touch_max_min_find_minimum.png";
        c.roundRect(2, 2, w - 2, h - 2, 14, shownForBiggest ? rgb(0xBF360C) : rgb(0x00695C));
        c.text(label(f), w / 2, h / 2, w * 0.8f, h * 0.5f, colours::white);
    } else if (startsWith(f, "touch_max_min_fish_")) {
        static const Rgba fishColours[5] = {rgb(0), rgb(0xFF7043), rgb(0xFFCA28), rgb(0xAB47BC), rgb(0x26C6DA)};
        static const int frames[5] = {0, 6, 9, 7, 6};
        // The prefix is 19 characters long, so f[19] is the digit of the fish kind. It must be 1
        // to 4, as entry 0 of both tables is a filler. The rod, rope and hook share the prefix and
        // have to be matched earlier: the 'h' of "hook" would give index 56.
        const int kind = f[19] - '0';
        fish(c, fishColours[kind], n, frames[kind]);
        // --- missing-number train ---
    } else if (f == "bg_find_missing_front.png") {
        // Nothing is painted above height 334, so the layers behind stay visible there.
        c.rect(0, up(c, 318), w, h, colours::grass);
        c.rect(0, up(c, 332), w, up(c, 318), rgb(0xA1887F));
        c.rect(0, up(c, 334), w, up(c, 328), rgb(0x757575));
        // The sleepers come after the ballast and the rail and repeat every 40 points, 18 wide.
        for (float x = 10; x < w; x += 40) c.rect(x, up(c, 330), x + 18, up(c, 320), rgb(0x5D4037));
    } else if (f == "find_missing_train_back_fill.png" || f == "find_missing_train_front.png") {
        train(c, f == "find_missing_train_front.png");
    } else if (f == "find_missing_train_wheel_1.png") {
        trainWheel(c, rgb(0xE53935));
    } else if (f == "find_missing_train_wheel_2.png") {
        trainWheel(c, rgb(0x546E7A));
    } else if (f == "find_missing_number_btn.png") {
        // Dashes of 12 with gaps of 12 run along the top and bottom edges, leaving the middle
        // clear. The comma makes both rects one statement, so both belong to the loop although it
        // has no braces.
        for (float x = 10; x < w - 10; x += 24)
            c.rect(x, 4, x + 12, 10, rgb(0xFFFFFF)), c.rect(x, h - 10, x + 12, h - 4, rgb(0xFFFFFF));
        for (float y = 10; y < h - 10; y += 24)
            c.rect(4, y, 10, y + 12, rgb(0xFFFFFF)), c.rect(w - 10, y, w - 4, y + 12, rgb(0xFFFFFF));
    } else if (e.family == "bg_find_missing_number_%d.png") {
        crate(c, n);
        // --- memory cards ---
    } else if (f == "bg_memory_card_1.png") {
        c.gradient(0, 0, w, h, rgb(0x7E57C2), rgb(0xD1C4E9));
        // Multiplying and wrapping spreads the thirty discs over the picture at fixed places: disc
        // 3 is at column 447 and row 789 - 768 = 21. Radii cycle from 10 to 26.
        for (int i = 0; i < 30; ++i)
            c.circle(float((i * 149) % c.width()), float((i * 263) % 768), 10 + (i % 5) * 4,
                     withAlpha(colours::white, 30));
    } else if (f == "bg_memory_card_2.png") {
        // The cards' table on the left; the game's name at the top right, clear of the close
        // button (which the squeezed layer shows from x 1000 of the design on).
        const float x0 = inset(c);
        c.roundRect(x0 + 20, 20, x0 + 800, 760, 30, withAlpha(colours::white, 60));
        // The sign ends at design x 976, which leaves 24 points before the close button's 1000.
        c.roundRect(x0 + 816, 20, x0 + 976, 140, 20, rgb(0x5E35B1));
        c.text(label(f), x0 + 896, 80, 136, 50, colours::white);
    } else if (f == "memory_card_back.png") {
        memoryBack(c);
    } else if (e.family == "memory_card_%d.png") {
        memoryFace(c, n);
        // --- scooter ride ---
    } else if (f == "bg_bike_ride_tilable_mountain.png") {
        mountains(c);
    } else if (f == "bg_bike_ride_2.png") {
        hills(c, 400, 40, rgb(0x9CCC65), 0.0f, 750);
    } else if (f == "bg_bike_ride_tilable_bush.png") {
        bushTile(c);
    } else if (f == "bg_bike_ride_tilable_road_1.png") {
        roadTile(c);
    } else if (f == "bike_ride_poll.png") {
        c.rect(w / 2 - 5, 20, w / 2 + 5, h, rgb(0x607D8B));
        c.circle(w / 2, 18, 16, rgb(0xFFC107));
    } else if (f == "bike_ride_btn_stop.png") {
        roundButton(c, rgb(0x43A047), Icon::Pedal, label(f));
    } else if (f == "bike_ride_btn_jump.png") {
        roundButton(c, rgb(0xFB8C00), Icon::Up, label(f));
    } else if (f == "bike_ride_top_panel.png") {
        c.roundRect(0, 0, w, h, 20, rgb(0x263238, 200));
    } else if (e.family == "bike_ride_bar_nuber_empty_%d.png") {
        barSlot(c, n, false);
    } else if (e.family == "bike_ride_bar_nuber_fill_%d.png") {
        barSlot(c, n, true);
    } else if (e.family == "bike_ride_number_%d.png") {
        rideToken(c, n);
    } else if (f == "bg_car_ride_letters.png") {
        resultsBoard(c);
    } else if (e.family == "letter_finish_fill_%d.png") {
        finishNumber(c, n);
    } else {
        // Reached when no test above matched. A new picture needs its branch before this one, and
        // before any wider family or prefix test that would also accept its name.
        return false;
    }
    return true;
}

}  // namespace gen
