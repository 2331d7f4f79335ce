// The missing-number train's and the memory cards' costs, on the placeholder asset pack
// (build the `assets` target first):
//
//   BM_TrainFrame      one whole frame of the standing train, no renderer attached: clouds
//                      drifting, the smoke, the drag hint looping, the mascot
//   BM_TrainBuild      building a whole train scene with the texture cache warm and a train
//                      running, as when next starts a new puzzle
//   BM_TrainDragMove   one touch move of a held (wrong) card: converting the touch, moving the
//                      card, the drop test against the gap, the move's log line
//   BM_CardsFrame      one whole frame of the memory cards in play (the cards face down)
//   BM_CardsBuild      building a whole memory-card scene (the deal included) with the texture
//                      cache warm and a game running
#include <benchmark/benchmark.h>
#include <eng/Director.h>
#include <eng/Touch.h>

#include "BenchSupport.h"
#include "core/GameState.h"
#include "games/CardMatch.h"
#include "games/FindMissingNumber.h"

namespace {

// The train's background: the cards' benchmarks look for it too, as the pack comes whole.
constexpr const char* kTrainPicture = "bg_find_missing.png";

/// A headless director running one game scene on the pack for `seconds` before measuring.
class RunningGame : public bench::GameOnPack {
public:
    RunningGame(int game, eng::Scene* (*make)(), double seconds)
        : GameOnPack(make, [game] { WhichGameMiniGame = game; }) {
        run(seconds);
    }
};

void BM_TrainFrame(benchmark::State& state) {
    if (!bench::needPack(state, kTrainPicture)) return;
    RunningGame train(7, &FindMissingNumber::createScene, 12.0);  // standing, the hint looping
    bench::timeFrames(state);
}
BENCHMARK(BM_TrainFrame)->Unit(benchmark::kMicrosecond);

void BM_TrainBuild(benchmark::State& state) {
    if (!bench::needPack(state, kTrainPicture)) return;
    RunningGame train(7, &FindMissingNumber::createScene, 1.0);
    bench::timeBuilds(state, &FindMissingNumber::createScene);
}
BENCHMARK(BM_TrainBuild)->Unit(benchmark::kMillisecond);

void BM_TrainDragMove(benchmark::State& state) {
    if (!bench::needPack(state, kTrainPicture)) return;
    RunningGame running(7, &FindMissingNumber::createScene, 12.0);
    auto* train = static_cast<FindMissingNumber*>(running.layer());
    auto* d = eng::Director::getInstance();
    int wrong = train->getCard(1)->getTag() == train->getTargetNo() ? 2 : 1;
    eng::Rect card = train->getCard(wrong)->getWorldBoundingBox();
    eng::Touch finger(0, d->convertToUI(eng::Vec2(card.getMidX(), card.getMidY())));
    train->onTouchesBegan(&finger);
    if (!train->isDragging()) {
        state.SkipWithError("the card was not picked up");
        return;
    }
    // Back and forth over the gap, where the drop test has boxes to compare.
    const eng::Vec2 path[2] = {d->convertToUI(eng::Vec2(600, 420)), d->convertToUI(eng::Vec2(700, 430))};
    int step = 0;
    for (auto _ : state) {
        finger.moveTo(path[step++ & 1]);
        train->onTouchesMoved(&finger);
    }
    if (train->isSolved()) state.SkipWithError("the wrong card was taken");
}
BENCHMARK(BM_TrainDragMove)->Unit(benchmark::kNanosecond);

void BM_CardsFrame(benchmark::State& state) {
    if (!bench::needPack(state, kTrainPicture)) return;
    RunningGame cards(8, &CardMatch::createScene, 6.0);  // memorised, face down
    bench::timeFrames(state);
}
BENCHMARK(BM_CardsFrame)->Unit(benchmark::kMicrosecond);

void BM_CardsBuild(benchmark::State& state) {
    if (!bench::needPack(state, kTrainPicture)) return;
    RunningGame cards(8, &CardMatch::createScene, 1.0);
    bench::timeBuilds(state, &CardMatch::createScene);
}
BENCHMARK(BM_CardsBuild)->Unit(benchmark::kMillisecond);

}  // namespace
