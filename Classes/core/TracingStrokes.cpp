#include "core/TracingStrokes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using eng::Vec2;

namespace tracing {

// clang-format off
const int pieceCount[kTableRows] = {0, 9, 15, 15, 14, 15, 14, 9, 16, 14, 21, 18, 24, 24, 23, 24, 23, 18, 25, 23, 27};
const int strokeCount[kTableRows] = {0, 2, 2, 2, 3, 3, 2, 2, 4, 2, 4, 4, 4, 4, 5, 5, 4, 4, 6, 4, 4};
const int strokeEnd[kTableRows][kStrokeSlots] = {
    {},
    {4, 9},                   // 1
    {10, 15},                 // 2
    {8, 15},                  // 3
    {5, 9, 14},               // 4
    {4, 7, 15},               // 5
    {7, 14},                  // 6
    {4, 13},                  // 7: the slant's end is never reached (9 pieces)
    {4, 8, 12, 16},           // 8
    {8, 14},                  // 9
    {4, 9, 15, 21},           // 10
    {4, 9, 13, 18},           // 11
    {4, 9, 19, 24},           // 12
    {4, 9, 17, 24},           // 13
    {4, 9, 14, 18, 23},       // 14
    {4, 9, 13, 16, 24},       // 15
    {4, 9, 16, 23},           // 16
    {4, 9, 13, 18},           // 17
    {4, 9, 13, 17, 21, 25},   // 18
    {4, 9, 17, 24},           // 19: the stem's end is never reached (23 pieces)
    {10, 15, 21, 27},         // 20
};
const int firstDigitPieces[21] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 15};

namespace {

// The strokes of the ten digits as a single-digit number shows them: 270 points tall, from
// y 217 to 487, round x 580. Curves are arcs sampled every 15 degrees or less.
//  0: the left half from the top down, then the right half from the bottom up
//  1: the flag up to the top, then the stem down
//  2: over the top and down the right, a slant to the bottom left; then the base
//  3: the upper bowl to the middle; the lower bowl to the bottom left
//  4: the slant down to the left, the bar, then the stem down
//  5: the hat from right to left, the neck down, the belly round to the bottom left
//  6: from the top right down the left to the bottom; the loop round to the left
//  7: the bar, then the slant down
//  8: the top loop's left half, the bottom loop's right half, its left half, the top loop's right half
//  9: the loop from its top right round to its right side; the stem down
const std::vector<Vec2> kDigitStrokes[10][4] = {
    // 0
    {
        {{580, 487}, {560.6, 482.4}, {542.5, 468.9}, {527, 447.5}, {515, 419.5}, {507.6, 386.9}, {505, 352}, {507.6, 317.1}, {515, 284.5}, {527, 256.5}, {542.5, 235.1}, {560.6, 221.6}, {580, 217}},
        {{580, 217}, {599.4, 221.6}, {617.5, 235.1}, {633, 256.5}, {645, 284.5}, {652.4, 317.1}, {655, 352}, {652.4, 386.9}, {645, 419.5}, {633, 447.5}, {617.5, 468.9}, {599.4, 482.4}, {580, 487}},
    },
    // 1
    {
        {{516, 402}, {526, 409}, {540, 420}, {556, 431}, {572, 446}, {585, 458}, {596, 476}, {604, 486}},
        {{607, 485}, {607, 217}},
    },
    // 2
    {
        {{509.5, 437.7}, {518, 454.2}, {530.4, 468.2}, {545.8, 478.7}, {563.3, 485.1}, {581.9, 487}, {600.3, 484.2}, {617.5, 477}, {632.4, 465.7}, {644, 451.1}, {651.7, 434.1}, {654.9, 415.7}, {653.5, 397.1}, {647.6, 379.5}, {637.5, 363.8}, {500, 222}},
        {{500, 222}, {665, 222}},
    },
    // 3
    {
        {{517.8, 454}, {528.1, 467.4}, {541.4, 477.8}, {556.9, 484.5}, {573.6, 487}, {590.4, 485.2}, {606.2, 479.1}, {620, 469.3}, {630.8, 456.3}, {637.9, 441}, {640.9, 424.4}, {639.6, 407.5}, {634.1, 391.6}, {624.7, 377.5}, {612, 366.4}, {596.9, 358.8}, {580.4, 355.2}, {563.5, 356}},
        {{563, 354}, {580.7, 354.8}, {597.9, 351.1}, {613.7, 343.1}, {626.9, 331.4}, {636.8, 316.8}, {642.6, 300.1}, {643.9, 282.5}, {640.8, 265.1}, {633.3, 249.1}, {622, 235.5}, {607.6, 225.2}, {591.1, 218.9}, {573.6, 217}, {556.1, 219.6}, {539.9, 226.6}, {526, 237.5}, {515.2, 251.5}},
    },
    // 4
    {
        {{615, 487}, {484, 307}},
        {{505, 291}, {672, 291}},
        {{630, 484}, {630, 219}},
    },
    // 5
    {
        {{655, 485}, {520, 485}},
        {{520, 485}, {515, 372}},
        {{515, 372}, {559.8, 372}, {579.7, 372.6}, {599.1, 368.2}, {616.7, 358.9}, {631.4, 345.6}, {642.2, 328.9}, {648.5, 310}, {649.9, 290.2}, {646.1, 270.7}, {637.5, 252.7}, {624.7, 237.5}, {608.5, 226.1}, {589.9, 219.1}, {570.1, 217}, {550.4, 220}, {532.2, 227.9}, {516.5, 240.2}, {504.5, 256}},
    },
    // 6
    {
        {{640, 478}, {612, 487}, {582, 485}, {555, 474}, {532, 453}, {515, 425}, {506, 392}, {504, 355}, {507, 318}, {517.5, 249.2}, {529.2, 235.8}, {543.7, 225.5}, {560.3, 219.2}, {578, 217}},
        {{578, 217}, {596.3, 219.3}, {613.4, 226.2}, {628.2, 237}, {639.9, 251.3}, {647.6, 268}, {650.9, 286.2}, {649.5, 304.6}, {643.6, 322}, {633.5, 337.4}, {619.9, 349.8}, {603.6, 358.4}, {585.6, 362.6}, {567.2, 362.2}, {549.5, 357.2}, {533.6, 347.9}, {520.5, 334.9}, {511.1, 319.1}, {505.9, 301.4}, {505.3, 283}, {509.4, 265}},
    },
    // 7
    {
        {{505, 485}, {660, 485}},
        {{660, 485}, {560, 217}},
    },
    // 8
    {
        {{623.8, 465.8}, {611, 475.7}, {596, 481.9}, {580, 484}, {564, 481.9}, {549, 475.7}, {536.2, 465.8}, {526.3, 453}, {520.1, 438}, {518, 422}, {520.1, 406}, {526.3, 391}, {536.2, 378.2}, {549, 368.3}, {564, 362.1}, {580, 360}},
        {{580, 361}, {598.6, 358.5}, {616, 351.4}, {630.9, 339.9}, {642.4, 325}, {649.5, 307.6}, {652, 289}, {649.5, 270.4}, {642.4, 253}, {630.9, 238.1}, {616, 226.6}, {598.6, 219.5}, {580, 217}},
        {{580, 217}, {561.4, 219.5}, {544, 226.6}, {529.1, 238.1}, {517.6, 253}, {510.5, 270.4}, {508, 289}, {510.5, 307.6}, {517.6, 325}, {529.1, 339.9}, {544, 351.4}, {561.4, 358.5}, {580, 361}},
        {{580, 360}, {596, 362.1}, {611, 368.3}, {623.8, 378.2}, {633.7, 391}, {639.9, 406}, {642, 422}, {639.9, 438}, {633.7, 453}, {623.8, 465.8}},
    },
    // 9
    {
        {{606, 475.9}, {590.1, 482.5}, {573.1, 485}, {556, 483.1}, {539.9, 476.9}, {525.9, 467}, {514.8, 453.8}, {507.4, 438.2}, {504.1, 421.3}, {505.2, 404.1}, {510.6, 387.8}, {519.9, 373.3}, {532.6, 361.6}, {547.7, 353.5}, {564.5, 349.4}, {581.7, 349.7}, {598.3, 354.3}, {613.2, 362.9}, {625.5, 375}, {634.3, 389.7}, {639.1, 406.3}, {639.7, 423.5}, {635.9, 440.3}},
        {{640, 440}, {640, 217}},
    },
};
const int kDigitStrokeCount[10] = {2, 2, 2, 2, 3, 3, 2, 2, 4, 2};
// clang-format on

// Which digits number n is written with and how far each is moved across (single digits
// stand where they are drawn above; a two-digit pair is centred on x 580, 60 points apart).
struct Placed {
    int digit;  // -1: none
    float dx;
};
struct Layout {
    Placed first, second;
};
const Layout kLayouts[21] = {
    {{-1, 0}, {-1, 0}},    {{1, 0}, {-1, 0}},   {{2, 0}, {-1, 0}},   {{3, 0}, {-1, 0}},   {{4, 0}, {-1, 0}},
    {{5, 0}, {-1, 0}},     {{6, 0}, {-1, 0}},   {{7, 0}, {-1, 0}},   {{8, 0}, {-1, 0}},   {{9, 0}, {-1, 0}},
    {{1, -86}, {0, 76}},   {{1, -57}, {1, 94}}, {{1, -94}, {2, 73}}, {{1, -76}, {3, 76}}, {{1, -106}, {4, 78}},
    {{1, -87}, {5, 76}},   {{1, -85}, {6, 78}}, {{1, -89}, {7, 73}}, {{1, -84}, {8, 76}}, {{1, -79}, {9, 83}},
    {{2, -108}, {0, 112}},
};

bool known(int n) { return n >= kFirstNumber && n <= kLastNumber; }

// The digit stroke that stroke s of number n is, and where it stands.
const std::vector<Vec2>* digitStroke(int n, int s, float& dx) {
    if (!known(n) || s < 1 || s > strokeCount[n]) return nullptr;
    const Layout& l = kLayouts[n];
    const Placed* parts[2] = {&l.first, &l.second};
    for (const Placed* part : parts) {
        if (part->digit < 0) break;
        if (s <= kDigitStrokeCount[part->digit]) {
            dx = part->dx;
            return &kDigitStrokes[part->digit][s - 1];
        }
        s -= kDigitStrokeCount[part->digit];
    }
    return nullptr;
}

}  // namespace

void buildHintPath(int n, int s, std::vector<Vec2>& path) {
    path.clear();
    path.reserve(kPathRoom);
    float dx = 0;
    const std::vector<Vec2>* points = digitStroke(n, s, dx);
    if (!points) return;
    for (const Vec2& p : *points) path.push_back(Vec2(p.x + dx, p.y));
}

std::vector<Vec2> hintPath(int n, int s) {
    std::vector<Vec2> path;
    buildHintPath(n, s, path);
    return path;
}

PieceRange strokePieces(int n, int s) {
    if (!known(n) || s < 1 || s > strokeCount[n]) return {};
    int first = s == 1 ? 1 : strokeEnd[n][s - 2] + 1;
    int last = std::min(strokeEnd[n][s - 1], pieceCount[n]);
    if (first > last) return {};
    return {first, last};
}

int strokeOfPiece(int n, int k) {
    if (!known(n)) return 0;
    for (int s = 1; s <= strokeCount[n]; ++s) {
        PieceRange r = strokePieces(n, s);
        if (k >= r.first && k <= r.last) return s;
    }
    return 0;
}

Stretch pieceStretch(int n, int k) {
    int s = strokeOfPiece(n, k);
    if (s == 0) return {};
    PieceRange r = strokePieces(n, s);
    float length = pathLength(hintPath(n, s));
    float each = length / float(r.last - r.first + 1);
    return {s, each * float(k - r.first), each * float(k - r.first + 1)};
}

float pathLength(const std::vector<Vec2>& path) {
    float length = 0;
    for (size_t i = 1; i < path.size(); ++i) length += path[i].distance(path[i - 1]);
    return length;
}

Vec2 pointAlong(const std::vector<Vec2>& path, float along) {
    if (path.empty()) return Vec2::ZERO;
    for (size_t i = 1; i < path.size(); ++i) {
        float piece = path[i].distance(path[i - 1]);
        if (along <= piece && piece > 0) return path[i - 1] + (path[i] - path[i - 1]) * (std::max(along, 0.0f) / piece);
        along -= piece;
    }
    return path.back();
}

Nearest nearestOnPath(const std::vector<Vec2>& path, Vec2 p) {
    Nearest best{0.0f, path.empty() ? INFINITY : p.distance(path.front())};
    float walked = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        Vec2 a = path[i - 1], d = path[i] - a;
        float len2 = d.x * d.x + d.y * d.y;
        float len = std::sqrt(len2);
        float t = len2 > 0 ? std::clamp(((p.x - a.x) * d.x + (p.y - a.y) * d.y) / len2, 0.0f, 1.0f) : 0.0f;
        float dist = p.distance(a + d * t);
        if (dist < best.distance) best = {walked + t * len, dist};
        walked += len;
    }
    return best;
}

int pieceAt(int n, int s, Vec2 p) {
    PieceRange r = strokePieces(n, s);
    if (r.first == 0) return 0;
    std::vector<Vec2> path = hintPath(n, s);
    Nearest near = nearestOnPath(path, p);
    if (near.distance > kStrokeWidth / 2) return 0;
    int count = r.last - r.first + 1;
    float each = pathLength(path) / float(count);
    return r.first + std::min(count - 1, int(near.along / each));
}

Vec2 designOfPixel(float x, float y) {
    return Vec2(kArtCentre.x + kArtSqueeze * (x + 0.5f - kArtWidth / 2.0f),
                kArtCentre.y + kArtHeight / 2.0f - (y + 0.5f));
}

Vec2 pixelOfDesign(Vec2 p) {
    return Vec2((p.x - kArtCentre.x) / kArtSqueeze + kArtWidth / 2.0f - 0.5f,
                kArtCentre.y + kArtHeight / 2.0f - p.y - 0.5f);
}

uint64_t artDigest() {
    uint64_t h = 1469598103934665603ull;
    auto add = [&h](const void* bytes, size_t size) {
        const unsigned char* b = static_cast<const unsigned char*>(bytes);
        for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    add(pieceCount, sizeof pieceCount);
    add(strokeCount, sizeof strokeCount);
    add(strokeEnd, sizeof strokeEnd);
    const float sizes[6] = {kStrokeWidth, float(kArtWidth), float(kArtHeight), kArtCentre.x, kArtCentre.y, kArtSqueeze};
    add(sizes, sizeof sizes);
    for (int n = kFirstNumber; n <= kLastNumber; ++n)
        for (int s = 1; s <= strokeCount[n]; ++s)
            for (const Vec2& p : hintPath(n, s)) add(&p, sizeof p);
    return h;
}

}  // namespace tracing
