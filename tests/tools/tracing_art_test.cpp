// The tracing game's strokes and the art drawn from them: the tables and hint paths agree
// with each other and with the pictures the manifest lists, and every piece covers its own
// stretch of its stroke, the whole width of a finger, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Pictures.h"
#include "core/AssetManifest.h"
#include "core/TracingStrokes.h"

using eng::Vec2;

namespace {

constexpr float kHalf = tracing::kStrokeWidth / 2;

std::string numbered(const char* format, int a, int b = 0) {
    char name[48];
    std::snprintf(name, sizeof name, format, a, b);
    return name;
}

gen::Image draw(const std::string& name) {
    const assets::Entry* e = assets::find(name);
    EXPECT_NE(e, nullptr) << name;
    return e ? gen::drawPicture(*e) : gen::Image();
}

// Alpha of a picture under design point p, as the scene shows it.
int alphaAt(const gen::Image& img, Vec2 p) {
    Vec2 px = tracing::pixelOfDesign(p);
    int x = int(std::lround(px.x)), y = int(std::lround(px.y));
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return 0;
    return img.at(x, y).a;
}

// The design point at the centre of the picture pixel under p.
Vec2 onPixel(Vec2 p) {
    Vec2 px = tracing::pixelOfDesign(p);
    return tracing::designOfPixel(std::round(px.x), std::round(px.y));
}

// The unit normal of the path at a distance along it.
Vec2 normalAt(const std::vector<Vec2>& path, float along, float length) {
    Vec2 a = tracing::pointAlong(path, std::max(0.0f, along - 1)),
         b = tracing::pointAlong(path, std::min(length, along + 1));
    Vec2 d = b - a;
    float l = d.length();
    return l > 0 ? Vec2(-d.y / l, d.x / l) : Vec2(0, 1);
}

// How far p lies from every stroke of n but `except`.
float distanceToOtherStrokes(int n, int except, Vec2 p) {
    float d = 1e9f;
    for (int s = 1; s <= tracing::strokeCount[n]; ++s)
        if (s != except) d = std::min(d, tracing::nearestOnPath(tracing::hintPath(n, s), p).distance);
    return d;
}

}  // namespace

// --- the strokes ----------------------------------------------------------------------------

TEST(TracingStrokes, KeepsTheGivenPathsOfOneAndFourAsWritten) {
    const std::vector<Vec2> one1{{516, 402}, {526, 409}, {540, 420}, {556, 431},
                                 {572, 446}, {585, 458}, {596, 476}, {604, 486}};
    EXPECT_EQ(tracing::hintPath(1, 1), one1);
    EXPECT_EQ(tracing::hintPath(1, 2), (std::vector<Vec2>{{607, 485}, {607, 217}}));
    EXPECT_EQ(tracing::hintPath(4, 1), (std::vector<Vec2>{{615, 487}, {484, 307}}));
    EXPECT_EQ(tracing::hintPath(4, 2), (std::vector<Vec2>{{505, 291}, {672, 291}}));
    EXPECT_EQ(tracing::hintPath(4, 3), (std::vector<Vec2>{{630, 484}, {630, 219}}));
}

TEST(TracingStrokes, EveryNumberHasAPathPerStrokeAndItsPiecesInOrder) {
    int paths = 0;
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        const int strokes = tracing::strokeCount[n];
        ASSERT_GE(strokes, 1);
        ASSERT_LE(strokes, tracing::kMostStrokes);
        int next = 1;
        for (int s = 1; s <= strokes; ++s) {
            SCOPED_TRACE(s);
            std::vector<Vec2> path;
            tracing::buildHintPath(n, s, path);
            ASSERT_GE(path.size(), 2u);
            EXPECT_GE(path.capacity(), size_t(tracing::kPathRoom));
            ++paths;
            // The pieces of the strokes follow each other without a gap: 1 .. pieceCount.
            tracing::PieceRange r = tracing::strokePieces(n, s);
            EXPECT_EQ(r.first, next);
            ASSERT_GE(r.last, r.first);
            next = r.last + 1;
            // A finger moving a few points a frame finds every piece: none is shorter than
            // three quarters of a finger's width.
            const float each = tracing::pathLength(path) / float(r.last - r.first + 1);
            EXPECT_GE(each, 0.75f * tracing::kStrokeWidth);
            // The whole band lies inside the picture the scene shows.
            for (const Vec2& p : path) {
                Vec2 px = tracing::pixelOfDesign(p);
                EXPECT_GE(px.x - kHalf / tracing::kArtSqueeze, 0) << p.x;
                EXPECT_LE(px.x + kHalf / tracing::kArtSqueeze, tracing::kArtWidth) << p.x;
                EXPECT_GE(px.y - kHalf, 0) << p.y;
                EXPECT_LE(px.y + kHalf, tracing::kArtHeight) << p.y;
            }
        }
        EXPECT_EQ(next, tracing::pieceCount[n] + 1);
        EXPECT_TRUE(tracing::hintPath(n, strokes + 1).empty());
        EXPECT_EQ(tracing::strokeEnd[n][strokes], 0);
    }
    EXPECT_EQ(paths, 70);
    EXPECT_EQ(*std::max_element(tracing::pieceCount, tracing::pieceCount + tracing::kTableRows), tracing::kMostPieces);
    EXPECT_EQ(*std::max_element(tracing::strokeCount, tracing::strokeCount + tracing::kTableRows),
              tracing::kMostStrokes);
    // The two stroke ends the game never reaches: the number is complete before them.
    EXPECT_EQ(tracing::strokeEnd[7][1], 13);
    EXPECT_EQ(tracing::strokePieces(7, 2).last, 9);
    EXPECT_EQ(tracing::strokeEnd[19][3], 24);
    EXPECT_EQ(tracing::strokePieces(19, 4).last, 23);
}

TEST(TracingStrokes, TwoDigitNumbersWriteTheFirstDigitWhollyLeftOfTheSecond) {
    for (int n = 10; n <= 20; ++n) {
        SCOPED_TRACE(n);
        const int firstStrokes = 2;  // the 1 of 10 to 19 and the 2 of 20 both have two strokes
        EXPECT_EQ(tracing::strokePieces(n, firstStrokes).last, tracing::firstDigitPieces[n]);
        float rightOfFirst = -1e9f, leftOfSecond = 1e9f;
        for (int s = 1; s <= tracing::strokeCount[n]; ++s)
            for (const Vec2& p : tracing::hintPath(n, s))
                if (s <= firstStrokes)
                    rightOfFirst = std::max(rightOfFirst, p.x);
                else
                    leftOfSecond = std::min(leftOfSecond, p.x);
        // Their bands do not touch: a finger on one digit never lies on the other.
        EXPECT_GT(leftOfSecond - rightOfFirst, tracing::kStrokeWidth);
    }
    EXPECT_EQ(tracing::firstDigitPieces[20], 15);
}

// --- the art ------------------------------------------------------------------------------------

TEST(TracingArt, ManifestListsAGuidePerStrokeAndAPicturePerPieceAtFullSize) {
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        for (int s = 1; s <= tracing::kMostStrokes + 1; ++s)
            EXPECT_EQ(assets::find(numbered("line_%d_2_%d.png", n, s)) != nullptr, s <= tracing::strokeCount[n]) << s;
        for (int k = 1; k <= tracing::kMostPieces + 1; ++k)
            EXPECT_EQ(assets::find(numbered("character_%d_2_%d.png", n, k)) != nullptr, k <= tracing::pieceCount[n])
                << k;
        for (const std::string& name : {numbered("capital_%d.png", n), numbered("character_%d_2_%d.png", n, 1)}) {
            const assets::Entry* e = assets::find(name);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->width, tracing::kArtWidth);
            EXPECT_EQ(e->height, tracing::kArtHeight);
        }
    }
}

// A straight number, one with crossing strokes, loops, and two-digit numbers.
class TracingPieces : public testing::TestWithParam<int> {};

TEST_P(TracingPieces, EachCoversItsOwnStretchAcrossTheWholeStrokeAndNothingElse) {
    const int n = GetParam();
    std::vector<gen::Image> pieces(size_t(tracing::pieceCount[n]) + 1);
    for (int k = 1; k <= tracing::pieceCount[n]; ++k) {
        pieces[size_t(k)] = draw(numbered("character_%d_2_%d.png", n, k));
        const gen::Image& img = pieces[size_t(k)];
        const int w = img.width, h = img.height;
        for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) EXPECT_EQ(img.at(x, y).a, 0) << k;
    }
    const gen::Image outline = draw(numbered("capital_%d.png", n));
    for (int s = 1; s <= tracing::strokeCount[n]; ++s) {
        SCOPED_TRACE(s);
        const std::vector<Vec2> path = tracing::hintPath(n, s);
        const tracing::PieceRange r = tracing::strokePieces(n, s);
        const float length = tracing::pathLength(path);
        for (float along = 0; along <= length; along += 3) {
            Vec2 normal = normalAt(path, along, length);
            for (float across = -(kHalf - 3); across <= kHalf - 3; across += 4) {
                // The centre of the picture's pixel under that point: near a bend it may lie
                // nearer another part of the path than the point it was stepped from.
                Vec2 p = onPixel(tracing::pointAlong(path, along) + normal * across);
                tracing::Nearest near = tracing::nearestOnPath(path, p);
                const int due = tracing::pieceAt(n, s, p);
                ASSERT_NE(due, 0) << along << " " << across;
                for (int k = r.first; k <= r.last; ++k) {
                    tracing::Stretch st = tracing::pieceStretch(n, k);
                    const bool atBoundary = std::fabs(near.along - st.begin) < 2 || std::fabs(near.along - st.end) < 2;
                    if (atBoundary) continue;
                    EXPECT_EQ(alphaAt(pieces[size_t(k)], p) > 128, k == due)
                        << "piece " << k << " at " << along << " along, " << across << " across";
                }
                EXPECT_GT(alphaAt(outline, p), 128) << along << " " << across;
            }
            // Just outside the finger's width no piece of this stroke shows, unless another
            // stroke of the number passes there.
            for (float side : {-1.0f, 1.0f}) {
                Vec2 p = tracing::pointAlong(path, along) + normal * (side * (kHalf + 3));
                if (tracing::nearestOnPath(path, p).distance < kHalf + 2) continue;  // inside a bend
                if (distanceToOtherStrokes(n, s, p) < kHalf + 3) continue;
                for (int k = r.first; k <= r.last; ++k) EXPECT_EQ(alphaAt(pieces[size_t(k)], p), 0) << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Numbers, TracingPieces, testing::Values(1, 4, 5, 8, 9, 15, 18, 20));

TEST(TracingArt, GuidesStartAtTheirStrokesStartAndShowOnlyTheirStroke) {
    for (int n : {2, 8, 14}) {
        for (int s = 1; s <= tracing::strokeCount[n]; ++s) {
            SCOPED_TRACE(n * 10 + s);
            const gen::Image guide = draw(numbered("line_%d_2_%d.png", n, s));
            const std::vector<Vec2> path = tracing::hintPath(n, s);
            // The start dot is green (below the stroke's number written on it).
            Vec2 px = tracing::pixelOfDesign(path.front() + Vec2(0, -11));
            gen::Rgba dot = guide.at(int(px.x), int(px.y));
            EXPECT_GT(dot.a, 200);
            EXPECT_GT(dot.g, dot.r);
            // Nothing of the guide lies far from its own path.
            int stray = 0;
            for (int y = 0; y < guide.height; y += 3)
                for (int x = 0; x < guide.width; x += 3)
                    if (guide.at(x, y).a > 0 &&
                        tracing::nearestOnPath(path, tracing::designOfPixel(float(x), float(y))).distance > kHalf + 2)
                        ++stray;
            EXPECT_EQ(stray, 0);
        }
    }
}
