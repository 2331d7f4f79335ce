// The world map's costs, on the placeholder asset pack (build the `assets` target first):
//
//   BM_WorldMapUpdate   one frame of the running map with every idle motion under way:
//                       per-frame updates, timers and actions, no renderer attached
//   BM_WorldMapRender   one software-rendered 1024 x 768 frame of the map's view; the
//                       argument is the scroll offset (the left end, and the middle of the
//                       world with the hen house and the pond)
//   BM_WorldMapTouchDown  one finger put down on the running map's sky and lifted: the
//                       touch-down's dispatch (front-to-back order, the map's chain of
//                       tests) is timed, with its heap allocations per touch
//   BM_WorldMapBuild    building a whole map scene (193 slots, balloons, clouds, flock, the
//                       mascot) with the texture cache warm and a map running, as when a
//                       game hands back to the map
//
// The map runs 6 s before measuring, so the ride-in is over, the arrows are in and the
// balloons, birds, clouds and trees are all moving.
#include <benchmark/benchmark.h>
#include <eng/Director.h>
#include <eng/Renderer.h>

#include <memory>
#include <string>

#include "AllocationCount.h"
#include "BenchSupport.h"
#include "core/GameState.h"
#include "world/DemoLavelScreen.h"

namespace {

using bench::kFrame;

constexpr const char* kMapPicture = "bg_day.png";

/// A headless director running one world map on the pack, as start-up leaves the game,
/// scrolled to `offset`.
class RunningMap : public bench::GameOnPack {
public:
    explicit RunningMap(float offset)
        : GameOnPack(&DemoLavelScreen::createScene, [offset] { worldLastPos = eng::Vec2(offset, 0.0f); }) {
        run(6.0);
    }
};

void BM_WorldMapUpdate(benchmark::State& state) {
    if (!bench::needPack(state, kMapPicture)) return;
    RunningMap map(0.0f);
    bench::timeFrames(state);
}
BENCHMARK(BM_WorldMapUpdate)->Unit(benchmark::kMicrosecond);

void BM_WorldMapTouchDown(benchmark::State& state) {
    if (!bench::needPack(state, kMapPicture)) return;
    RunningMap map(0.0f);
    auto* d = eng::Director::getInstance();
    auto* dispatcher = d->getEventDispatcher();
    eng::Node* scene = d->getRunningScene();
    const eng::Vec2 sky = d->convertToUI(eng::Vec2(300, 740));
    using Phase = eng::EventDispatcher::Phase;
    long allocations = 0;
    for (auto _ : state) {
        long before = allocations::count();
        dispatcher->dispatchTouch(Phase::Began, 0, sky, scene);
        allocations += allocations::count() - before;
        state.PauseTiming();
        dispatcher->dispatchTouch(Phase::Ended, 0, sky, scene);
        d->mainLoop(kFrame);  // what the touch set going runs its frame
        state.ResumeTiming();
    }
    state.counters["allocations"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_WorldMapTouchDown)->Unit(benchmark::kMicrosecond);

void BM_WorldMapRender(benchmark::State& state) {
    if (!bench::needPack(state, kMapPicture)) return;
    RunningMap map(float(state.range(0)));
    auto renderer = eng::Renderer::createSoftware(1024, 768);
    bench::timeDrawnFrames(state, renderer.get());
}
BENCHMARK(BM_WorldMapRender)->Arg(0)->Arg(-5496)->Unit(benchmark::kMillisecond);

void BM_WorldMapBuild(benchmark::State& state) {
    if (!bench::needPack(state, kMapPicture)) return;
    RunningMap map(0.0f);
    bench::timeBuilds(state, &DemoLavelScreen::createScene);
}
BENCHMARK(BM_WorldMapBuild)->Unit(benchmark::kMillisecond);

}  // namespace
