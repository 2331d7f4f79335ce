// Pictures of the world map: sky, ground, houses, trees, hills, animals and the game
// entrances. Pieces stand with their bottom edge on the ground (the map anchors them at
// their bottom centre), are sized to the gaps between their neighbours on the map, and are
// transparent around their shapes because the map tests touches against their pixels.
#include <cmath>

#include "PictureKit.h"
#include "Pictures.h"
#include "Texts.h"

namespace gen {
namespace {

constexpr float kPi = 3.14159265f;

// y measured upwards from the bottom edge, as the map's positions inside a picture are.
float up(const Canvas& c, float y) { return float(c.height()) - y; }

// The remainder keeps the index inside the six greens whatever the hash is: 13 gives index 1, and
// so does 7. The same hash gives the same green on each run, so a picture keeps its colour when
// the art is drawn again.
Rgba greenOf(uint32_t h) {
    static const Rgba greens[6] = {rgb(0x4CAF50), rgb(0x66BB6A), rgb(0x2E7D32),
                                   rgb(0x7CB342), rgb(0x558B2F), rgb(0x43A047)};
    return greens[h % 6];
}

// Twelve rays stand kPi / 6 apart, a full turn in all. The radius is 0.3 of the width and the rays
// end at 1.6 radii, so their tips reach 0.48 of the width from the middle, just short of the side
// edges. The height plays no part in the size, so a picture much flatter than it is wide would cut
// off the upper and lower rays.
void sun(Canvas& c) {
    const float w = float(c.width()), cx = w / 2, cy = float(c.height()) / 2, r = w * 0.3f;
    for (int i = 0; i < 12; ++i) {
        const float a = i * kPi / 6;
        c.line(cx + r * 1.15f * std::cos(a), cy + r * 1.15f * std::sin(a), cx + r * 1.6f * std::cos(a),
               cy + r * 1.6f * std::sin(a), 6, rgb(0xFFB300));
    }
    c.circle(cx, cy, r, rgb(0xFFD54F));
    c.circle(cx - r * 0.3f, cy - r * 0.3f, r * 0.35f, withAlpha(colours::white, 90));
}

void moon(Canvas& c) {
    const float w = float(c.width()), cx = w / 2, cy = float(c.height()) / 2, r = w * 0.38f;
    // The faint halo goes down before the disc, so only the ring from 1 to 1.2 radii shows. At 1.2
    // * 0.38 it reaches 0.456 of the width from the middle and stays inside the side edges.
    c.circle(cx, cy, r * 1.2f, withAlpha(rgb(0xFFF8C4), 40));
    c.circle(cx, cy, r, rgb(0xF5F1D0));
    c.circle(cx - r * 0.3f, cy - r * 0.2f, r * 0.18f, rgb(0xD8D2A8));
    c.circle(cx + r * 0.35f, cy + r * 0.25f, r * 0.24f, rgb(0xD8D2A8));
    c.circle(cx + r * 0.05f, cy + r * 0.5f, r * 0.1f, rgb(0xD8D2A8));
}

void ground(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    // Grass from 240 points above the bottom down to the main road along the bottom edge;
    // the sky above is left clear so the day or night sky shows through.
    const float top = up(c, 240);
    c.rect(0, top + 6, w, h, colours::grass);
    // Seventeen circles stand w / 16 apart with a radius 4 more than half that gap, so neighbours
    // overlap and the bumpy edge has no holes. At 1024 wide they are 64 apart with radius 36: the
    // bumps rise to 266 points up and the dips between them to about 246, above the flat top of
    // the rectangle at 234.
    for (int i = 0; i <= 16; ++i) c.circle(w * i / 16.0f, top + 10, w / 32.0f + 4, colours::grass);
    c.rect(0, up(c, 150), w, up(c, 120), shade(colours::grass, -0.08f));
    c.rect(0, up(c, 78), w, h, colours::road);
    // Drawn after the grass and the road, this strip covers the seam between them, which lies at
    // 78 points up.
    c.rect(0, up(c, 80), w, up(c, 74), rgb(0xEDE7DA));
    // The dashes run from 36 to 42 points up, so they are centred on the 78 point road. Each is 64
    // long and repeats every 128; with a width that is a multiple of 128 the last gap and the
    // first 20 points add up to 64 again, so the pattern carries on if the picture is repeated
    // side by side.
    for (float x = 20; x < w; x += 128) c.rect(x, up(c, 42), x + 64, up(c, 36), colours::white);
    // A fixed seed puts the flowers in the same places on each run. The unsigned multiply and add
    // below simply wrap at 32 bits, which is well defined.
    uint32_t s = 99;
    for (int i = 0; i < 24; ++i) {
        s = s * 1664525u + 1013904223u;
        // The low ten bits give x from 0 to 1023, whatever the canvas width is. The bits from 12
        // upwards give a height of 90 to 209 points, which stays above the road's strip at 80 and
        // below the grass edge at 240.
        const float x = float(s % 1024), y = up(c, 90 + float((s >> 12) % 120));
        c.circle(x, y, 3, paletteColour(int(s % 17)));
    }
}

void lamp(Canvas& c, bool on) {
    const float w = float(c.width()), h = float(c.height()), cx = w / 2;
    // The glow must come first: it is translucent and lies behind the post and lantern. Drawn
    // later it would tint them.
    if (on) c.circle(cx, 24, w * 0.5f, withAlpha(rgb(0xFFE082), 110));
    c.rect(cx - 4, 30, cx + 4, h - 8, rgb(0x455A64));
    c.rect(cx - 12, h - 10, cx + 12, h, rgb(0x37474F));
    c.roundRect(cx - 14, 8, cx + 14, 36, 6, on ? rgb(0xFFEB3B) : rgb(0xB0BEC5));
    c.rect(cx - 16, 4, cx + 16, 10, rgb(0x37474F));
}

void signpost(Canvas& c, int n) {
    const float w = float(c.width()), h = float(c.height());
    // The post starts at half the height, behind the board, which reaches down to 0.62 of it. The
    // board is drawn over the post, so no gap shows where they meet.
    c.rect(w / 2 - 5, h * 0.5f, w / 2 + 5, h, colours::trunk);
    const Rgba face = deepen(paletteColour(n + 30));
    c.roundRect(4, 4, w - 4, h * 0.62f, 10, shade(face, -0.3f));
    c.roundRect(8, 8, w - 8, h * 0.62f - 4, 8, face);
    c.text(std::to_string(n), w / 2, h * 0.24f, w * 0.5f, h * 0.26f, colours::white, rimFor(colours::white, face), 3);
    // The label is looked up by the picture's own file name, rebuilt here from its number, so sign
    // 3 uses the text stored for "game_3.png".
    c.text(label("game_" + std::to_string(n) + ".png"), w / 2, h * 0.5f, w * 0.8f, h * 0.12f, colours::white);
}

// A path from the road up to a building: wide at the bottom, narrow at the top.
void path(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.polygon({{w * 0.32f, 0}, {w * 0.68f, 0}, {w - 2, h}, {2, h}}, rgb(0xD7B98E));
    // The lighter surface is inset more at the bottom than at the top, so the darker borders widen
    // towards the viewer. At 100 wide they are 6 points wide at the top and 13 at the bottom.
    c.polygon({{w * 0.38f, 2}, {w * 0.62f, 2}, {w * 0.85f, h - 2}, {w * 0.15f, h - 2}}, rgb(0xE6CFA8));
}

void fountain(Canvas& c) {
    const float w = float(c.width());
    // The basin low down; the column and the upper bowl, where the jets start at (220, 285),
    // (185, 238) and (260, 238), fill the tap area 100 either side of the middle from 90 to
    // 290 points up.
    const Rgba stone = rgb(0xB0BEC5), dark = rgb(0x78909C);
    // The basin has a fixed half width of 205, so the picture has to be at least 410 wide to hold
    // it. The darker ellipse sits 7 points lower than the stone one and shows beneath it as the
    // basin's thickness.
    c.ellipse(w / 2, up(c, 45), 205, 45, dark);
    c.ellipse(w / 2, up(c, 52), 195, 36, stone);
    c.ellipse(w / 2, up(c, 58), 170, 24, colours::water);
    c.rect(w / 2 - 24, up(c, 235), w / 2 + 24, up(c, 55), stone);
    c.rect(w / 2 - 24, up(c, 235), w / 2 - 10, up(c, 55), withAlpha(colours::white, 60));
    c.ellipse(w / 2, up(c, 250), 100, 26, dark);
    c.ellipse(w / 2, up(c, 255), 92, 18, colours::water);
    c.rect(w / 2 - 10, up(c, 290), w / 2 + 10, up(c, 255), stone);
    // This x is absolute, as the jets' start points are, while the column is centred on w / 2. The
    // two line up when the picture is 440 wide; changing the width means changing this and the jet
    // positions together.
    c.circle(220, up(c, 288), 12, stone);
}

// The dog faces left, and only frame 2 differs from the others: the tail is raised and the tongue
// is out. Its parts are layered from back to front, so the tail's root vanishes under the body and
// the ear lies over the head.
void dog(Canvas& c, int frame) {
    const float w = float(c.width()), h = float(c.height());
    const Rgba fur = rgb(0xC68642), dark = rgb(0x8D5524);
    c.path({{w * 0.82f, h * 0.55f}, {w * 0.95f, frame == 2 ? h * 0.15f : h * 0.35f}}, 5, dark);  // tail
    c.ellipse(w * 0.58f, h * 0.6f, w * 0.3f, h * 0.2f, fur);
    // The legs begin at 0.65 of the height, inside the body's ellipse, so they join it without a
    // gap at each of the four positions.
    for (float x : {0.38f, 0.5f, 0.68f, 0.8f}) c.rect(w * x - 3, h * 0.65f, w * x + 3, h - 1, dark);
    c.circle(w * 0.27f, h * 0.36f, h * 0.22f, fur);
    c.ellipse(w * 0.15f, h * 0.44f, h * 0.13f, h * 0.09f, fur);
    c.ellipse(w * 0.33f, h * 0.22f, h * 0.08f, h * 0.16f, dark);
    c.circle(w * 0.25f, h * 0.32f, 2.5f, colours::ink);
    c.circle(w * 0.06f, h * 0.42f, 3, colours::ink);
    if (frame == 2) c.ellipse(w * 0.12f, h * 0.56f, 4, 6, rgb(0xFF6F91));  // panting
}

void kennel(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.polygon({{2, h * 0.42f}, {w / 2, 2}, {w - 2, h * 0.42f}}, rgb(0xC62828));
    c.rect(8, h * 0.4f, w - 8, h, rgb(0xA1887F));
    // The doorway is a circle with a rectangle of the same half width, 0.17 of the picture's,
    // starting at the circle's middle. Together they make an arch, so both must use the same
    // factor.
    c.circle(w / 2, h * 0.68f, w * 0.17f, rgb(0x3E2723));
    c.rect(w / 2 - w * 0.17f, h * 0.68f, w / 2 + w * 0.17f, h, rgb(0x3E2723));
}

void stall(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.rect(w * 0.1f, h * 0.4f, w * 0.9f, h, rgb(0xFFE0B2));
    // Eight stripes of 0.1125 of the width make up 0.9 of it, so the awning runs from 0.05 to
    // 0.95.
    for (int i = 0; i < 8; ++i)
        c.rect(w * (0.05f + 0.1125f * i), h * 0.18f, w * (0.05f + 0.1125f * (i + 1)), h * 0.36f,
               i % 2 ? colours::white : rgb(0xE53935));
    // One scallop hangs under the middle of each stripe, in that stripe's colour. The radius 0.056
    // is about half of 0.1125, so the scallops just meet. The number of stripes, their width and
    // this radius have to change together.
    for (int i = 0; i < 8; ++i)
        c.circle(w * (0.05f + 0.1125f * (i + 0.5f)), h * 0.36f, w * 0.056f, i % 2 ? colours::white : rgb(0xE53935));
    c.rect(w * 0.1f, h * 0.12f, w * 0.9f, h * 0.2f, rgb(0x6D4C41));
    c.roundRect(w * 0.3f, h * 0.55f, w * 0.7f, h * 0.75f, 8, rgb(0xC62828));
    c.text(label("d_game_3_bg.png"), w / 2, h * 0.65f, w * 0.36f, h * 0.14f, colours::white);
}

void bench(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.rect(6, h * 0.1f, w - 6, h * 0.3f, colours::wood);
    c.rect(4, h * 0.45f, w - 4, h * 0.6f, colours::wood);
    for (float x : {0.12f, 0.88f}) c.rect(w * x - 4, h * 0.1f, w * x + 4, h, rgb(0x5D4037));
}

void hotAirBalloon(Canvas& c) {
    const float w = float(c.width()), h = float(c.height()), cx = w / 2;
    // The basket on the bottom edge, ropes up to the envelope, and a gap between them
    // (89 to 129 points up) where the burner's flame shows.
    c.roundRect(cx - 26, up(c, 40), cx + 26, h, 5, colours::wood);
    c.line(cx - 24, up(c, 40), cx - 44, up(c, 130), 2, colours::ink);
    c.line(cx + 24, up(c, 40), cx + 44, up(c, 130), 2, colours::ink);
    // The tapered lower part is 88 either side of the middle at its top, the same as the ellipse
    // drawn next, so the two red shapes join in one smooth outline. The yellow stripes come after
    // both because they cross that join.
    c.polygon({{cx - 52, up(c, 135)}, {cx + 52, up(c, 135)}, {cx + 88, up(c, 220)}, {cx - 88, up(c, 220)}},
              rgb(0xE53935));
    c.ellipse(cx, up(c, 222), 88, 76, rgb(0xE53935));
    for (int i = -1; i <= 1; i += 2) c.ellipse(cx + i * 40, up(c, 215), 18, 70, rgb(0xFFCA28));
    c.text(label("d_game_5_balloon.png"), cx, up(c, 222), 110, 26, colours::white, rgb(0x8E0000), 4);
}

void flame(Canvas& c, int frame) {
    const float w = float(c.width()), h = float(c.height()), cx = w / 2;
    // The flame grows with the frame while its tip sways by up to 4 points. Frame 1 gives k = 0.78
    // and a tip about 3.9 points right of the middle; frame 3 gives k = 0.94 and a tip about 2.8
    // points left. From frame 4 on k passes 1 and the tip would leave the top of the picture.
    const float k = 0.7f + 0.08f * frame, sway = std::sin(frame * 1.3f) * 4;
    c.polygon({{cx - w * 0.4f, h}, {cx + sway, h * (1 - k)}, {cx + w * 0.4f, h}}, rgb(0xFF7043));
    c.polygon({{cx - w * 0.2f, h}, {cx + sway * 0.5f, h * (1 - k * 0.6f)}, {cx + w * 0.2f, h}}, rgb(0xFFEB3B));
}

void hen(Canvas& c, int frame) {
    const float w = float(c.width()), h = float(c.height());
    const bool pecking = frame == 2;
    c.ellipse(w * 0.55f, h * 0.62f, w * 0.32f, h * 0.26f, colours::white);
    c.polygon({{w * 0.85f, h * 0.55f}, {w * 0.98f, h * 0.3f}, {w * 0.9f, h * 0.65f}}, colours::white);
    c.line(w * 0.5f, h * 0.85f, w * 0.48f, h - 1, 2.5f, rgb(0xFFA000));
    c.line(w * 0.62f, h * 0.85f, w * 0.64f, h - 1, 2.5f, rgb(0xFFA000));
    // Frame 2 moves the head down to the ground and a little forward. The neck, comb, beak and eye
    // are all placed from (hx, hy), so this is the one place that sets the pose. The neck is drawn
    // before the head, which hides its end.
    const float hx = pecking ? w * 0.22f : w * 0.28f, hy = pecking ? h * 0.62f : h * 0.3f;
    c.line(w * 0.4f, h * 0.55f, hx, hy, w * 0.12f, colours::white);
    c.circle(hx, hy, h * 0.14f, colours::white);
    c.polygon({{hx - 4, hy - h * 0.12f}, {hx, hy - h * 0.24f}, {hx + 5, hy - h * 0.12f}}, rgb(0xE53935));
    c.polygon({{hx - h * 0.12f, hy}, {hx - h * 0.26f, hy + 3}, {hx - h * 0.12f, hy + 6}}, rgb(0xFFA000));
    c.circle(hx - 2, hy - 2, 2, colours::ink);
}

void farmYard(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.ellipse(w / 2, h * 0.8f, w / 2 - 2, h * 0.2f, rgb(0xC5A46D));
    // The posts stand every 26 points, so a wider picture gets more of them, not wider ones. The
    // two rails after the loop are drawn over the posts and tie them together.
    for (float x = 8; x < w - 4; x += 26) c.rect(x, h * 0.3f, x + 10, h * 0.75f, rgb(0xEFEBE9));
    c.rect(4, h * 0.38f, w - 4, h * 0.44f, rgb(0xEFEBE9));
    c.rect(4, h * 0.58f, w - 4, h * 0.64f, rgb(0xEFEBE9));
    c.roundRect(w * 0.7f, h * 0.52f, w * 0.9f, h * 0.78f, 10, rgb(0xF9A825));
}

void pier(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.rect(10, h * 0.55f, w - 10, h * 0.68f, colours::wood);
    for (float x : {0.15f, 0.5f, 0.85f}) c.rect(w * x - 5, h * 0.55f, w * x + 5, h, rgb(0x6D4C41));
    c.line(w * 0.6f, h * 0.55f, w * 0.95f, h * 0.08f, 4, rgb(0x5D4037));
    c.line(w * 0.95f, h * 0.08f, w * 0.95f, h * 0.45f, 1.5f, colours::ink);
    c.roundRect(w * 0.08f, h * 0.12f, w * 0.55f, h * 0.38f, 8, rgb(0x01579B));
    // 0.315 is the middle of the board drawn just before, which runs from 0.08 to 0.55 of the
    // width. Moving the board means moving this and the text width of 0.4, which has to stay below
    // the board's 0.47.
    c.text(label("d_game_6_ground.png"), w * 0.315f, h * 0.25f, w * 0.4f, h * 0.16f, colours::white);
    c.rect(w * 0.3f - 3, h * 0.38f, w * 0.3f + 3, h * 0.55f, rgb(0x6D4C41));
}

void pond(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1, rgb(0x81D4FA));
    c.ellipse(w / 2, h / 2 + 3, w / 2 - 10, h / 2 - 10, colours::water);
    for (int i = 0; i < 4; ++i)
        c.ellipse(w * (0.25f + 0.17f * i), h * (0.4f + 0.1f * (i % 2)), 22, 4, withAlpha(colours::white, 110));
}

void duck(Canvas& c, int n) {
    const float w = float(c.width()), h = float(c.height());
    // Duck 1 is yellow and duck 2 white; any other number gets the brown body. The green head is
    // given to duck 3 alone, in its own test below.
    const Rgba body = n == 1 ? rgb(0xFFD54F) : (n == 2 ? colours::white : rgb(0xA1887F));
    c.ellipse(w * 0.55f, h * 0.68f, w * 0.38f, h * 0.26f, body);
    c.circle(w * 0.3f, h * 0.32f, h * 0.2f, n == 3 ? rgb(0x2E7D32) : body);
    c.polygon({{w * 0.14f, h * 0.3f}, {w * 0.02f, h * 0.38f}, {w * 0.15f, h * 0.42f}}, rgb(0xFF8F00));
    c.circle(w * 0.27f, h * 0.27f, 2.5f, colours::ink);
    c.ellipse(w * 0.62f, h * 0.62f, w * 0.18f, h * 0.1f, shade(body, -0.15f));
}

void train(Canvas& c, bool night) {
    const float w = float(c.width());
    // By day this returns the colour unchanged, so one set of drawing calls serves both pictures
    // and their shapes cannot drift apart. The window and the headlamp do not go through it: they
    // choose their own night colours, so they look lit while the rest is darkened.
    auto dark = [night](Rgba col) { return night ? shade(col, -0.45f) : col; };
    // The locomotive's chimney tops out at (110, 330) from the bottom-left corner, where
    // the smoke comes out. A chassis under the whole train joins the engine, the wagon and
    // the wheels into one solid shape, so a tap anywhere on the train a child sees finds it.
    c.rect(24, up(c, 150), w - 8, up(c, 76), dark(rgb(0x263238)));
    c.rect(95, up(c, 330), 125, up(c, 250), dark(rgb(0x37474F)));
    c.rect(90, up(c, 336), 130, up(c, 322), dark(rgb(0x263238)));
    c.roundRect(40, up(c, 270), 230, up(c, 120), 30, dark(rgb(0xD32F2F)));
    c.rect(170, up(c, 320), 250, up(c, 120), dark(rgb(0x1565C0)));
    c.rect(160, up(c, 330), 260, up(c, 315), dark(rgb(0x0D47A1)));
    c.rect(185, up(c, 300), 235, up(c, 250), night ? rgb(0xFFD54F) : rgb(0xBBDEFB));
    c.polygon({{40, up(c, 160)}, {10, up(c, 80)}, {40, up(c, 80)}}, dark(rgb(0x616161)));
    c.circle(44, up(c, 230), 12, night ? rgb(0xFFF176) : rgb(0xFFF9C4));
    if (night) c.circle(30, up(c, 230), 30, withAlpha(rgb(0xFFF59D), 90));
    // The engine has fixed positions; only the wagon, from 258 to the right edge, stretches with
    // the picture. The chimney therefore stays at the point the smoke rises from if the width is
    // changed.
    c.rect(258, up(c, 250), w - 8, up(c, 120), dark(rgb(0x43A047)));
    c.rect(270, up(c, 235), w - 20, up(c, 150), dark(rgb(0x66BB6A)));
    // The sign is centred on the panel from 270 to w - 20, and w - 310 leaves 10 points either
    // side. At 600 wide that is a middle of 425 and a text width of 290. The picture must be wider
    // than 310 for any text width to remain. The file name is the key of the text, so its spelling
    // has to match the one used there.
    c.text(label(night ? "d_game_8_trian_night.png" : "d_game_8_trian_day.png"), (270 + w - 20) / 2, up(c, 192),
           w - 310, 50, colours::white, dark(rgb(0x1B5E20)), 4);
    // The last wheel is measured from the right edge so that it follows the wagon's end. The list
    // needs float values throughout: an int among them would leave the loop without a single
    // element type, and it would not compile.
    for (float x : {75.0f, 150.0f, 215.0f, 290.0f, w - 40}) {
        c.circle(x, up(c, 95), 28, dark(colours::ink));
        c.circle(x, up(c, 95), 12, dark(rgb(0xBDBDBD)));
    }
}

void rails(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    // Sleepers first, then both rails across them. The loop runs to the width, so the last sleeper
    // may be cut by the right edge.
    for (float x = 6; x < w; x += 28) c.rect(x, h * 0.35f, x + 12, h - 4, rgb(0x795548));
    c.rect(0, h * 0.4f, w, h * 0.52f, rgb(0x9E9E9E));
    c.rect(0, h * 0.72f, w, h * 0.84f, rgb(0x9E9E9E));
}

void swingBack(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.rect(10, 4, w - 10, 16, rgb(0x6D4C41));
    // These legs lean inwards on their way down while those in swingFront lean outwards, so the
    // two pictures together read as the far and near legs of one frame.
    c.line(30, 10, 70, h - 2, 10, rgb(0x8D6E63));
    c.line(w - 30, 10, w - 70, h - 2, 10, rgb(0x8D6E63));
}

void swingFront(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.line(26, 4, 6, h - 2, 12, rgb(0xA1887F));
    c.line(w - 26, 4, w - 6, h - 2, 12, rgb(0xA1887F));
    c.circle(26, 6, 8, rgb(0x6D4C41));
    c.circle(w - 26, 6, 8, rgb(0x6D4C41));
}

void swingSeat(Canvas& c) {
    // A chair swing: ropes from the top, a seat with a back rest on the lower half, which is
    // where touches find it.
    const float w = float(c.width()), h = float(c.height());
    // The ropes end at h - 16, behind the seat, which starts at h - 22. The back rest also runs to
    // h - 18, under the seat's upper edge, so the lower half is one solid shape without holes for
    // a touch to fall through.
    c.line(8, 0, 8, h - 16, 4, colours::ink);
    c.line(w - 8, 0, w - 8, h - 16, 4, colours::ink);
    c.roundRect(4, h * 0.5f, w - 4, h - 18, 8, rgb(0xFFB300));
    c.roundRect(2, h - 22, w - 2, h - 2, 6, rgb(0xE53935));
}

void phone(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    // A giant telephone on a stand; its screen (a separate picture) sits on it from 16
    // points above its bottom edge.
    c.rect(w / 2 - 10, h * 0.8f, w / 2 + 10, h, rgb(0x546E7A));
    c.roundRect(6, 4, w - 6, h * 0.86f, 26, rgb(0x263238));
    c.roundRect(12, 10, w - 12, h * 0.86f - 6, 22, rgb(0x37474F));
    c.circle(w / 2, 26, 6, rgb(0x90A4AE));
    c.roundRect(w * 0.25f, h * 0.86f - 26, w * 0.75f, h * 0.86f - 14, 6, rgb(0x90A4AE));
    c.text(label("d_game_9_bg.png"), w / 2, 48, w * 0.6f, 18, colours::white);
}

// One number picks the screen: negative is off, 0 is switched on with its label, and a positive
// number shows the cards with that number over them. The first two cases return early, so only the
// third reaches the card loop.
void phoneScreen(Canvas& c, int state) {
    const float w = float(c.width()), h = float(c.height());
    if (state < 0) {  // off
        c.roundRect(2, 2, w - 2, h - 2, 10, rgb(0x102027));
        c.line(w * 0.2f, h * 0.15f, w * 0.45f, h * 0.05f, 4, withAlpha(colours::white, 40));
        return;
    }
    c.roundRect(2, 2, w - 2, h - 2, 10, rgb(0x81D4FA));
    if (state == 0) {
        c.text(label("d_game_9_mobile_on.png"), w / 2, h / 2, w * 0.7f, h * 0.2f, rgb(0x0D3C78));
        return;
    }
    // Three pairs of small cards; the screen's number names which.
    for (int i = 0; i < 4; ++i) {
        // The remainder gives the column and the whole division the row, so i / 2 must stay an
        // integer division. Card 3 starts at 0.54 of the width and 0.52 of the height and ends at
        // 0.88 of both.
        const float x = w * (0.12f + 0.42f * (i % 2)), y = h * (0.1f + 0.42f * (i / 2));
        // The highlighted card moves with the screen's number: screen 5 lights card 1, at the top
        // right, and screen 8 lights card 0.
        c.roundRect(x, y, x + w * 0.34f, y + h * 0.36f, 5, i == state % 4 ? rgb(0xFFCA28) : colours::white);
    }
    c.text(std::to_string(state), w / 2, h / 2, w * 0.4f, h * 0.3f, deepen(rgb(0xD81B60)), colours::white, 4);
}

// The scooter the child taps to ride: a solid shape (the map tests touches against its
// pixels), so every point of it that shows also answers a finger: wheels joined by a deep
// deck, a broad front fork up to the handlebar, and a shield filling the corner between them.
void scooterToy(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    const Rgba body = rgb(0x26A69A), dark = rgb(0x00796B);
    // The lighter shield goes down first; the deck, fork, handlebar and wheels then cover its
    // edges. It fills the space between deck and fork, which would otherwise be transparent and
    // let a tap through.
    c.polygon({{w * 0.14f, h - 40},
               {w * 0.62f, h - 40},
               {w * 0.7f, 20},
               {w * 0.86f, 20},
               {w * 0.9f, h - 30},
               {w * 0.86f, h - 16},
               {w * 0.14f, h - 16}},
              shade(body, 0.35f));
    c.roundRect(w * 0.12f, h - 40, w * 0.9f, h - 18, 8, body);
    c.polygon({{w * 0.72f, h - 36}, {w * 0.64f, 16}, {w * 0.8f, 16}, {w * 0.88f, h - 36}}, dark);
    c.roundRect(w * 0.52f, 6, w * 0.92f, 22, 8, colours::ink);
    // With radius 18 and the middle at h - 19, the wheels stop one point above the bottom edge, so
    // they look as if they stand on the ground without being cut.
    for (float x : {w * 0.2f, w * 0.8f}) {
        c.circle(x, h - 19, 18, colours::ink);
        c.circle(x, h - 19, 8, rgb(0xBDBDBD));
    }
}

void garage(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.rect(10, h * 0.3f, w - 10, h, rgb(0xFFCC80));
    c.polygon({{0, h * 0.32f}, {w / 2, 4}, {w, h * 0.32f}}, rgb(0x5D4037));
    c.rect(w * 0.25f, h * 0.5f, w * 0.75f, h, rgb(0x8D6E63));
    // The four slats are 0.02 of the height thick and 0.11 apart, from 0.55 down to 0.90, which
    // keeps them within the door that starts at 0.5.
    for (int i = 0; i < 4; ++i)
        c.rect(w * 0.25f, h * (0.55f + 0.11f * i), w * 0.75f, h * (0.57f + 0.11f * i), rgb(0x6D4C41));
    c.roundRect(w * 0.2f, h * 0.33f, w * 0.8f, h * 0.46f, 8, rgb(0x00695C));
    c.text(label("d_game_10_bg.png"), w / 2, h * 0.395f, w * 0.5f, h * 0.09f, colours::white);
}

void numberBoard(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    // The two digit pictures are placed at the middle of this one.
    c.rect(w / 2 - 5, h * 0.5f, w / 2 + 5, h, colours::trunk);
    // The board is a fixed 84 points tall around the middle instead of a share of the height,
    // because the digits laid on it do not grow with this picture. It covers the top of the post,
    // which starts at the middle.
    c.roundRect(8, h / 2 - 42, w - 8, h / 2 + 42, 10, rgb(0x6D4C41));
    c.roundRect(14, h / 2 - 36, w - 14, h / 2 + 36, 8, rgb(0xFFF3E0));
}

HouseLook houseLook(const std::string& f, bool night) {
    HouseLook look;
    look.night = night;
    // Only the part of the name before "_day" or "_night" is hashed, so a house has the same wall
    // and roof by day and by night: "x_day.png" and "x_night.png" both hash "x". With neither word
    // in the name, find gives npos and substr keeps the whole name. Callers whose file names also
    // carry a door state pass the bare house name, or the colours would change as the door opens.
    const uint32_t h = nameHash(f.substr(0, f.find("_day") != std::string::npos ? f.find("_day") : f.find("_night")));
    look.wall = paletteColour(int(h % 23));
    look.wall = shade(look.wall, 0.55f);
    // The roof takes the entry seven after the wall's, so both follow from one hash and still
    // differ in hue.
    look.roof = shade(paletteColour(int(h % 23) + 7), -0.15f);
    return look;
}

TreeStyle worldTreeStyle(int n) {
    // The exceptions must be tested before the remainder rule, which would give 10 a round tree,
    // 20 a bush and 21 a pine. The other numbers cycle through three styles: 12 is a pine, 13
    // round and 14 a bush.
    if (n == 10 || n >= 91) return TreeStyle::Poplar;
    if (n == 21) return TreeStyle::Great;
    if (n == 20) return TreeStyle::Round;
    switch (n % 3) {
        case 0:
            return TreeStyle::Pine;
        case 1:
            return TreeStyle::Round;
        default:
            return TreeStyle::Bush;
    }
}

}  // namespace

// Picks the drawing routine by file name, or by family with the entry's index for numbered
// pictures. The first test that matches wins, so a special case has to stand before any wider test
// that would also take it. A name that matches nothing returns false with the canvas untouched, as
// in drawTracingPicture, so the caller can tell that the picture was not drawn here.
bool drawWorldPicture(const assets::Entry& e, Canvas& c) {
    const std::string& f = e.file;
    const float w = float(c.width()), h = float(c.height());
    const int n = e.index;
    // The hash covers the full file name, so the clouds, trees and hills seeded with it vary from
    // picture to picture, yet come out the same on each run. Renaming a file changes how it looks.
    const uint32_t hash = nameHash(f);
    if (f == "bg_day.png" || f == "bg_night.png") {
        sky(c, f == "bg_night.png");
        if (f == "bg_day.png") c.ellipse(w / 2, h * 0.72f, w * 0.7f, h * 0.08f, withAlpha(colours::white, 60));
    } else if (f == "world_sun.png") {
        sun(c);
    } else if (f == "world_moon.png") {
        moon(c);
    } else if (f == "ground_bg.png") {
        ground(c);
    } else if (e.family == "cloud_%d.png") {
        cloud(c, hash);
    } else if (startsWith(f, "up_tree_")) {
        const TreeStyle style =
            f == "up_tree_2.png" ? TreeStyle::Bush : (f == "up_tree_16.png" ? TreeStyle::Pine : TreeStyle::Round);
        tree(c, style, shade(greenOf(hash), -0.2f), hash);
    } else if (f == "light_off.png" || f == "up_light_off.png" || f == "up_light_on.png") {
        // Both "off" names share one drawing; only "up_light_on.png" gets the glow and the yellow
        // lantern.
        lamp(c, f == "up_light_on.png");
    } else if (e.family == "game_%d.png") {
        signpost(c, n);
    } else if (startsWith(f, "d_house_1_day_") || startsWith(f, "d_house_1_night_")) {
        // House 1: picture 1 has the door shut, picture 2 open.
        HouseLook look = houseLook("d_house_1", f.find("night") != std::string::npos);
        look.doorOpen = n == 2;
        house(c, look);
    } else if (startsWith(f, "d_house_2_1_") || startsWith(f, "d_house_2_2_")) {
        // House 2 numbers them the other way round: 1 open, 2 shut.
        HouseLook look = houseLook("d_house_2", f.find("night") != std::string::npos);
        // Position 10 is the digit after "d_house_2_". The prefix test above has matched twelve
        // characters, so the index is within the name.
        look.doorOpen = f[10] == '1';
        house(c, look);
    } else if (startsWith(f, "d_game_1_house_") || startsWith(f, "d_game_2_house_") ||
               startsWith(f, "d_game_4_house_")) {
        HouseLook look = houseLook(f, f.find("night") != std::string::npos);
        look.doorOpen = true;
        // The text is looked up by the full file name, day or night included, although the colours
        // come from the shortened one. Each of these files therefore needs its own text entry.
        look.sign = label(f);
        house(c, look);
    } else if (f == "d_house_6_day.png" || f == "d_house_6_night.png") {
        HouseLook look = houseLook("d_house_6", f == "d_house_6_night.png");
        house(c, look);
    } else if (f == "d_house_4.png" || f == "d_house_3.png" || f == "d_game_5_house_bg.png") {
        HouseLook look = houseLook(f, false);
        // The commas keep all three assignments under the one if. Split into separate statements
        // without braces, the roof and the sign would be set for the other two houses as well. The
        // fixed red and brown replace the hashed colours houseLook chose.
        if (f == "d_house_3.png") look.wall = rgb(0xC62828), look.roof = rgb(0x5D4037), look.sign = label(f);
        if (f == "d_game_5_house_bg.png") look.sign = label(f), look.doorOpen = true;
        house(c, look);
    } else if (f == "d_house_1_road.png" || f == "d_house_2_road.png" || f == "d_game_2_road.png" ||
               f == "d_game_4_road.png" || f == "d_house_4_road.png" || f == "d_game_9_road.png") {
        path(c);
    } else if (f == "d_house_6_road.png") {
        c.ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1, rgb(0xD7B98E));
    } else if (f == "d_game_8_trian_road.png") {
        rails(c);
    } else if (f == "d_house_1_number.png") {
        numberBoard(c);
    } else if (f == "d_house_1_num.png") {
        // This is the same dark colour that the lit digits below use as their background, so a
        // digit laid on it blends in. Change both together.
        c.roundRect(2, 2, w - 2, h - 2, 8, rgb(0x263238));
    } else if (e.family == "d_house_1_num_%d.png") {
        // A lit digit of the house's number board, on the board's dark face.
        c.roundRect(0, 0, w, h, 6, rgb(0x263238));
        c.text(std::to_string(n), w / 2, h / 2, w * 0.7f, h * 0.8f, rgb(0x76FF03));
    } else if (f == "d_fountain_bg.png") {
        fountain(c);
    } else if (e.family == "d_dog_%d.png") {
        dog(c, n);
    } else if (f == "d_dog_food.png") {
        c.ellipse(w / 2, h * 0.6f, w / 2 - 1, h * 0.38f, rgb(0x1E88E5));
        c.ellipse(w / 2, h * 0.35f, w * 0.4f, h * 0.15f, rgb(0x8D6E63));
    } else if (f == "d_dog_house.png") {
        kennel(c);
    } else if (f == "d_game_3_bg.png") {
        stall(c);
    } else if (f == "d_banch.png") {
        bench(c);
    } else if (f == "d_game_4_ground.png") {
        c.ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1, shade(colours::grass, 0.15f));
    } else if (f == "d_game_5_balloon.png") {
        hotAirBalloon(c);
    } else if (f == "d_game_5_house_rope.png") {
        c.line(55, up(c, 0) - 2, 100, up(c, 262), 3, rgb(0x6D4C41));
    } else if (e.family == "d_game_5_fire_1_%d.png") {
        flame(c, n);
    } else if (startsWith(f, "d_house_3_hen_")) {
        hen(c, n);
    } else if (f == "d_house_3_bg.png") {
        farmYard(c);
    } else if (f == "d_game_6_ground.png") {
        pier(c);
    } else if (f == "d_game_6_water.png") {
        pond(c);
    } else if (e.family == "d_game_6_duck_%d.png") {
        duck(c, n);
    } else if (f == "d_game_8_trian_day.png" || f == "d_game_8_trian_night.png") {
        train(c, f == "d_game_8_trian_night.png");
    } else if (f == "d_house_5_back.png") {
        swingBack(c);
    } else if (f == "d_house_5_front.png") {
        swingFront(c);
    } else if (f == "d_house_5_center.png") {
        swingSeat(c);
    } else if (f == "d_game_9_bg.png") {
        phone(c);
    } else if (f == "d_game_9_mobile_off.png") {
        phoneScreen(c, -1);
    } else if (f == "d_game_9_mobile_on.png") {
        phoneScreen(c, 0);
    } else if (e.family == "d_game_9_mobile_on_%d.png") {
        phoneScreen(c, n);
    } else if (f == "d_game_10_scooter.png") {
        scooterToy(c);
    } else if (f == "d_game_10_bg.png") {
        garage(c);
    } else if (e.family == "d_tree_%d.png") {
        // The number decides the kind of tree, while the name's hash decides its green and seeds
        // the drawing, so two trees of one style still differ.
        tree(c, worldTreeStyle(n), greenOf(hash), hash);
    } else if (f == "d_tree_55.png" || e.family == "d_tree_55_%d.png") {
        tree(c, TreeStyle::Blossom, greenOf(hash), hash);
    } else if (e.family == "small_hill_%d.png") {
        hill(c, shade(greenOf(hash), 0.15f), hash);
    } else if (e.family == "hill_%d_day.png") {
        hill(c, shade(greenOf(hash), 0.3f), hash);
    } else {
        return false;
    }
    return true;
}

}  // namespace gen
