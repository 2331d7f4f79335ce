// The counting games' costs, on the placeholder asset pack (build the `assets` target first):
//
//   BM_NumberCountingFrame   one whole frame of counting twenty, no renderer attached, with ten
//                            objects counted by touches first: clouds, branches and flowers
//                            swaying, the badges, the mascot
//   BM_NumberCountingBuild   building a whole counting scene for twenty with the texture cache
//                            warm and a counting game running, as when next builds the next one
//   BM_PickerBuild           building the counting picker (twenty tiles) with the cache warm
//   BM_ObjectCountingFrame   one whole frame of an object puzzle of twenty: the airship and the
//                            balloon drifting, the flame burning, the tiles in, the mascot
//   BM_ObjectCountingBuild   building a whole object puzzle with the cache warm and one running
#include <benchmark/benchmark.h>
#include <eng/Director.h>
#include <eng/Sprite.h>

#include <memory>

#include "BenchSupport.h"
#include "core/GameState.h"
#include "games/NumberCountingScene.h"
#include "games/ObjectCountingScene.h"
#include "games/SelectNoScene.h"

namespace {

using bench::kFrame;

constexpr const char* kCountingPicture = "bg_counting_objects.png";

/// A headless director running one counting scene on twenty (object puzzles of up to
/// twenty) on the pack, `seconds` after it opened.
class RunningGame : public bench::GameOnPack {
public:
    RunningGame(int game, eng::Scene* (*make)(), double seconds, uint32_t seed = 1)
        : GameOnPack(
              make,
              [game] {
                  WhichGameMiniGame = game;
                  WhichNo = 20;
                  TapToCount = 30;  // object puzzles of up to twenty
              },
              seed) {
        run(seconds);
    }
};

/// A finger down and up on `node`'s centre, through the device path.
void tap(const eng::Node* node) {
    auto* d = eng::Director::getInstance();
    eng::Rect box = node->getWorldBoundingBox();
    eng::Vec2 view = d->convertToUI(eng::Vec2(box.getMidX(), box.getMidY()));
    d->queueTouch(eng::EventDispatcher::Phase::Began, 0, view);
    d->mainLoop(kFrame);
    d->queueTouch(eng::EventDispatcher::Phase::Ended, 0, view);
    d->mainLoop(kFrame);
}

void BM_NumberCountingFrame(benchmark::State& state) {
    if (!bench::needPack(state, kCountingPicture)) return;
    RunningGame running(2, &NumberCountingScene::createScene, 6.0);
    auto* game = static_cast<NumberCountingScene*>(running.layer());
    for (int i = 1; i <= 10; ++i) {
        while (game->isTouchLocked()) eng::Director::getInstance()->mainLoop(kFrame);
        tap(game->getObject(i));
    }
    bench::timeFrames(state);
}
BENCHMARK(BM_NumberCountingFrame)->Unit(benchmark::kMicrosecond);

void BM_NumberCountingBuild(benchmark::State& state) {
    if (!bench::needPack(state, kCountingPicture)) return;
    RunningGame running(2, &NumberCountingScene::createScene, 1.0);
    bench::timeBuilds(state, &NumberCountingScene::createScene);
}
BENCHMARK(BM_NumberCountingBuild)->Unit(benchmark::kMillisecond);

void BM_PickerBuild(benchmark::State& state) {
    if (!bench::needPack(state, kCountingPicture)) return;
    RunningGame running(2, &SelectNoScene::createScene, 1.0);
    bench::timeBuilds(state, &SelectNoScene::createScene);
}
BENCHMARK(BM_PickerBuild)->Unit(benchmark::kMillisecond);

void BM_ObjectCountingFrame(benchmark::State& state) {
    if (!bench::needPack(state, kCountingPicture)) return;
    // The first seed whose puzzle has all twenty objects.
    std::unique_ptr<RunningGame> running;
    for (uint32_t seed = 1; !running || static_cast<ObjectCountingScene*>(running->layer())->getCount() != 20; ++seed) {
        running.reset();
        running = std::make_unique<RunningGame>(5, &ObjectCountingScene::createScene, 2.0, seed);
    }
    bench::timeFrames(state);
}
BENCHMARK(BM_ObjectCountingFrame)->Unit(benchmark::kMicrosecond);

void BM_ObjectCountingBuild(benchmark::State& state) {
    if (!bench::needPack(state, kCountingPicture)) return;
    RunningGame running(5, &ObjectCountingScene::createScene, 1.0);
    bench::timeBuilds(state, &ObjectCountingScene::createScene);
}
BENCHMARK(BM_ObjectCountingBuild)->Unit(benchmark::kMillisecond);

}  // namespace
