// The parents' gate and corner under the monkey: seeded random touches of every kind, played
// in this process, with the running scene's tree looked at after every frame. Never more than
// one gate or corner stands in it, whatever the fingers do.
#include <eng/Director.h>
#include <eng/Layer.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Runner.h"
#include "core/GameState.h"

namespace {

/// Gates and corners in the tree under `n`.
int grownUpPanels(const eng::Node* n) {
    const char* cls = n->getClassName();
    int count = cls && (std::strcmp(cls, "PopUpScene") == 0 || std::strcmp(cls, "SoundSetting") == 0);
    for (const eng::Node* c : n->getChildren()) count += grownUpPanels(c);
    return count;
}

/// The most gates and corners the running scene held at once in a monkey run of `seconds`.
int mostPanels(uint32_t monkey, double seconds) {
    resetGameState();
    int most = 0;
    int key = 0;
    auto* director = eng::Director::getInstance();
    director->addFrameHook(&key, [&most, director](float) {
        if (eng::Scene* s = director->getRunningScene()) most = std::max(most, grownUpPanels(s));
    });
    runner::Options o;
    o.headless = true;
    o.monkey = monkey;
    o.seconds = seconds;
    EXPECT_EQ(runner::run(o), 0);
    return most;
}

}  // namespace

TEST(ParentsMonkey, NeverMoreThanOneGateOrCornerOverTheTitle) {
    for (uint32_t monkey = 1; monkey <= 24; ++monkey) EXPECT_LE(mostPanels(monkey, 120), 1) << "monkey " << monkey;
}
