// The turned-picture fill of the software frames: on a table of placements its plain,
// 128-bit and 256-bit paths give the same bytes; nearest sampling gives exactly the pixels
// the compositing library gives for the same map, bilinear sampling within a few levels of
// it; a picture in a transparent frame gives the same bytes as one whose edge taps are
// checked; the tint and opacity arithmetic; and what draws nothing.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "render/AffineFill.h"

using namespace eng::affine;

namespace {

constexpr int kFrameW = 160, kFrameH = 120;
constexpr int kTexW = 37, kTexH = 23;

uint32_t premultiplied(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    auto m = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (m(r) << 16) | (m(g) << 8) | m(b);
}

/// Every texel its own colour but for a flat block at the top left; opaque on the left half,
/// alpha falling to the right, a clear column and a clear corner so transparent stretches
/// occur inside the picture.
std::vector<uint32_t> texels() {
    std::vector<uint32_t> px(size_t(kTexW) * kTexH);
    for (int y = 0; y < kTexH; ++y)
        for (int x = 0; x < kTexW; ++x) {
            uint32_t a = x < kTexW / 2 ? 255u : uint32_t(255 - (x - kTexW / 2) * 12);
            if (x == 25 || (x > 30 && y > 17)) a = 0;
            px[size_t(y) * kTexW + x] =
                premultiplied(a, uint32_t(x * 6), uint32_t(y * 11), uint32_t(250 - x * 3 - y * 2));
            if (x < 12 && y < 9) px[size_t(y) * kTexW + x] = premultiplied(255, 30, 160, 90);
        }
    return px;
}

/// An opaque backdrop in two-colour stripes, so blending shows.
std::vector<uint32_t> backdrop() {
    std::vector<uint32_t> px(size_t(kFrameW) * kFrameH);
    for (int i = 0; i < kFrameW * kFrameH; ++i) px[size_t(i)] = (i % kFrameW) / 3 % 2 ? 0xff2850c8u : 0xffc8a028u;
    return px;
}

struct Placement {
    const char* name;
    double degrees, sx, sy;  // turn, then scale (negative: mirrored)
    double cx, cy;           // where the picture's centre lands, in frame pixels
};

/// Texel-to-pixel map of a placement, inverted as the fill takes it, with the box it covers.
struct Placed {
    InverseMap inverse;
    double m[6];  // forward: px = m0 u + m2 v + m4, py = m1 u + m3 v + m5
    Box box;
};

Placed place(const Placement& p) {
    double r = p.degrees * M_PI / 180.0, c = std::cos(r), s = std::sin(r);
    double a = c * p.sx, b = s * p.sx, cc = -s * p.sy, d = c * p.sy;
    double tx = p.cx - (a * kTexW + cc * kTexH) / 2, ty = p.cy - (b * kTexW + d * kTexH) / 2;
    Placed out{};
    double det = a * d - b * cc;
    out.inverse = {d / det, -b / det, -cc / det, a / det, (cc * ty - d * tx) / det, (b * tx - a * ty) / det};
    double m[6] = {a, b, cc, d, tx, ty};
    std::copy(m, m + 6, out.m);
    double xs[4] = {tx, tx + a * kTexW, tx + cc * kTexH, tx + a * kTexW + cc * kTexH};
    double ys[4] = {ty, ty + b * kTexW, ty + d * kTexH, ty + b * kTexW + d * kTexH};
    out.box = {int(std::floor(*std::min_element(xs, xs + 4))) - 1, int(std::floor(*std::min_element(ys, ys + 4))) - 1,
               int(std::ceil(*std::max_element(xs, xs + 4))) + 1, int(std::ceil(*std::max_element(ys, ys + 4))) + 1};
    out.box.left = std::max(out.box.left, 0), out.box.top = std::max(out.box.top, 0);
    out.box.right = std::min(out.box.right, kFrameW), out.box.bottom = std::min(out.box.bottom, kFrameH);
    return out;
}

const Placement kPlacements[] = {
    {"turned 17 degrees", 17, 1, 1, 80, 60},
    {"quarter turn", 90, 1, 1, 80, 60},
    {"half turn", 180, 1, 1, 80.5, 60.25},
    {"turned back 33 degrees, shrunk", -33, 0.45, 0.6, 70, 50},
    {"turned 61 degrees, grown", 61, 2.5, 1.8, 82, 58},
    {"mirrored and turned", 24, -1.3, 1, 60, 64},
    {"flipped and turned", 200, 1, -0.8, 90, 55},
    {"skewed", 5, 1.7, 0.3, 80, 60},
    {"partly off the left and top", 40, 2, 2, 6, 4},
    {"partly off the right and bottom", 130, 1.5, 1.5, 158, 117},
    {"tiny", 45, 0.08, 0.08, 40, 40},
    {"one degree", 1, 1, 1, 80, 60},
};

struct FillRun {
    Sampling sampling;
    Blend blend;
    Paint paint;
};

std::vector<uint32_t> filled(const std::vector<uint32_t>& tex, const Placed& p, const FillRun& run, Vectors vectors,
                             bool framed, uint64_t* visited = nullptr) {
    std::vector<uint32_t> frame = backdrop();
    std::vector<uint32_t> withFrame;
    Source src{tex.data(), kTexW, kTexH, kTexW};
    if (framed) {
        withFrame.assign(size_t(kTexW + 2) * (kTexH + 2), 0u);
        for (int y = 0; y < kTexH; ++y)
            std::copy(tex.begin() + y * kTexW, tex.begin() + (y + 1) * kTexW,
                      withFrame.begin() + (y + 1) * (kTexW + 2) + 1);
        src = Source{withFrame.data() + (kTexW + 2) + 1, kTexW, kTexH, kTexW + 2, true};
    }
    Scratch scratch;
    uint64_t n = fill(src, Target{frame.data(), kFrameW, kFrameH, kFrameW}, p.inverse, p.box, run.sampling, run.blend,
                      run.paint, scratch, vectors);
    if (visited) *visited = n;
    return frame;
}

/// The same map drawn by the compositing library: over, no repeat.
std::vector<uint32_t> composited(std::vector<uint32_t> tex, const Placed& p, pixman_filter_t filter) {
    std::vector<uint32_t> frame = backdrop();
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTexW, kTexH, tex.data(), kTexW * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameW, kFrameH, frame.data(), kFrameW * 4);
    pixman_f_transform f{};
    f.m[0][0] = p.inverse.a, f.m[0][1] = p.inverse.c, f.m[0][2] = p.inverse.tx;
    f.m[1][0] = p.inverse.b, f.m[1][1] = p.inverse.d, f.m[1][2] = p.inverse.ty;
    f.m[2][2] = 1.0;
    pixman_transform_t t;
    EXPECT_TRUE(pixman_transform_from_pixman_f_transform(&t, &f));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, filter, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, p.box.left, p.box.top, 0, 0, p.box.left, p.box.top,
                             p.box.right - p.box.left, p.box.bottom - p.box.top);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    return frame;
}

int channelDiff(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int s = 0; s < 32; s += 8) worst = std::max(worst, std::abs(int((a >> s) & 255u) - int((b >> s) & 255u)));
    return worst;
}

const FillRun kRuns[] = {
    {Sampling::Nearest, Blend::Over, {}},
    {Sampling::Bilinear, Blend::Over, {}},
    {Sampling::Nearest, Blend::Over, {200, 90, 255, 170}},
    {Sampling::Bilinear, Blend::Over, {255, 255, 255, 99}},
    {Sampling::Bilinear, Blend::Add, {255, 128, 40, 255}},
    {Sampling::Nearest, Blend::Add, {}},
};

}  // namespace

TEST(AffineFillTest, EveryPathGivesTheSameBytes) {
    std::vector<uint32_t> tex = texels();
    for (const Placement& pl : kPlacements) {
        Placed p = place(pl);
        for (const FillRun& run : kRuns) {
            SCOPED_TRACE(std::string(pl.name) + (run.sampling == Sampling::Bilinear ? ", bilinear" : ", nearest") +
                         (run.blend == Blend::Add ? ", added" : ", over") + (run.paint.plain() ? "" : ", painted"));
            std::vector<uint32_t> plain = filled(tex, p, run, Vectors::None, false);
            EXPECT_EQ(plain, filled(tex, p, run, Vectors::Sse2, false));
            EXPECT_EQ(plain, filled(tex, p, run, Vectors::Widest, false));
            if (run.sampling == Sampling::Bilinear) {
                // A frame of clear texels around the picture: every tap is read from memory
                // instead of checked, and the bytes stay the same.
                EXPECT_EQ(plain, filled(tex, p, run, Vectors::None, true));
                EXPECT_EQ(plain, filled(tex, p, run, Vectors::Widest, true));
            }
            EXPECT_NE(plain, backdrop()) << "nothing was drawn";
        }
    }
}

TEST(AffineFillTest, NearestSamplingTakesTheCompositingLibrarysTexels) {
    std::vector<uint32_t> tex = texels();
    for (const Placement& pl : kPlacements) {
        SCOPED_TRACE(pl.name);
        Placed p = place(pl);
        uint64_t visited = 0;
        std::vector<uint32_t> ours =
            filled(tex, p, {Sampling::Nearest, Blend::Over, {}}, Vectors::Widest, false, &visited);
        std::vector<uint32_t> theirs = composited(tex, p, PIXMAN_FILTER_NEAREST);
        int differing = 0;
        for (size_t i = 0; i < ours.size(); ++i) differing += ours[i] != theirs[i];
        EXPECT_EQ(differing, 0);
        // Only the pixels the picture covers are visited: about its area, not its box.
        double area = std::fabs(p.m[0] * p.m[3] - p.m[1] * p.m[2]) * kTexW * kTexH;
        if (pl.cx > 20 && pl.cx < kFrameW - 20 && area > 50) {
            EXPECT_NEAR(double(visited), area, area * 0.05 + 4.0);
        }
    }
}

TEST(AffineFillTest, BilinearSamplingIsWithinAFewLevelsOfTheCompositingLibrarys) {
    std::vector<uint32_t> tex = texels();
    for (const Placement& pl : kPlacements) {
        SCOPED_TRACE(pl.name);
        Placed p = place(pl);
        std::vector<uint32_t> ours = filled(tex, p, {Sampling::Bilinear, Blend::Over, {}}, Vectors::Widest, false);
        std::vector<uint32_t> theirs = composited(tex, p, PIXMAN_FILTER_BILINEAR);
        int worst = 0;
        for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, channelDiff(ours[i], theirs[i]));
        EXPECT_LE(worst, 4);
    }
}

TEST(AffineFillTest, TintAndOpacityMultiplyThePictureBeforeItCoversTheFrame) {
    // One opaque-ish texel scaled up over a plain frame: every covered pixel is the same sum.
    std::vector<uint32_t> one{premultiplied(200, 100, 60, 250)};
    std::vector<uint32_t> frame(16 * 16, 0xff0a141eu);     // r 10, g 20, b 30
    InverseMap inv{1.0 / 8, 0, 0, 1.0 / 8, -0.25, -0.25};  // the texel covers pixels 2..9
    Scratch scratch;
    Paint paint{128, 255, 0, 128};
    uint64_t n = fill(Source{one.data(), 1, 1, 1}, Target{frame.data(), 16, 16, 16}, inv, Box{0, 0, 16, 16},
                      Sampling::Nearest, Blend::Over, paint, scratch);
    EXPECT_EQ(n, 64u);
    // Expected from straight colours: the source at alpha 200/255 * 128/255, its colour
    // times the tint; the frame keeps the rest.
    double a = 200.0 / 255 * 128 / 255;
    auto expect = [&](double src, double tint, double dst) { return src * tint / 255 * a + dst * (1 - a); };
    uint32_t px = frame[size_t(5) * 16 + 5];
    EXPECT_NEAR(double((px >> 16) & 255u), expect(100, 128, 10), 1.5);
    EXPECT_NEAR(double((px >> 8) & 255u), expect(60, 255, 20), 1.5);
    EXPECT_NEAR(double(px & 255u), expect(250, 0, 30), 1.5);
    EXPECT_EQ(px >> 24, 255u);
    EXPECT_EQ(frame[0], 0xff0a141eu);  // outside the texel's pixels: untouched
    EXPECT_EQ(frame[size_t(10) * 16 + 10], 0xff0a141eu);

    // Added: the picture (premultiplied r 78, g 47, b 196, a 200) adds to the frame, each
    // channel stopping at 255.
    std::vector<uint32_t> lit(4, 0xff102080u);
    fill(Source{one.data(), 1, 1, 1}, Target{lit.data(), 2, 2, 2}, InverseMap{0.5, 0, 0, 0.5, 0, 0}, Box{0, 0, 2, 2},
         Sampling::Nearest, Blend::Add, Paint{}, scratch);
    EXPECT_EQ(lit[0], 0xff5e4fffu);
    EXPECT_EQ(lit[3], 0xff5e4fffu);
}

TEST(AffineFillTest, NothingIsDrawnOutsideTheFrameOrWithoutAPicture) {
    std::vector<uint32_t> tex = texels();
    Placed p = place(kPlacements[0]);
    Scratch scratch;
    std::vector<uint32_t> frame = backdrop();
    Target target{frame.data(), kFrameW, kFrameH, kFrameW};
    Source src{tex.data(), kTexW, kTexH, kTexW};
    FillRun run{Sampling::Bilinear, Blend::Over, {}};
    EXPECT_EQ(
        fill(src, target, p.inverse, Box{kFrameW, 0, kFrameW + 50, 50}, run.sampling, run.blend, run.paint, scratch),
        0u);
    EXPECT_EQ(fill(src, target, p.inverse, p.box, run.sampling, run.blend, Paint{255, 255, 255, 0}, scratch), 0u);
    EXPECT_EQ(fill(Source{}, target, p.inverse, p.box, run.sampling, run.blend, run.paint, scratch), 0u);
    InverseMap far = p.inverse;
    far.tx = 1e9;  // far off the picture: nothing to draw
    EXPECT_EQ(fill(src, target, far, p.box, run.sampling, run.blend, run.paint, scratch), 0u);
    far.tx = 2e9;  // beyond what 16.16 positions hold in 64-bit sums
    EXPECT_EQ(fill(src, target, far, p.box, run.sampling, run.blend, run.paint, scratch), 0u);
    far = p.inverse;
    far.a = 40000;  // a step beyond 16.16
    EXPECT_EQ(fill(src, target, far, p.box, run.sampling, run.blend, run.paint, scratch), 0u);
    EXPECT_EQ(frame, backdrop());
}

TEST(AffineFillTest, SmallTurnedPicturesFarFromTheOriginAreDrawnOnEveryPath) {
    // A 256 x 256 picture at scale 0.03, turned 30 degrees (about 7.7 pixels a side): far
    // from the frame's origin its inverse map's translation is tens of thousands of texels,
    // while its steps are small. At the corners of a 1024 x 768 frame and half over its
    // edges, every path draws it, and all give the same bytes.
    constexpr int W = 1024, H = 768, kSide = 256;
    std::vector<uint32_t> tex(size_t(kSide) * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) tex[size_t(y) * kSide + x] = premultiplied(255, uint32_t(x), uint32_t(y), 90);
    const double scale = 0.03, r = 30 * M_PI / 180.0;
    const double a = std::cos(r) * scale, b = std::sin(r) * scale, c = -b, d = a;
    const double area = kSide * scale * kSide * scale;
    struct Spot {
        const char* name;
        double cx, cy;
        double part;  // of the picture on the frame
    } spots[] = {
        {"top left", 12, 12, 1},
        {"top right", W - 12, 12, 1},
        {"bottom left", 12, H - 12, 1},
        {"bottom right", W - 12, H - 12, 1},
        {"middle", W / 2.0, H / 2.0, 1},
        {"over the left edge", 0, 400, 0.5},
        {"over the right edge", W, 400, 0.5},
        {"over the top edge", 500, 0, 0.5},
        {"over the bottom edge", 500, H, 0.5},
        {"past the right edge", W + 20, 400, 0},
    };
    Scratch scratch;
    for (const Spot& spot : spots) {
        double tx = spot.cx - (a + c) * kSide / 2, ty = spot.cy - (b + d) * kSide / 2;
        double det = a * d - b * c;
        InverseMap inv{d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
        Box box{int(std::floor(spot.cx - 7)), int(std::floor(spot.cy - 7)), int(std::ceil(spot.cx + 7)),
                int(std::ceil(spot.cy + 7))};
        for (Sampling sampling : {Sampling::Nearest, Sampling::Bilinear}) {
            SCOPED_TRACE(std::string(spot.name) + (sampling == Sampling::Bilinear ? ", bilinear" : ", nearest"));
            std::vector<uint32_t> frames[3];
            uint64_t visited[3];
            const Vectors paths[3] = {Vectors::None, Vectors::Sse2, Vectors::Widest};
            for (int i = 0; i < 3; ++i) {
                frames[i].assign(size_t(W) * H, 0u);
                visited[i] = fill(Source{tex.data(), kSide, kSide, kSide}, Target{frames[i].data(), W, H, W}, inv, box,
                                  sampling, Blend::Over, Paint{}, scratch, paths[i]);
            }
            EXPECT_EQ(frames[0], frames[1]);
            EXPECT_EQ(frames[0], frames[2]);
            EXPECT_EQ(visited[0], visited[2]);
            size_t drawn = 0;
            for (uint32_t px : frames[0]) drawn += px != 0;
            // About its area (bilinear adds half a texel's fade along the edges).
            EXPECT_NEAR(double(drawn), area * spot.part, 0.25 * area * spot.part + (spot.part > 0 ? 6 : 0));
            if (spot.part > 0) {
                EXPECT_GT(drawn, 0u);
            }
        }
    }
}
