// The strokes of the numbers 1 to 20 as the tracing game draws and checks them: one source
// for the game, the placeholder pack's tracing art and the asset manifest.
//
//  - The per-number tables the tracing scene copies into itself: how many pieces and strokes
//    a number has, the last piece of every stroke, and where the first digit of a two-digit
//    number ends.
//  - The hint path of every stroke: control points in design coordinates, in writing order
//    and direction, which the hint hand follows and the child's finger traces. The hand
//    rides them as a cardinal spline of tension 1, that is straight from point to point, so
//    a path is the polyline through its points.
//  - The pieces: every stroke is a band `kStrokeWidth` wide around its path, cut along the
//    path into its pieces, each as long as the others. A point belongs to the piece whose
//    stretch holds the nearest point of the path, so piece k covers exactly the part of its
//    stroke between pieces k - 1 and k + 1.
//  - Where the pictures stand: the scene shows the outline, the guides and the pieces as
//    full-size pictures centred on `kArtCentre`, squeezed to `kArtSqueeze` across by the
//    phone layout. The art is drawn that much wider, so that on screen it lies under the
//    hint paths, which the scene uses as they are.
//
//     std::vector<eng::Vec2> path;
//     tracing::buildHintPath(7, 2, path);               // the slant of the 7
//     tracing::Stretch s = tracing::pieceStretch(7, 6);  // piece 6: along stroke 2
#pragma once

#include <eng/Types.h>

#include <cstdint>
#include <vector>

namespace tracing {

/// The tables have room for the numbers 0 to 28, of which 1 to 20 are filled.
constexpr int kTableRows = 29;
/// Room for the stroke ends of one number.
constexpr int kStrokeSlots = 10;
/// The numbers there are to trace.
constexpr int kFirstNumber = 1;
constexpr int kLastNumber = 20;
/// The most strokes (6, number 18) and the most pieces (27, number 20) a number has.
constexpr int kMostStrokes = 6;
constexpr int kMostPieces = 27;
/// Every hint path list is made with room for this many points.
constexpr int kPathRoom = 200;

/// How many trace pieces number n has; also its last piece (pieces are 1..pieceCount[n]).
extern const int pieceCount[kTableRows];
/// How many strokes number n has (strokes 1..strokeCount[n] in writing order).
extern const int strokeCount[kTableRows];
/// strokeEnd[n][s - 1]: the last piece of stroke s; 0 past the last stroke. The slanted
/// stroke of 7 ends at 13 and the stem of 19 at 24 in this table while those numbers have 9
/// and 23 pieces: a number is complete at its last piece, so those two ends are never reached.
extern const int strokeEnd[kTableRows][kStrokeSlots];
/// firstDigitPieces[n], n = 10..20: the last piece of the first digit.
extern const int firstDigitPieces[21];

/// A finger on a tablet: how wide a stroke's pieces are, in design points.
constexpr float kStrokeWidth = 40.0f;

/// The pictures (outline, guides, pieces): their size in pixels, where the scene centres
/// them and how much the phone layout squeezes them across.
constexpr int kArtWidth = 560;
constexpr int kArtHeight = 420;
constexpr eng::Vec2 kArtCentre{580.0f, 342.0f};
constexpr float kArtSqueeze = 0.85f;

/// Clears `path` and fills it with the control points of stroke s of number n (nothing
/// outside 1..20 and 1..strokeCount[n]); the list keeps room for kPathRoom points.
void buildHintPath(int n, int s, std::vector<eng::Vec2>& path);
/// The same, as a new list.
std::vector<eng::Vec2> hintPath(int n, int s);

/// The pieces a stroke has: first..last (both 0 when there is no such stroke). The last is
/// never past pieceCount[n].
struct PieceRange {
    int first = 0;
    int last = 0;
};
PieceRange strokePieces(int n, int s);
/// The stroke piece k belongs to (0 when there is none).
int strokeOfPiece(int n, int k);

/// Where a piece lies along its stroke's path, in design points from the path's start.
struct Stretch {
    int stroke = 0;
    float begin = 0.0f;
    float end = 0.0f;
};
Stretch pieceStretch(int n, int k);

/// The length of a polyline and the point at a distance along it (clamped to its ends).
float pathLength(const std::vector<eng::Vec2>& path);
eng::Vec2 pointAlong(const std::vector<eng::Vec2>& path, float along);

/// The nearest point of a polyline to p: how far along the path it lies and how far p is
/// from it.
struct Nearest {
    float along = 0.0f;
    float distance = 0.0f;
};
Nearest nearestOnPath(const std::vector<eng::Vec2>& path, eng::Vec2 p);

/// The piece of stroke s that covers design point p, or 0 when p lies outside the stroke's band.
int pieceAt(int n, int s, eng::Vec2 p);

/// The design point under the centre of picture pixel (column x, row y from the top) of a
/// tracing picture as the scene shows it, and the way back.
eng::Vec2 designOfPixel(float x, float y);
eng::Vec2 pixelOfDesign(eng::Vec2 p);

/// A digest of everything the tracing art is drawn from (paths, tables, sizes); the pack
/// draws the art again when it changes.
uint64_t artDigest();

}  // namespace tracing
