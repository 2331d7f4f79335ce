// The scooter ride's costs, on the placeholder asset pack (build the `assets` target first):
//
//   BM_RideUpdate   the ride's own per-frame update while riding: scrolling the five layers,
//                   recycling the tiles, testing the numbers on their way against the bike
//   BM_RideFrame    one whole frame of the riding scene, no renderer attached: the update,
//                   the timers (numbers, trees, clouds, the engine sound) and the actions
//   BM_RideRender   one software-rendered 1024 x 768 frame of the ride under way
//   BM_RideBuild    building a whole ride scene with the texture cache warm and a ride
//                   running, as when the world map opens it a second time
//
// The ride is held for 20 s before measuring, so numbers, tree groups and clouds are on
// their way across the screen.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/GLView.h>
#include <eng/Log.h>
#include <eng/Random.h>
#include <eng/Ref.h>
#include <eng/Renderer.h>
#include <eng/Texture.h>

#include <filesystem>

#include "core/GameState.h"
#include "games/BikeRide.h"

namespace {

using bench::kFrame;

const char* assetFolder() {
#ifdef TILKO_DEFAULT_ASSETS
    return TILKO_DEFAULT_ASSETS;
#else
    return "build/assets";
#endif
}

/// A headless director running one scooter ride on the pack, with the ride button held.
class RunningRide {
public:
    RunningRide() {
        eng::Director::reset();
        eng::setLogToStderr(false);
        eng::seedAll(1);
        resetGameState();
        isIphone = true;
        I5Width = 44.0f;
        WhichGameMiniGame = 9;
        eng::TextureCache::getInstance()->removeAllTextures();
        eng::TextureCache::getInstance()->setSearchPath(assetFolder());
        eng::AudioEngine::reset();
        eng::AudioEngine::useDevice(false);
        eng::AudioEngine::getInstance()->setSearchPath(assetFolder());
        auto* d = eng::Director::getInstance();
        auto* view = eng::GLView::createHeadless(eng::Size(1024, 768));
        view->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::EXACT_FIT);
        d->setOpenGLView(view);
        d->runWithScene(BikeRide::createScene());
        d->mainLoop(kFrame);
        ride = dynamic_cast<BikeRide*>(d->getRunningScene()->getChildren()[0]);
        eng::Rect button = ride->getRideButton()->getWorldBoundingBox();
        d->queueTouch(eng::EventDispatcher::Phase::Began, 0,
                      d->convertToUI(eng::Vec2(button.getMidX(), button.getMidY())));
        for (int f = 0; f < 20 * 60; ++f) d->mainLoop(kFrame);
    }
    ~RunningRide() {
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::Director::reset();
        eng::AudioEngine::reset();
        eng::drainReleasePool();
        resetGameState();
    }
    static bool packPresent() {
        return std::filesystem::exists(std::filesystem::path(assetFolder()) / "bg_bike_ride_1.png");
    }
    BikeRide* ride = nullptr;
};

bool needPack(benchmark::State& state) {
    if (RunningRide::packPresent()) return true;
    state.SkipWithError("the placeholder asset pack is missing: build the 'assets' target");
    return false;
}

void BM_RideUpdate(benchmark::State& state) {
    if (!needPack(state)) return;
    RunningRide running;
    if (!running.ride || !running.ride->isRiding()) {
        state.SkipWithError("the ride did not start");
        return;
    }
    for (auto _ : state) running.ride->update(kFrame);
}
BENCHMARK(BM_RideUpdate)->Unit(benchmark::kMicrosecond);

void BM_RideFrame(benchmark::State& state) {
    if (!needPack(state)) return;
    RunningRide running;
    auto* d = eng::Director::getInstance();
    for (auto _ : state) d->mainLoop(kFrame);
}
// 30 s of frames at most: the ride stays under way (it ends after its twentieth number).
BENCHMARK(BM_RideFrame)->Iterations(1800)->Unit(benchmark::kMicrosecond);

void BM_RideRender(benchmark::State& state) {
    if (!needPack(state)) return;
    RunningRide running;
    auto renderer = eng::Renderer::createSoftware(1024, 768);
    bench::timeDrawnFrames(state, renderer.get());
}
BENCHMARK(BM_RideRender)->Unit(benchmark::kMillisecond);

void BM_RideBuild(benchmark::State& state) {
    if (!needPack(state)) return;
    RunningRide running;
    size_t layers = 0;
    for (auto _ : state) {
        eng::Scene* scene = BikeRide::createScene();
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        layers += scene->getChildrenCount();
        scene->cleanup();  // a scene never run still holds its actions and timers
        eng::drainReleasePool();
        state.ResumeTiming();
    }
    if (layers != size_t(state.iterations())) state.SkipWithError("a ride scene came without its layer");
}
BENCHMARK(BM_RideBuild)->Unit(benchmark::kMillisecond);

}  // namespace
