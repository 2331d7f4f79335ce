// The title screen played end to end, headless, with drawing off: start-up, then a minute
// of game time (3600 frames of 1/60 s) with the idle loops and a few toy taps.
#include <benchmark/benchmark.h>
#include <eng/eng.h>

#include "core/AppDelegate.h"
#include "core/GameState.h"
#include "platform/NativeEntry.h"

namespace {

void launchHeadless() {
    eng::Director::reset();
    eng::AudioEngine::reset();
    eng::AudioEngine::useDevice(false);
    eng::setLogToStderr(false);
#ifdef TILKO_DEFAULT_ASSETS
    eng::TextureCache::getInstance()->setSearchPath(TILKO_DEFAULT_ASSETS);
#endif
    eng::seedAll(1);
    resetGameState();
    auto* view = eng::GLView::createHeadless(eng::Size(1024, 768));
    eng::Director::getInstance()->setOpenGLView(view);
    eng_app_init(nullptr);
    appDelegate()->initGLContextAttrs();
    appDelegate()->applicationDidFinishLaunching();
}

void tapAt(eng::Director* d, float x, float y) {
    d->queueTouch(eng::EventDispatcher::Phase::Began, 0, d->convertToUI({x, y}));
    d->mainLoop(1.0f / 60.0f);
    d->queueTouch(eng::EventDispatcher::Phase::Ended, 0, d->convertToUI({x, y}));
}

void BM_TitleScreenMinute(benchmark::State& state) {
    for (auto _ : state) {
        launchHeadless();
        auto* d = eng::Director::getInstance();
        for (int frame = 0; frame < 3600; ++frame) {
            if (frame % 600 == 300) tapAt(d, 857, 120);  // the cat
            if (frame % 600 == 450) tapAt(d, 380, 268);  // a cube
            d->mainLoop(1.0f / 60.0f);
        }
        benchmark::DoNotOptimize(d->getTotalFrames());
    }
    eng::Director::reset();
    destroyAppDelegate();
}
BENCHMARK(BM_TitleScreenMinute)->Unit(benchmark::kMillisecond);

}  // namespace
