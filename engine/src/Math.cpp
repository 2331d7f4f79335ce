// The engine's elementary functions (eng/Math.h): each float function works in double
// precision from + - * /, sqrt and exact steps (truncation, powers of two), then
// rounds once. The polynomials are Taylor series taken far enough that their error is far
// below a double's last bit on the reduced ranges, so the float result is nearly always
// the correctly rounded one.
#include "eng/Math.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace eng::math {

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three parts; the first two have 33 bits, so k * part is exact for |k| < 2^20.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
// The bits of 2/pi after the binary point, 32 at a time (enough for every float).
constexpr uint32_t kTwoOverPiBits[] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
                                       0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561};
// ln 2 in two parts; the first has 32 bits, so k * part is exact for |k| < 2^21.
constexpr double kLn2Hi = 0x1.62e42ffp-1;
constexpr double kLn2Lo = -0x1.718432a1b0e26p-35;
constexpr double kLog2e = 0x1.71547652b82fep+0;
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;
// atan(j / 8) for j = 0 ... 8.
constexpr double kAtanEighths[] = {0.0,
                                   0x1.fd5ba9aac2f6ep-4,
                                   0x1.f5b75f92c80ddp-3,
                                   0x1.6f61941e4def1p-2,
                                   0x1.dac670561bb4fp-2,
                                   0x1.1e00babdefeb4p-1,
                                   0x1.4978fa3269ee1p-1,
                                   0x1.700a7c5784634p-1,
                                   0x1.921fb54442d18p-1};

uint32_t bitsOf(float x) {
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
uint64_t bitsOf(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
double doubleOf(uint64_t u) {
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

/// 2^k for a normal double's exponent, -1022 <= k <= 1023.
double powerOfTwo(int k) { return doubleOf(uint64_t(k + 1023) << 52); }

/// The double rounded to float as IEEE arithmetic does, overflow to infinity included (a
/// plain conversion of a double beyond the float range is undefined in C++).
float toFloat(double d) {
    constexpr double kOverflow = 0x1.ffffffp+127;  // the largest float plus half its ulp
    if (d >= kOverflow) return kInf;
    if (d <= -kOverflow) return -kInf;
    return float(d);
}

/// The whole number nearest to |v| < 2^30, halves away from zero (truncation is exact; a
/// call of floor is not an instruction on every x86-64).
int nearest(double v) { return int(v < 0 ? v - 0.5 : v + 0.5); }

// --- sine and cosine -------------------------------------------------------------------------

/// x = quadrant * pi/2 + r (mod 2 pi), |r| <= pi/4 and a hair.
struct Reduced {
    double r;
    int quadrant;  // 0 ... 3
};

/// Cody and Waite's reduction: subtract k * pi/2 in three parts, |x| < 2^20.
Reduced reduceNear(double x) {
    int n = nearest(x * kTwoOverPi);
    double k = n;
    double r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
    return {r, n & 3};
}

/// Payne and Hanek's reduction for 2^20 <= x < infinity: x * 2/pi modulo 4 in integers,
/// from only the bits of 2/pi that reach the fraction.
Reduced reduceFar(float x) {
    uint32_t u = bitsOf(x);
    int e = int(u >> 23) - 150;  // x = m * 2^e with a 24-bit whole m
    uint64_t m = (u & 0x7fffff) | 0x800000;
    // Bit j of 2/pi (weight 2^-j) adds m * 2^(e - j): a multiple of 4 for j <= e - 2.
    int first = e - 1 > 1 ? e - 1 : 1;
    int word = (first - 1) / 32, shift = (first - 1) % 32;
    uint64_t w[3];  // 96 bits of 2/pi from bit `first` on
    for (int i = 0; i < 3; ++i) {
        uint32_t a = kTwoOverPiBits[word + i], b = kTwoOverPiBits[word + i + 1];
        w[i] = shift == 0 ? a : uint32_t((a << shift) | (b >> (32 - shift)));
    }
    // q = m * w (120 bits) as hi * 2^64 + lo; x * 2/pi = q * 2^-s (mod 4).
    uint64_t p2 = m * w[2], p1 = m * w[1], p0 = m * w[0];
    uint64_t t = p1 + (p2 >> 32);
    uint64_t q2 = t & 0xffffffffu;
    t = p0 + (t >> 32);
    uint64_t hi = t, lo = (q2 << 32) | (p2 & 0xffffffffu);
    int s = first + 95 - e;  // 94 ... 99 bits of fraction
    int quadrant = int(hi >> (s - 64)) & 3;
    // The fraction moved to the top of 128 bits: fhi * 2^-64 + flo * 2^-128.
    int n = 128 - s;
    uint64_t fhi = (hi << n) | (lo >> (64 - n)), flo = lo << n;
    double sign = 1.0;
    if (fhi >> 63) {  // past one half: the next quadrant, r negative
        ++quadrant;
        sign = -1.0;
        fhi = ~fhi + (flo == 0 ? 1 : 0);
        flo = ~flo + 1;
    }
    double fraction = (double(fhi) + double(flo) * 0x1p-64) * 0x1p-64;
    return {sign * fraction * kHalfPi, quadrant & 3};
}

/// c[0] + z (c[1] + z (c[2] + ...)), innermost first (Horner's rule).
template <std::size_t N>
double polynomial(double z, const double (&c)[N]) {
    double p = c[N - 1];
    for (std::size_t i = N - 1; i-- > 0;) p = c[i] + z * p;
    return p;
}

// Taylor coefficients: (-1)^n / (2n + 1)!, (-1)^n / (2n)!, 1 / n!.
constexpr double kSinTerms[] = {-1.0 / 6,        1.0 / 120,        -1.0 / 5040,          1.0 / 362880,
                                -1.0 / 39916800, 1.0 / 6227020800, -1.0 / 1307674368000, 1.0 / 355687428096000};
constexpr double kCosTerms[] = {1.0 / 24,        -1.0 / 720,         1.0 / 40320,          -1.0 / 3628800,
                                1.0 / 479001600, -1.0 / 87178291200, 1.0 / 20922789888000, -1.0 / 6402373705728000};
constexpr double kExpTerms[] = {
    1.0,        1.0,         1.0 / 2,      1.0 / 6,       1.0 / 24,       1.0 / 120,       1.0 / 720,
    1.0 / 5040, 1.0 / 40320, 1.0 / 362880, 1.0 / 3628800, 1.0 / 39916800, 1.0 / 479001600, 1.0 / 6227020800};
// atan u = u - u^3/3 + u^5/5 ...; atanh s = s + s^3/3 + s^5/5 ...
constexpr double kAtanTerms[] = {-1.0 / 3, 1.0 / 5, -1.0 / 7, 1.0 / 9, -1.0 / 11, 1.0 / 13, -1.0 / 15};
constexpr double kAtanhTerms[] = {1.0 / 3,  1.0 / 5,  1.0 / 7,  1.0 / 9,  1.0 / 11,
                                  1.0 / 13, 1.0 / 15, 1.0 / 17, 1.0 / 19, 1.0 / 21};

/// sin r for |r| <= pi/4: Taylor to r^17 (the next term is below 2^-62 of the result).
double sinNear(double r) {
    double z = r * r;
    return r + r * z * polynomial(z, kSinTerms);
}

/// cos r for |r| <= pi/4: Taylor to r^18.
double cosNear(double r) {
    double z = r * r;
    return 1.0 - 0.5 * z + z * z * polynomial(z, kCosTerms);
}

/// The reduced argument of a finite float, and whether it came from |x| (x negative, far).
struct Angle {
    Reduced red;
    bool mirrored;
};

Angle reduce(float x) {
    if (std::fabs(x) < 0x1p20f) return {reduceNear(double(x)), false};
    return {reduceFar(std::fabs(x)), x < 0};
}

double sinOf(const Reduced& a) {
    switch (a.quadrant) {
        case 0:
            return sinNear(a.r);
        case 1:
            return cosNear(a.r);
        case 2:
            return -sinNear(a.r);
        default:
            return -cosNear(a.r);
    }
}

// --- arc tangent, exponential, logarithm --------------------------------------------------------

/// atan t for 0 <= t <= 1: atan(c) + atan((t - c) / (1 + t c)) with c the nearest eighth,
/// the second by Taylor to u^15 on |u| <= 1/16.
double atanUnit(double t) {
    int j = int(t * 8 + 0.5);
    double c = j * 0.125;
    double u = (t - c) / (1.0 + t * c);
    double z = u * u;
    return kAtanEighths[j] + (u + u * z * polynomial(z, kAtanTerms));
}

/// e^t for -104 <= t <= 89 (the float range and a margin): t = k ln 2 + r, |r| <= ln2 / 2,
/// e^r by Taylor to r^13.
double expNear(double t) {
    int n = nearest(t * kLog2e);
    double k = n;
    double r = (t - k * kLn2Hi) - k * kLn2Lo;
    return polynomial(r, kExpTerms) * powerOfTwo(n);
}

/// ln d for a positive normal double: d = m 2^e with sqrt(1/2) < m <= sqrt 2, and
/// ln m = 2 atanh(s), s = (m - 1) / (m + 1), by its series to s^21 (|s| <= 0.172).
double logPositive(double d) {
    uint64_t u = bitsOf(d);
    int e = int(u >> 52) - 1023;
    double m = doubleOf((u & 0x000fffffffffffffu) | 0x3ff0000000000000u);
    if (m > kSqrt2) {
        m *= 0.5;
        ++e;
    }
    double f = m - 1.0;
    double s = f / (2.0 + f);
    double z = s * s;
    double lm = 2.0 * s + 2.0 * s * z * polynomial(z, kAtanhTerms);
    return e * kLn2Hi + (e * kLn2Lo + lm);
}

/// A whole number, for finite y (every float from 2^23 on is one).
bool isWhole(float y) { return std::fabs(y) >= 0x1p23f || float(int32_t(y)) == y; }
/// An odd whole number (every float from 2^24 on is even).
bool isOdd(float y) { return std::fabs(y) < 0x1p24f && isWhole(y) && (int64_t(y) & 1) != 0; }

}  // namespace

float sin(float x) {
    if (!(std::fabs(x) < kInf)) return kNaN;
    if (std::fabs(x) < 0x1p-12f) return x;  // sin x = x (1 - x^2 / 6) rounds to x
    Angle a = reduce(x);
    double v = sinOf(a.red);
    return toFloat(a.mirrored ? -v : v);
}

float cos(float x) {
    if (!(std::fabs(x) < kInf)) return kNaN;
    Angle a = reduce(x);
    // cos x = sin(x + pi/2): one quadrant on; cosine is even, so mirroring changes nothing.
    return toFloat(sinOf({a.red.r, (a.red.quadrant + 1) & 3}));
}

float tan(float x) {
    if (!(std::fabs(x) < kInf)) return kNaN;
    if (std::fabs(x) < 0x1p-12f) return x;  // tan x = x (1 + x^2 / 3) rounds to x
    Angle a = reduce(x);
    double s = sinNear(a.red.r), c = cosNear(a.red.r);
    double v = (a.red.quadrant & 1) ? -c / s : s / c;
    return toFloat(a.mirrored ? -v : v);
}

float atan(float x) { return atan2(x, 1.0f); }

float atan2(float y, float x) {
    if (y != y || x != x) return kNaN;
    double ay = std::fabs(double(y)), ax = std::fabs(double(x));
    bool left = std::signbit(x);
    double a;
    if (ay == 0) {
        a = left ? kPi : 0.0;
    } else if (std::isinf(ax) && std::isinf(ay)) {
        a = left ? 3 * kPi / 4 : kPi / 4;
    } else if (std::isinf(ax)) {
        a = left ? kPi : 0.0;
    } else if (ax == 0 || std::isinf(ay)) {
        a = kHalfPi;
    } else {
        a = ay <= ax ? atanUnit(ay / ax) : kHalfPi - atanUnit(ax / ay);
        if (left) a = kPi - a;
    }
    float r = toFloat(a);
    return std::signbit(y) ? -r : r;
}

float exp(float x) {
    if (x != x) return kNaN;
    if (x > 89.0f) return kInf;    // e^88.73 is past the largest float
    if (x < -104.0f) return 0.0f;  // below half the smallest float
    return toFloat(expNear(double(x)));
}

float log(float x) {
    if (x != x || x < 0) return kNaN;
    if (x == 0) return -kInf;
    if (x == kInf) return kInf;
    return toFloat(logPositive(double(x)));
}

float pow(float x, float y) {
    if (y == 0 || x == 1.0f) return 1.0f;
    if (x != x || y != y) return kNaN;
    if (std::isinf(y)) {
        float ax = std::fabs(x);
        if (ax == 1.0f) return 1.0f;  // (-1)^inf
        return (ax > 1.0f) == (y > 0) ? kInf : 0.0f;
    }
    bool odd = isOdd(y);
    if (x == 0) {
        if (y < 0) return odd ? std::copysign(kInf, x) : kInf;
        return odd ? x : 0.0f;
    }
    if (std::isinf(x)) {
        float magnitude = y < 0 ? 0.0f : kInf;
        return x < 0 && odd ? -magnitude : magnitude;
    }
    if (x < 0 && !isWhole(y)) return kNaN;
    bool negative = x < 0 && odd;
    double ax = std::fabs(double(x)), v;
    if (std::fabs(y) <= 32.0f && isWhole(y)) {
        // Small whole powers by repeated squaring: x^2 comes out exact, as x * x would.
        double base = ax;
        v = 1.0;
        for (unsigned n = unsigned(std::fabs(y)); n != 0; n >>= 1) {
            if (n & 1) v *= base;
            base *= base;
        }
        if (y < 0) v = 1.0 / v;
    } else {
        double t = double(y) * logPositive(ax);
        v = t > 89.0 ? double(kInf) : t < -104.0 ? 0.0 : expNear(t);
    }
    float r = toFloat(v);
    return negative ? -r : r;
}

float hypot(float x, float y) {
    if (std::isinf(x) || std::isinf(y)) return kInf;
    if (x != x || y != y) return kNaN;
    // Squares of floats are exact in double and their sum cannot overflow there.
    double dx = x, dy = y;
    return toFloat(std::sqrt(dx * dx + dy * dy));
}

double hypot(double x, double y) {
    if (std::isinf(x) || std::isinf(y)) return std::numeric_limits<double>::infinity();
    if (x != x || y != y) return std::numeric_limits<double>::quiet_NaN();
    double big = std::fabs(x), small = std::fabs(y);
    if (big < small) std::swap(big, small);
    if (small == 0 || small < big * 0x1p-60) return big;  // the smaller adds nothing
    // Scale by a power of two (exact) so that the squares neither overflow nor underflow.
    double scale = 1.0;
    if (big > 0x1p500) {
        big *= 0x1p-600;
        small *= 0x1p-600;
        scale = 0x1p600;
    } else if (big < 0x1p-450) {
        big *= 0x1p600;
        small *= 0x1p600;
        scale = 0x1p-600;
    }
    return scale * std::sqrt(big * big + small * small);
}

}  // namespace eng::math
