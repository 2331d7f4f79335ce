// The engine's elementary functions: the same bits on every platform (a pinned table and a
// recorded digest of a large sweep) and as accurate as the C library's (its double results).
#include <eng/Math.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

namespace m = eng::math;

// Copies the representation with memcpy, which is defined behaviour where reading through a cast
// pointer is not. The tests compare these bits rather than the floats, since == takes -0 for 0 and
// never finds a NaN equal to itself.
uint32_t bitsOf(float x) {
    uint32_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
// The overload for doubles. The argument's type picks the width, so a float result has to reach
// bitsOf as a float: widened to double on the way, its bits would match no 32-bit pin.
uint64_t bitsOf(double x) {
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}
// The inverse of bitsOf(float). Pins and the sweep build their arguments from bits with it, so
// NaNs, subnormals and exact values arrive without passing through decimal text.
float floatOf(uint32_t u) {
    float x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

// The NaN with a clear sign and only the top mantissa bit set. The special cases compare by bits,
// so a NaN of another sign or payload, such as 0xffc00000, fails against it.
constexpr uint32_t kQuietNaN = 0x7fc00000;

/// One function of one or two float arguments, by name, with the C library's double
/// function as the reference.
struct Function {
    std::string name;
    // A plain function pointer, which a lambda without captures converts to. One-argument
    // functions take a second argument too and ignore it, so that the sweeps call every entry the
    // same way.
    float (*ours)(float, float);
    double (*reference)(double, double);
};

// The order of the entries is part of the recorded digest, which is folded over the functions one
// after another: adding, removing or reordering an entry changes it even when each result stays
// the same. The vector is built on the first call and lives on, so references into it stay valid.
const std::vector<Function>& functions() {
    static const std::vector<Function> all = {
        {"sin", [](float x, float) { return m::sin(x); }, [](double x, double) { return std::sin(x); }},
        {"cos", [](float x, float) { return m::cos(x); }, [](double x, double) { return std::cos(x); }},
        {"tan", [](float x, float) { return m::tan(x); }, [](double x, double) { return std::tan(x); }},
        {"atan", [](float x, float) { return m::atan(x); }, [](double x, double) { return std::atan(x); }},
        {"atan2", [](float y, float x) { return m::atan2(y, x); }, [](double y, double x) { return std::atan2(y, x); }},
        {"exp", [](float x, float) { return m::exp(x); }, [](double x, double) { return std::exp(x); }},
        {"log", [](float x, float) { return m::log(x); }, [](double x, double) { return std::log(x); }},
        {"pow", [](float x, float y) { return m::pow(x, y); }, [](double x, double y) { return std::pow(x, y); }},
        {"hypot", [](float x, float y) { return m::hypot(x, y); }, [](double x, double y) { return std::hypot(x, y); }},
    };
    return all;
}

const Function& function(const std::string& name) {
    for (const Function& f : functions())
        if (f.name == name) return f;
    // A misspelt name in a table of cases throws, and so fails its test instead of being skipped.
    throw std::invalid_argument(name);
}

// Has to keep step with functions(): a new two-argument function missing here would be swept with
// a second argument of 0 only, and failure messages would leave that argument out.
bool twoArguments(const std::string& name) { return name == "atan2" || name == "pow" || name == "hypot"; }

/// Distance of a float result from the exact value (approximated by `ref`), in units of the
/// float's last place there; infinite for a wrong NaN, infinity or overflow.
double ulpsFrom(float got, double ref) {
    // A NaN is wanted here, and its sign and payload do not matter; those are checked by the
    // special values and the digest.
    if (std::isnan(ref)) return std::isnan(got) ? 0.0 : INFINITY;
    // The bound is the midpoint between the largest float, 0x1.fffffep127, and 2^128. From there
    // on, rounding to nearest gives infinity, so only an infinity of the right sign counts as
    // correct.
    if (std::fabs(ref) >= 0x1.ffffffp127)  // rounds to infinity
        return std::isinf(got) && std::signbit(got) == std::signbit(ref) ? 0.0 : INFINITY;
    // The reference rounds to a finite float from here on, so a NaN or an infinity is wrong by any
    // measure.
    if (std::isnan(got) || std::isinf(got)) return INFINITY;
    int e;
    std::frexp(ref, &e);
    // frexp gives ref = m * 2^e with m in [0.5, 1), and a float has 24 bits, so its last place is
    // 2^(e - 24). For ref = 1, e is 1 and the unit 2^-23. Subnormals are evenly spaced, which is
    // why the exponent stops at -149.
    double ulp = std::ldexp(1.0, std::max(e - 24, -149));
    return std::fabs(double(got) - ref) / ulp;
}

/// The sweep's inputs: a fixed xorshift stream, turned half into any float at all (NaNs,
/// infinities and subnormals among them) and half into the sizes the game uses (2^-8 to
/// 2^12, both signs). pow's exponents stay where its results are mostly finite.
struct Inputs {
    // Must not be zero, or the shifts and xors would yield zero for ever. Each sweep starts from a
    // fresh Inputs, so what one function is given does not depend on the functions before it.
    uint32_t state = 0x9e3779b9;
    // Each call moves the stream on by one. Drawing once more or once less anywhere in
    // argumentsFor shifts the inputs after it, and with them the recorded digest.
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Takes the 32 bits as they come. The state is never zero, so +0 does not turn up here, while
    // -0 can; the special cases cover both zeros.
    float any() { return floatOf(next()); }
    // A float of magnitude 2^lowExponent up to, but not including, 2^(lowExponent + exponents).
    // sized(-8, 20) picks exponents -8 to 11, so magnitudes from 1/256 to just under 4096;
    // sized(0, 1) stays in [1, 2) before the sign. One draw supplies mantissa, exponent and sign.
    float sized(int lowExponent, int exponents) {
        uint32_t r = next();
        // The low 23 bits fill the mantissa: 1 + k * 2^-23 is exact in a float and stays below 2.
        float mantissa = 1.0f + float(r & 0x7fffff) * 0x1p-23f;
        float x = std::ldexp(mantissa, lowExponent + int((r >> 23) % uint32_t(exponents)));
        return (r >> 31) ? -x : x;
    }
    // Even i gives the wild inputs, odd i those of ordinary size. The braces in the returns fix
    // the order of evaluation from left to right, so the first argument is drawn before the second
    // with every compiler and the digest can be compared between them.
    std::pair<float, float> argumentsFor(const std::string& name, int i) {
        bool wild = i % 2 == 0;
        if (name == "pow") {
            // Made positive, because a negative base with a fractional exponent gives NaN and
            // would waste the draw. The magnitudes lie between 2^-8 and 2^6.
            float x = wild ? any() : std::fabs(sized(-8, 14));
            // Among the odd i, those with i % 6 == 1, one in three, get a whole exponent: next() %
            // 41 is 0 to 40, so y runs from -20 to 20. The others get a magnitude from 2^-6 to
            // just under 2^4, of either sign.
            float y = wild ? any() : (i % 6 == 1 ? float(int(next() % 41) - 20) : sized(-6, 10));
            return {x, y};
        }
        if (twoArguments(name)) return {wild ? any() : sized(-8, 20), wild ? any() : sized(-8, 20)};
        return {wild ? any() : sized(-8, 20), 0.0f};
    }
};

// Part of the recorded digest as well: another count hashes other results.
constexpr int kSweep = 200000;  // inputs per function

// The correctly rounded results, worked out apart from this code with 300-bit arithmetic.
struct Pin {
    const char* function;
    // Bits of the arguments. The one-argument entries give a single value, and the language sets
    // the other to zero, so it reads back as 0.0.
    uint32_t args[2];
    uint32_t result;
};
// Several pins sit where an implementation is most easily wrong. The cosine of the float nearest
// pi/2 is about -4.4e-8, which is left only after almost all digits cancel; arguments such as 1e30
// need far more digits of pi than a double holds; others lie next to overflow or among the
// subnormals.
constexpr Pin kPins[] = {
    {"sin", {0x3f000000}, 0x3ef57744},                // 0.5 -> 0.4794255495071411
    {"cos", {0x3f000000}, 0x3f60a940},                // 0.5 -> 0.8775825500488281
    {"sin", {0x3f800000}, 0x3f576aa4},                // 1.0 -> 0.8414709568023682
    {"cos", {0x3f800000}, 0x3f0a5140},                // 1.0 -> 0.5403022766113281
    {"sin", {0xc0400000}, 0xbe1081c3},                // -3.0 -> -0.14112000167369843
    {"cos", {0xc0400000}, 0xbf7d7026},                // -3.0 -> -0.9899924993515015
    {"sin", {0x3727c5ac}, 0x3727c5ac},                // 9.999999747378752e-06 -> 9.999999747378752e-06
    {"cos", {0x3727c5ac}, 0x3f800000},                // 9.999999747378752e-06 -> 1.0
    {"sin", {0x3fc90fdb}, 0x3f800000},                // 1.5707963705062866 -> 1.0
    {"cos", {0x3fc90fdb}, 0xb33bbd2e},                // 1.5707963705062866 -> -4.371138828673793e-08
    {"sin", {0x40490fdb}, 0xb3bbbd2e},                // 3.1415927410125732 -> -8.742277657347586e-08
    {"cos", {0x40490fdb}, 0xbf800000},                // 3.1415927410125732 -> -1.0
    {"sin", {0x42c80000}, 0xbf01a12e},                // 100.0 -> -0.5063656568527222
    {"cos", {0x42c80000}, 0x3f5cc0ee},                // 100.0 -> 0.8623188734054565
    {"sin", {0x4640e6b6}, 0xbf344b08},                // 12345.677734375 -> -0.7042698860168457
    {"cos", {0x4640e6b6}, 0x3f35be20},                // 12345.677734375 -> 0.7099323272705078
    {"sin", {0x497ffffe}, 0x3e574a96},                // 1048575.875 -> 0.21024546027183533
    {"cos", {0x497ffffe}, 0x3f7a472e},                // 1048575.875 -> 0.9776486158370972
    {"sin", {0x49800000}, 0x3ea93666},                // 1048576.0 -> 0.33049315214157104
    {"cos", {0x49800000}, 0x3f719d6d},                // 1048576.0 -> 0.943808376789093
    {"sin", {0x643f9637}, 0x3f7c19d9},                // 1.413660895323173e+22 -> 0.9847694039344788
    {"cos", {0x643f9637}, 0xbe3209d9},                // 1.413660895323173e+22 -> -0.1738656908273697
    {"sin", {0x7149f2ca}, 0xbf4a89b0},                // 1.0000000150474662e+30 -> -0.791163444519043
    {"cos", {0x7149f2ca}, 0xbf1c9222},                // 1.0000000150474662e+30 -> -0.6116048097610474
    {"sin", {0xff61b1e6}, 0xbf5ff9c4},                // -3.0000000054977558e+38 -> -0.8749048709869385
    {"cos", {0xff61b1e6}, 0xbef7f57c},                // -3.0000000054977558e+38 -> -0.4842947721481323
    {"tan", {0x3f000000}, 0x3f0bda7b},                // 0.5 -> 0.5463024973869324
    {"tan", {0x3fc00000}, 0x41619f6b},                // 1.5 -> 14.101420402526855
    {"tan", {0x3fc90fdb}, 0xcbae8a4a},                // 1.5707963705062866 -> -22877332.0
    {"tan", {0xc2c80000}, 0x3f1653a7},                // -100.0 -> 0.587213933467865
    {"tan", {0x4be4e1c0}, 0xc0687849},                // 30000000.0 -> -3.6323416233062744
    {"atan", {0x3e99999a}, 0x3e9539d4},               // 0.30000001192092896 -> 0.29145681858062744
    {"atan", {0xc0e00000}, 0xbfb6e62c},               // -7.0 -> -1.4288992881774902
    {"atan", {0x60ad78ec}, 0x3fc90fdb},               // 1.0000000200408773e+20 -> 1.5707963705062866
    {"atan2", {0x3f800000, 0x3f800000}, 0x3f490fdb},  // 1.0, 1.0 -> 0.7853981852531433
    {"atan2", {0xbf800000, 0xbf800000}, 0xc016cbe4},  // -1.0, -1.0 -> -2.356194496154785
    {"atan2", {0x3f800000, 0x8da24260}, 0x3fc90fdb},  // 1.0, -1.0000000031710769e-30 -> 1.5707963705062866
    {"atan2", {0x3f000000, 0x40000000}, 0x3e7adbb0},  // 0.5, 2.0 -> 0.244978666305542
    {"atan2", {0xc0400000, 0x3e800000}, 0xbfbe6b7b},  // -3.0, 0.25 -> -1.4876550436019897
    {"atan2", {0x00022d85, 0xbf800000}, 0x40490fdb},  // 2.000003233207595e-40, -1.0 -> 3.1415927410125732
    {"atan2", {0x42f00000, 0x420c0000}, 0x3fa4bc7d},  // 120.0, 35.0 -> 1.2870022058486938
    {"exp", {0x3f800000}, 0x402df854},                // 1.0 -> 2.7182817459106445
    {"exp", {0xbf800000}, 0x3ebc5ab2},                // -1.0 -> 0.3678794503211975
    {"exp", {0x41200000}, 0x46ac14ee},                // 10.0 -> 22026.46484375
    {"exp", {0x3a83126f}, 0x3f8020c9},                // 0.0010000000474974513 -> 1.0010005235671997
    {"exp", {0x42b16666}, 0x7f7a37fc},                // 88.69999694824219 -> 3.325976864406685e+38
    {"exp", {0xc2ae0000}, 0x00b33687},                // -87.0 -> 1.6458114537543937e-38
    {"exp", {0xc2cfcccd}, 0x00000001},                // -103.9000015258789 -> 1.401298464324817e-45
    {"log", {0x40000000}, 0x3f317218},                // 2.0 -> 0.6931471824645996
    {"log", {0x3f000000}, 0xbf317218},                // 0.5 -> -0.6931471824645996
    {"log", {0x41200000}, 0x40135d8e},                // 10.0 -> 2.3025851249694824
    {"log", {0x3f800347}, 0x38d1bd51},                // 1.000100016593933 -> 0.00010001159535022452
    {"log", {0x000116c2}, 0xc2b834f2},                // 9.99994610111476e-41 -> -92.10340881347656
    {"log", {0x7f61b1e6}, 0x42b13196},                // 3.0000000054977558e+38 -> 88.59684753417969
    {"pow", {0x40000000, 0x41200000}, 0x44800000},    // 2.0, 10.0 -> 1024.0
    {"pow", {0x40000000, 0x3f000000}, 0x3fb504f3},    // 2.0, 0.5 -> 1.4142135381698608
    {"pow", {0x3e99999a, 0x40200000}, 0x3d49e997},    // 0.30000001192092896, 2.5 -> 0.049295034259557724
    {"pow", {0xc0000000, 0x40400000}, 0xc1000000},    // -2.0, 3.0 -> -8.0
    {"pow", {0x41200000, 0xc0400000}, 0x3a83126f},    // 10.0, -3.0 -> 0.0010000000474974513
    {"pow", {0x3f800347, 0x461c4000}, 0x402dfd7e},    // 1.000100016593933, 10000.0 -> 2.718596935272217
    {"pow", {0x3f400000, 0x40000000}, 0x3f100000},    // 0.75, 2.0 -> 0.5625
    {"pow", {0x40000000, 0xc0e80000}, 0x3bd744fd},    // 2.0, -7.25 -> 0.006569503340870142
    {"pow", {0x3f000000, 0x3fa66666}, 0x3ecfefc6},    // 0.5, 1.2999999523162842 -> 0.4061262011528015
    {"hypot", {0x40400000, 0x40800000}, 0x40a00000},  // 3.0, 4.0 -> 5.0
    {"hypot",
     {0x7149f2ca, 0x7149f2ca},
     0x718ecc90},  // 1.0000000150474662e+30, 1.0000000150474662e+30 -> 1.4142135130433894e+30
    {"hypot",
     {0x000116c2, 0x000116c2},
     0x00018a39},  // 9.99994610111476e-41, 9.99994610111476e-41 -> 1.4142044231812486e-40
    {"hypot", {0xbe99999a, 0x3ecccccd}, 0x3f000000},  // -0.30000001192092896, 0.4000000059604645 -> 0.5
};

// Uses EXPECT rather than ASSERT, so one run lists every pin that is off, each with its arguments
// and the float expected.
TEST(MathBits, PinnedResultsAreTheCorrectlyRoundedFloats) {
    for (const Pin& p : kPins) {
        float a = floatOf(p.args[0]), b = floatOf(p.args[1]);
        float got = function(p.function).ours(a, b);
        EXPECT_EQ(bitsOf(got), p.result) << p.function << "(" << a
                                         << (twoArguments(p.function) ? ", " + std::to_string(b) : "") << ") = " << got
                                         << ", expected " << floatOf(p.result);
    }
}

// Takes the double overload of hypot. Squaring 1e300 directly would overflow and squaring 1e-320
// would give zero, though both results are representable. With 1 and 1e-10 the small side adds
// only 5e-21, far below half a unit at 1, so the answer is exactly 1.
TEST(MathBits, DoubleHypotIsPinned) {
    struct DoublePin {
        double x, y;
        uint64_t result;
    };
    // The correctly rounded results; the last two need no scaling, the others do.
    constexpr DoublePin pins[] = {
        {3.0, 4.0, 0x4014000000000000}, {1e+300, 1e+300, 0x7e40e4d50f99b211}, {1e-320, 1e-320, 0x0000000000000b2e},
        {0.1, 0.2, 0x3fcc9f25c5bfedda}, {1.0, 1e-10, 0x3ff0000000000000},
    };
    for (const DoublePin& p : pins) EXPECT_EQ(bitsOf(m::hypot(p.x, p.y)), p.result) << p.x << ", " << p.y;
}

TEST(MathBits, SpecialValuesFollowTheCLibrary) {
    const float inf = INFINITY, nan = NAN;
    struct Case {
        const char* function;
        float a, b;
        uint32_t result;
    };
    // Signs of zeros and infinities count, as the results are bits: pow(-0, -3) is minus infinity
    // because the exponent is odd, pow(-0, -2) plus infinity. A NaN does not always pass through
    // either: pow(NaN, 0) and pow(1, NaN) are 1, and hypot of an infinity and a NaN is infinity.
    // exp(89) exceeds the largest float, and pow(10, -46) is under half the smallest subnormal, so
    // it rounds to 0.
    const Case cases[] = {
        {"sin", -0.0f, 0, 0x80000000},       {"tan", -0.0f, 0, 0x80000000},      {"cos", -0.0f, 0, 0x3f800000},
        {"sin", inf, 0, kQuietNaN},          {"cos", -inf, 0, kQuietNaN},        {"tan", nan, 0, kQuietNaN},
        {"atan", -inf, 0, 0xbfc90fdb},       {"atan", -0.0f, 0, 0x80000000},     {"atan2", 0.0f, -0.0f, 0x40490fdb},
        {"atan2", -0.0f, -0.0f, 0xc0490fdb}, {"atan2", -0.0f, 0.0f, 0x80000000}, {"atan2", 1.0f, 0.0f, 0x3fc90fdb},
        {"atan2", -inf, -inf, 0xc016cbe4},   {"atan2", inf, inf, 0x3f490fdb},    {"atan2", 1.0f, -inf, 0x40490fdb},
        {"atan2", -1.0f, inf, 0x80000000},   {"atan2", nan, 1.0f, kQuietNaN},    {"exp", -inf, 0, 0x00000000},
        {"exp", inf, 0, 0x7f800000},         {"exp", 89.0f, 0, 0x7f800000},      {"exp", -0.0f, 0, 0x3f800000},
        {"exp", nan, 0, kQuietNaN},          {"log", 0.0f, 0, 0xff800000},       {"log", -0.0f, 0, 0xff800000},
        {"log", -1.0f, 0, kQuietNaN},        {"log", inf, 0, 0x7f800000},        {"log", 1.0f, 0, 0x00000000},
        {"pow", nan, 0.0f, 0x3f800000},      {"pow", 1.0f, nan, 0x3f800000},     {"pow", -1.0f, inf, 0x3f800000},
        {"pow", -2.0f, 0.5f, kQuietNaN},     {"pow", 0.5f, inf, 0x00000000},     {"pow", 0.5f, -inf, 0x7f800000},
        {"pow", -0.0f, -3.0f, 0xff800000},   {"pow", -0.0f, -2.0f, 0x7f800000},  {"pow", -0.0f, 3.0f, 0x80000000},
        {"pow", -inf, 3.0f, 0xff800000},     {"pow", -inf, -3.0f, 0x80000000},   {"pow", inf, -0.5f, 0x00000000},
        {"pow", -2.0f, 129.0f, 0xff800000},  {"pow", 10.0f, 39.0f, 0x7f800000},  {"pow", 10.0f, -46.0f, 0x00000000},
        {"hypot", inf, nan, 0x7f800000},     {"hypot", nan, -inf, 0x7f800000},   {"hypot", nan, 1.0f, kQuietNaN},
        {"hypot", -0.0f, -0.0f, 0x00000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bitsOf(function(c.function).ours(c.a, c.b)), c.result)
            << c.function << "(" << c.a << ", " << c.b << ")";
}

// The digest of every result of the sweep (1.8 million), recorded once: any platform,
// compiler or standard library that computes one bit otherwise fails here.
TEST(MathBits, SweepDigestIsRecorded) {
    uint64_t digest = 0xcbf29ce484222325u;  // FNV-1a, 64 bits
    for (const Function& f : functions()) {
        // Started anew for each function, in step with the accuracy sweep, so both tests see the
        // same arguments for a given function and i.
        Inputs in;
        for (int i = 0; i < kSweep; ++i) {
            auto [a, b] = in.argumentsFor(f.name, i);
            uint32_t r = bitsOf(f.ours(a, b));
            // The bytes are taken by shifting, lowest first, not from memory, so the machine's
            // byte order does not enter the digest. NaN results are hashed with their sign and
            // payload.
            for (int k = 0; k < 4; ++k) digest = (digest ^ ((r >> (8 * k)) & 0xff)) * 0x100000001b3u;
        }
    }
    // A deliberate change to a function's results, to the function list, to kSweep or to Inputs
    // moves this value; the message prints the new digest in hexadecimal.
    EXPECT_EQ(digest, 0x3dc6e40a9f5aa4bcu) << std::hex << "digest 0x" << digest;
}

// Every result of the sweep is within this of the C library's double result (a double's
// error is far below a float's last place, so that is the exact value to 2^-28 ulp): all
// but a few in a billion are the correctly rounded float.
constexpr double kUlpBound = 0.501;

// Unlike the digest test, this one depends on the platform's C library as the reference. It shows
// whether results are accurate where the digest shows only whether they are the same. The float
// arguments widen to double exactly, so both functions answer the same question.
TEST(MathAccuracy, WithinHalfAnUlpOfTheCLibrarysDoubleResult) {
    for (const Function& f : functions()) {
        Inputs in;
        double worst = 0;
        float worstA = 0, worstB = 0;
        for (int i = 0; i < kSweep; ++i) {
            auto [a, b] = in.argumentsFor(f.name, i);
            double e = ulpsFrom(f.ours(a, b), f.reference(a, b));
            // A wrong NaN or infinity has an infinite distance, so it becomes the worst case and
            // fails the bound. Of equal errors the first is kept.
            if (e > worst) worst = e, worstA = a, worstB = b;
        }
        // Printed in hexadecimal, so the failing arguments can be put back in without rounding.
        EXPECT_LE(worst, kUlpBound) << f.name << " at " << std::hexfloat << worstA << ", " << worstB;
    }
}

TEST(MathAccuracy, DoubleHypotWithinOneUlpOfTheLongDoubleResult) {
    Inputs in;
    for (int i = 0; i < kSweep; ++i) {
        // A number in [1, 2), of either sign, scaled by 2^-1000 to 2^999. Its square often leaves
        // the double's range, while the result, below 2^1002, does not.
        double x = std::ldexp(double(in.sized(0, 1)), int(in.next() % 2000) - 1000);
        // Between just under twice x and about 2^-69 of it, which covers sides of like size as
        // well as a side too small to change the result.
        double y = x * std::ldexp(double(in.sized(0, 1)), -int(in.next() % 70));
        long double exact = std::hypot((long double)x, (long double)y);
        double got = m::hypot(x, y);
        // ilogb gives the exponent for a mantissa in [1, 2), one less than frexp would, so a
        // double's last place is 2^(e - 52): for a result of 5, e is 2 and the unit 2^-50.
        // Subnormals stop at 2^-1074.
        double ulp = std::ldexp(1.0, std::max(std::ilogb(double(exact)) - 52, -1074));
        ASSERT_LE(std::fabs((long double)got - exact), (long double)ulp) << std::hexfloat << x << ", " << y;
    }
}

TEST(MathAccuracy, ExactWhereTheAnswerIsAFloat) {
    Inputs in;
    for (int i = 0; i < kSweep; ++i) {
        float x = in.sized(-8, 20);
        // A single float multiplication is correctly rounded, so it is the exact bits pow must
        // return; with these magnitudes the square neither overflows nor underflows.
        ASSERT_EQ(bitsOf(m::pow(x, 2.0f)), bitsOf(x * x)) << x;
        ASSERT_EQ(m::pow(x, 1.0f), x);
        // sqrt is correctly rounded under IEEE 754 and so can stand as the expected value. A
        // negative base would give NaN here, hence fabs.
        ASSERT_EQ(m::pow(std::fabs(x), 0.5f), std::sqrt(std::fabs(x))) << x;
        // The largest x is just under 2^12, so small stays below 2^-13. There x^2 / 2 is less than
        // 2^-27, under half the float spacing next to 1, and the cubic terms of sin and tan are
        // lost in the same way.
        float small = std::ldexp(x, -25);  // below 2^-12: sin x = tan x = x, cos x = 1
        ASSERT_EQ(m::sin(small), small);
        ASSERT_EQ(m::tan(small), small);
        ASSERT_EQ(m::cos(small), 1.0f);
    }
    // Covers every power of two a float can hold, down to the smallest subnormal at 2^-149.
    for (int n = -149; n <= 127; ++n) ASSERT_EQ(m::pow(2.0f, float(n)), std::ldexp(1.0f, n)) << n;
    for (int n = -126; n <= 127; ++n) ASSERT_EQ(m::log(std::ldexp(1.0f, n)), float(n * 0.69314718055994530942)) << n;
    EXPECT_EQ(m::hypot(3e38f, 3e38f), float(3e38 * M_SQRT2));  // no overflow on the way
    EXPECT_EQ(m::hypot(1e300, 1e300), 1e300 * M_SQRT2);
}

TEST(MathLerp, EndsExactAndTheStandardFormula) {
    Inputs in;
    for (int i = 0; i < kSweep; ++i) {
        // The 24 bits kept give a number in [0, 1) exactly, which is then spread to about -0.25 to
        // 1.25, so values beyond both ends are tested too.
        float a = in.sized(-8, 20), b = in.sized(-8, 20), t = float(in.next() >> 8) * 0x1p-24f * 1.5f - 0.25f;
        ASSERT_EQ(m::lerp(a, b, 0.0f), a);
        ASSERT_EQ(m::lerp(a, b, 1.0f), b);
        ASSERT_EQ(bitsOf(m::lerp(a, b, t)), bitsOf(std::lerp(a, b, t))) << a << ", " << b << ", " << t;
        // monotonic in t
        float t2 = std::nextafter(t, 2.0f);
        // t2 is the very next float above t, the smallest step there is. The two results may round
        // to the same float, so equality is allowed, and the direction turns round when b is less
        // than a.
        if (b >= a)
            ASSERT_LE(m::lerp(a, b, t), m::lerp(a, b, t2));
        else
            ASSERT_GE(m::lerp(a, b, t), m::lerp(a, b, t2));
    }
}

}  // namespace
