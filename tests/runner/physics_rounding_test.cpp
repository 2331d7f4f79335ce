// The physics library's own float functions do not reach the game. Box2D is Debian's shared
// library on the desktop and built from the same source for the web page, where the C
// library's sinf, cosf, sincosf and atan2f give other last bits. The balloons are circles
// centred on their bodies and the walls and the mascot's corner never turn, so the sine and
// cosine of a balloon's angle only ever turn the zero vector, and the walls' angle is 0,
// whose sine and cosine every library gives exactly.
//
// The proof is played: the balloon game for a minute with Box2D's library-dependent results
// each moved one ulp (tests/runner/Box2dRounding.c, loaded before the C library) flies the
// same balloons, dump for dump. The control moves the exact results of angle 0 too, which
// do reach the balloons: that flight differs, so a change that made the library's last bits
// matter (a turned wall, a box or an off-centre circle that turns) fails here.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "Scenarios.h"

namespace {

/// How many results the shim moved, from its line on the game's standard error (-1: none).
/// (Unused where the shim is not built: a static Box2D or the sanitizers.)
[[maybe_unused]] long movedResults(const scenario::Trace& r) {
    std::smatch m;
    static const std::regex line("box2d-rounding: (\\d+) results moved");
    return std::regex_search(r.errors, m, line) ? std::stol(m[1]) : -1;
}

TEST(PhysicsRounding, BalloonsFlyTheSameWhateverTheLibrarysLastBits) {
#ifndef TILKO_BOX2D_ROUNDING
    GTEST_SKIP() << "Box2D is not a shared library here (or the sanitizers are on): its calls "
                    "of the C library cannot be moved from outside";
#else
    std::string script = scenario::openFromTitle(scenario::Entrance::BalloonTree) + "wait 2.2\n";
    for (int k = 0; k < 30; ++k) script += "wait 2\ndump\n";
    const std::string shim = std::string("LD_PRELOAD='") + TILKO_BOX2D_ROUNDING + "'";

    scenario::Trace plain = scenario::play(script, 7);
    scenario::Trace open = scenario::play(script, 7, "", shim + " BOX2D_ROUNDING=open");
    scenario::Trace all = scenario::play(script, 7, "", shim + " BOX2D_ROUNDING=all");
    ASSERT_EQ(plain.lastScene(), "BallonPop");
    ASSERT_EQ(plain.of("dump").size(), 30u);

    // The balloons do turn: thousands of sines and cosines of angles other than 0.
    EXPECT_GT(movedResults(open), 1000) << open.errors;
    EXPECT_TRUE(open.bytes == plain.bytes) << "a last bit of Box2D's sines or cosines moved the balloons";
    EXPECT_GT(movedResults(all), movedResults(open));
    EXPECT_FALSE(all.bytes == plain.bytes) << "moving the walls' exact sines and cosines changed nothing: "
                                              "the dumps would not show a library that mattered";
#endif
}

}  // namespace
