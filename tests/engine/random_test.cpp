// Random sources: the same seed gives the same draws with any standard library.
#include <eng/Random.h>
#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

template <class F>
std::vector<long long> draws(uint32_t seed, int n, F f) {
    eng::seedAll(seed);
    std::vector<long long> v;
    for (int i = 0; i < n; ++i) v.push_back(f());
    return v;
}

}  // namespace

// The expected values were worked out apart from this code, from the Mersenne-Twister's
// published definition (seeding by 1812433253, tempering) and the bucket-and-reject rule.
TEST(RandomDraws, FirstDrawsOfSevenArePinned) {
    using V = std::vector<long long>;
    EXPECT_EQ(draws(7, 8, [] { return eng::random(1, 6); }), (V{4, 5, 2, 3, 2, 4, 6, 6}));
    EXPECT_EQ(draws(7, 8, [] { return eng::random(1, 20); }), (V{16, 13, 2, 7, 4, 8, 8, 20}));
    EXPECT_EQ(draws(7, 4, [] { return eng::rand(); }), (V{1180801911, 1793748366, 476480007, 1022220216}));
    EXPECT_EQ(draws(7, 3, [] { return eng::random32(); }), (V{2221180841LL, 4270211000LL, 1791305881LL}));
    eng::seedAll(7);
    EXPECT_FLOAT_EQ(eng::randomFloat(0.0f, 1.0f), 0.0763082504272461f);
    EXPECT_FLOAT_EQ(eng::randomFloat(10.0f, 20.0f), 12.273390293121338f);
}

TEST(RandomDraws, TheSharedEngineIsTheStandardMersenneTwister) {
    // The standard fixes the 10000th draw of the default seed 5489.
    eng::seedAll(5489);
    for (int i = 0; i < 9999; ++i) eng::randomEngine()();
    EXPECT_EQ(eng::randomEngine()(), 4123659995u);
}

TEST(RandomDraws, RangesAtTheEdges) {
    // Seven's third raw draw (3349725721) lies in the incomplete top bucket of a range of
    // 3 * 2^30 and is drawn again; the whole int range takes raw draws as they come.
    eng::seedAll(7);
    std::vector<long long> v;
    for (int i = 0; i < 3; ++i)
        v.push_back(eng::random(INT_MIN, int(INT_MIN + 3LL * (1 << 30) - 1)) - (long long)INT_MIN);
    EXPECT_EQ(v, (std::vector<long long>{327741615, 976413892, 1369975286}));
    eng::seedAll(7);
    EXPECT_EQ(eng::random(INT_MIN, INT_MAX), -1819742033);
    EXPECT_EQ(eng::random(5, 5), 5);
    EXPECT_EQ(eng::random(6, 1) >= 1, true);  // bounds in either order
    EXPECT_EQ(eng::randomFloat(3.0f, 3.0f), 3.0f);
}

TEST(RandomDraws, RangesAreCoveredEvenlyAndStayInside) {
    eng::seedAll(3);
    int counts[6] = {};
    for (int i = 0; i < 60000; ++i) {
        int k = eng::random(1, 6);
        ASSERT_GE(k, 1);
        ASSERT_LE(k, 6);
        ++counts[k - 1];
    }
    for (int c : counts) EXPECT_NEAR(c, 10000, 400);
    for (int i = 0; i < 20000; ++i) {
        float f = eng::randomFloat(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LT(f, 1.0f);
        int r = eng::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, eng::RAND_MAX_VALUE);
    }
}

TEST(RandomDraws, ReseedingRepeatsAndSourcesAreApart) {
    auto a = draws(11, 5, [] { return eng::random(0, 1000000); });
    auto b = draws(11, 5, [] { return eng::random(0, 1000000); });
    EXPECT_EQ(a, b);
    auto r = draws(11, 5, [] { return eng::rand(); });
    auto s = draws(11, 5, [] { return (long long)(eng::random32() >> 1); });
    auto m = draws(11, 5, [] { return (long long)(eng::randomEngine()() >> 1); });
    EXPECT_NE(r, s);
    EXPECT_NE(r, m);
    EXPECT_NE(s, m);
}
