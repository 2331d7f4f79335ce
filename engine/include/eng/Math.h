// The engine's own elementary functions: sine, cosine, tangent, arc tangent, exponential,
// logarithm, power, hypotenuse and linear interpolation, the same bits on every platform.
//
// Why not <cmath>: each C library computes sinf, expf, powf, atan2f ... its own way, and
// their last bits differ (the desktop's and a web page's library disagree on about one
// result in a few). Rotations, easings, particles and physics feed those bits into
// positions, so the same seed and script would play a slightly different game. These are
// written once, from + - * /, sqrt and exact steps (truncation, scaling by powers of two) only,
// so every IEEE-754 platform computes the same bits. The engine is built with
// -ffp-contract=off, so no compiler fuses a multiply and an add behind our back.
//
// ACCURACY. The float functions work in double precision and round once at the end: each
// result is within 0.501 ulp of the true value (nearly always the correctly rounded float),
// which tests/engine/math_test.cpp checks against the C library's double results. Special
// values (zeros, infinities, NaN) follow the C library's rules; every NaN comes out as the
// one quiet NaN, 0x7fc00000.
//
// USE. Call them qualified, as the standard ones were: math::sin(a) for std::sin(a). Angles
// are in radians, as in <cmath>. Exact functions (sqrt, floor, fmod, round, fabs) stay
// std:: ones: every library gives the one correct answer for those.
#pragma once

namespace eng::math {

float sin(float x);
float cos(float x);
float tan(float x);
/// Arc tangent in [-pi/2, pi/2].
float atan(float x);
/// Angle of the point (x, y) in [-pi, pi], with the C library's rules for zeros and infinities.
float atan2(float y, float x);
float exp(float x);
/// Natural logarithm; -inf at zero, NaN below it.
float log(float x);
/// x to the power y, with the C library's rules (pow(x, 0) = 1, negative x only for whole y, ...).
float pow(float x, float y);
/// sqrt(x^2 + y^2) without overflow or underflow on the way.
float hypot(float x, float y);
double hypot(double x, double y);

/// a + t (b - a): exactly a at t = 0 and b at t = 1, monotonic in t (the formula the
/// standard libraries use for std::lerp, written down here so no library change moves it).
constexpr float lerp(float a, float b, float t) {
    if ((a <= 0 && b >= 0) || (a >= 0 && b <= 0)) return t * b + (1 - t) * a;
    if (t == 1) return b;
    const float x = a + t * (b - a);
    if ((t > 1) == (b > a)) return b < x ? x : b;
    return x < b ? x : b;
}

}  // namespace eng::math
