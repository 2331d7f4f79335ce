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

#include "BenchSupport.h"

#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/GLView.h>
#include <eng/Log.h>
#include <eng/Random.h>
#include <eng/Ref.h>
#include <eng/Sprite.h>
#include <eng/Texture.h>

#include <filesystem>
#include <memory>

#include "core/GameState.h"
#include "games/NumberCountingScene.h"
#include "games/ObjectCountingScene.h"
#include "games/SelectNoScene.h"

namespace {

using bench::kFrame;

const char* assetFolder() {
#ifdef TILKO_DEFAULT_ASSETS
    return TILKO_DEFAULT_ASSETS;
#else
    return "build/assets";
#endif
}

/// A headless director running one game scene on the pack, as the game leaves it.
class RunningGame {
public:
    RunningGame(int game, eng::Scene* (*make)(), double seconds, uint32_t seed = 1, int whichNo = 20,
                int tapToCount = 30) {
        eng::Director::reset();
        eng::setLogToStderr(false);
        eng::seedAll(seed);
        resetGameState();
        isIphone = true;
        I5Width = 44.0f;
        WhichGameMiniGame = game;
        WhichNo = whichNo;
        TapToCount = tapToCount;  // object puzzles of up to twenty
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::TextureCache::getInstance()->setSearchPath(assetFolder());
        eng::AudioEngine::reset();
        eng::AudioEngine::useDevice(false);
        eng::AudioEngine::getInstance()->setSearchPath(assetFolder());
        auto* d = eng::Director::getInstance();
        auto* view = eng::GLView::createHeadless(eng::Size(1024, 768));
        view->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::EXACT_FIT);
        d->setOpenGLView(view);
        d->runWithScene(make());
        run(seconds);
        layer = d->getRunningScene()->getChildren()[0];
    }
    ~RunningGame() {
        eng::Director::reset();
        eng::AudioEngine::reset();
        eng::drainReleasePool();
        resetGameState();
    }
    static void run(double seconds) {
        for (int f = 0; f < int(seconds * 60); ++f) eng::Director::getInstance()->mainLoop(kFrame);
    }
    /// A finger down and up on `node`'s centre, through the device path.
    static void tap(const eng::Node* node) {
        auto* d = eng::Director::getInstance();
        eng::Rect box = node->getWorldBoundingBox();
        eng::Vec2 view = d->convertToUI(eng::Vec2(box.getMidX(), box.getMidY()));
        d->queueTouch(eng::EventDispatcher::Phase::Began, 0, view);
        d->mainLoop(kFrame);
        d->queueTouch(eng::EventDispatcher::Phase::Ended, 0, view);
        d->mainLoop(kFrame);
    }
    static bool packPresent() {
        return std::filesystem::exists(std::filesystem::path(assetFolder()) / "bg_counting_objects.png");
    }
    eng::Node* layer = nullptr;
};

bool needPack(benchmark::State& state) {
    if (RunningGame::packPresent()) return true;
    state.SkipWithError("the placeholder asset pack is missing: build the 'assets' target");
    return false;
}

void timeFrames(benchmark::State& state) {
    auto* d = eng::Director::getInstance();
    for (auto _ : state) d->mainLoop(kFrame);
}

void timeBuilds(benchmark::State& state, eng::Scene* (*make)()) {
    for (auto _ : state) {
        eng::Scene* scene = make();
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        scene->cleanup();  // a scene never run still holds its actions and timers
        eng::drainReleasePool();
        state.ResumeTiming();
    }
}

void BM_NumberCountingFrame(benchmark::State& state) {
    if (!needPack(state)) return;
    RunningGame running(2, &NumberCountingScene::createScene, 6.0);
    auto* game = static_cast<NumberCountingScene*>(running.layer);
    for (int i = 1; i <= 10; ++i) {
        while (game->isTouchLocked()) RunningGame::run(kFrame);
        RunningGame::tap(game->getObject(i));
    }
    timeFrames(state);
}
BENCHMARK(BM_NumberCountingFrame)->Unit(benchmark::kMicrosecond);

void BM_NumberCountingBuild(benchmark::State& state) {
    if (!needPack(state)) return;
    RunningGame running(2, &NumberCountingScene::createScene, 1.0);
    timeBuilds(state, &NumberCountingScene::createScene);
}
BENCHMARK(BM_NumberCountingBuild)->Unit(benchmark::kMillisecond);

void BM_PickerBuild(benchmark::State& state) {
    if (!needPack(state)) return;
    RunningGame running(2, &SelectNoScene::createScene, 1.0);
    timeBuilds(state, &SelectNoScene::createScene);
}
BENCHMARK(BM_PickerBuild)->Unit(benchmark::kMillisecond);

void BM_ObjectCountingFrame(benchmark::State& state) {
    if (!needPack(state)) return;
    // The first seed whose puzzle has all twenty objects.
    std::unique_ptr<RunningGame> running;
    for (uint32_t seed = 1; !running || static_cast<ObjectCountingScene*>(running->layer)->getCount() != 20; ++seed) {
        running.reset();
        running = std::make_unique<RunningGame>(5, &ObjectCountingScene::createScene, 2.0, seed);
    }
    timeFrames(state);
}
BENCHMARK(BM_ObjectCountingFrame)->Unit(benchmark::kMicrosecond);

void BM_ObjectCountingBuild(benchmark::State& state) {
    if (!needPack(state)) return;
    RunningGame running(5, &ObjectCountingScene::createScene, 1.0);
    timeBuilds(state, &ObjectCountingScene::createScene);
}
BENCHMARK(BM_ObjectCountingBuild)->Unit(benchmark::kMillisecond);

}  // namespace
