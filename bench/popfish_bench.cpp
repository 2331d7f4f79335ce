// Balloon pop's and min/max fishing's costs, on the placeholder asset pack (build the
// `assets` target first):
//
//   BM_BalloonPopPhysicsStep  one step of the game's own world: ten bouncing balloons, the
//                             wall box and the mascot's obstacle, as the scene builds them
//   BM_BalloonPopFrame        one whole frame of the running balloon game, no renderer
//                             attached: timers (push, clouds), actions, the physics step
//   BM_BalloonPopBuild        building a whole balloon scene with the texture cache warm and
//                             a balloon game running, as when next starts a new one
//   BM_FishingUpdate          the fishing game's own per-frame update (the hook follows the rope)
//   BM_FishingFrame           one whole frame of the running fishing game, no renderer
//                             attached: the update, the idle check, fish, clouds, actions
//   BM_FishingBuild           building a whole fishing scene with the texture cache warm
//
// Each game runs 10 s before measuring, so its introduction is over, balloons have been
// pushed, and fish and clouds are on their way.
#include <benchmark/benchmark.h>
#include <eng/Director.h>
#include <eng/Physics.h>
#include <eng/Renderer.h>

#include "BenchSupport.h"
#include "core/GameState.h"
#include "games/BallonPop.h"
#include "games/FindMaxNumber.h"

namespace {

using bench::kFrame;

constexpr const char* kBalloonPicture = "bg_balloon_pop.png";

/// A headless director running one scene of a game on the pack, as the world map opens it.
template <class Game>
class Running : public bench::GameOnPack {
public:
    Running(int whichGame, eng::Scene* (*make)()) : GameOnPack(make, [whichGame] { WhichGameMiniGame = whichGame; }) {
        eng::Director::getInstance()->mainLoop(kFrame);
        game = dynamic_cast<Game*>(layer());
        run(10.0);
    }
    Game* game = nullptr;
};

void BM_BalloonPopPhysicsStep(benchmark::State& state) {
    if (!bench::needPack(state, kBalloonPicture)) return;
    Running<BallonPop> running(3, &BallonPop::createScene);
    eng::PhysicsWorld* world = running.game ? running.game->getPhysicsWorld() : nullptr;
    if (!world || world->getAllBodies().size() != 12) {
        state.SkipWithError("the balloon world is not the game's ten balloons, walls and obstacle");
        return;
    }
    for (auto _ : state) world->step(kFrame);
}
BENCHMARK(BM_BalloonPopPhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_BalloonPopFrame(benchmark::State& state) {
    if (!bench::needPack(state, kBalloonPicture)) return;
    Running<BallonPop> running(3, &BallonPop::createScene);
    bench::timeFrames(state);
}
BENCHMARK(BM_BalloonPopFrame)->Unit(benchmark::kMicrosecond);

void BM_BalloonPopRender(benchmark::State& state) {
    if (!bench::needPack(state, kBalloonPicture)) return;
    Running<BallonPop> running(3, &BallonPop::createScene);
    auto renderer = eng::Renderer::createSoftware(1024, 768);
    bench::timeDrawnFrames(state, renderer.get());
}
BENCHMARK(BM_BalloonPopRender)->Unit(benchmark::kMillisecond);

void BM_BalloonPopBuild(benchmark::State& state) {
    if (!bench::needPack(state, kBalloonPicture)) return;
    Running<BallonPop> running(3, &BallonPop::createScene);
    bench::timeBuilds(state, &BallonPop::createScene, "a scene came without its layer");
}
BENCHMARK(BM_BalloonPopBuild)->Unit(benchmark::kMillisecond);

void BM_FishingUpdate(benchmark::State& state) {
    if (!bench::needPack(state, kBalloonPicture)) return;
    Running<FindMaxNumber> running(6, &FindMaxNumber::createScene);
    if (!running.game) {
        state.SkipWithError("no fishing game");
        return;
    }
    for (auto _ : state) running.game->update(kFrame);
}
BENCHMARK(BM_FishingUpdate)->Unit(benchmark::kMicrosecond);

void BM_FishingFrame(benchmark::State& state) {
    if (!bench::needPack(state, kBalloonPicture)) return;
    Running<FindMaxNumber> running(6, &FindMaxNumber::createScene);
    bench::timeFrames(state);
}
BENCHMARK(BM_FishingFrame)->Unit(benchmark::kMicrosecond);

void BM_FishingBuild(benchmark::State& state) {
    if (!bench::needPack(state, kBalloonPicture)) return;
    Running<FindMaxNumber> running(6, &FindMaxNumber::createScene);
    bench::timeBuilds(state, &FindMaxNumber::createScene, "a scene came without its layer");
}
BENCHMARK(BM_FishingBuild)->Unit(benchmark::kMillisecond);

}  // namespace
