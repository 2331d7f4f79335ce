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
#include <eng/Director.h>
#include <eng/Renderer.h>

#include "BenchSupport.h"
#include "core/GameState.h"
#include "games/BikeRide.h"

namespace {

using bench::kFrame;

constexpr const char* kRidePicture = "bg_bike_ride_1.png";

/// A headless director running one scooter ride on the pack, with the ride button held.
class RunningRide : public bench::GameOnPack {
public:
    RunningRide() : GameOnPack(&BikeRide::createScene, [] { WhichGameMiniGame = 9; }) {
        auto* d = eng::Director::getInstance();
        d->mainLoop(kFrame);
        ride = dynamic_cast<BikeRide*>(layer());
        eng::Rect button = ride->getRideButton()->getWorldBoundingBox();
        d->queueTouch(eng::EventDispatcher::Phase::Began, 0,
                      d->convertToUI(eng::Vec2(button.getMidX(), button.getMidY())));
        run(20.0);
    }
    BikeRide* ride = nullptr;
};

void BM_RideUpdate(benchmark::State& state) {
    if (!bench::needPack(state, kRidePicture)) return;
    RunningRide running;
    if (!running.ride || !running.ride->isRiding()) {
        state.SkipWithError("the ride did not start");
        return;
    }
    for (auto _ : state) running.ride->update(kFrame);
}
BENCHMARK(BM_RideUpdate)->Unit(benchmark::kMicrosecond);

void BM_RideFrame(benchmark::State& state) {
    if (!bench::needPack(state, kRidePicture)) return;
    RunningRide running;
    bench::timeFrames(state);
}
// 30 s of frames at most: the ride stays under way (it ends after its twentieth number).
BENCHMARK(BM_RideFrame)->Iterations(1800)->Unit(benchmark::kMicrosecond);

void BM_RideRender(benchmark::State& state) {
    if (!bench::needPack(state, kRidePicture)) return;
    RunningRide running;
    auto renderer = eng::Renderer::createSoftware(1024, 768);
    bench::timeDrawnFrames(state, renderer.get());
}
BENCHMARK(BM_RideRender)->Unit(benchmark::kMillisecond);

void BM_RideBuild(benchmark::State& state) {
    if (!bench::needPack(state, kRidePicture)) return;
    RunningRide running;
    bench::timeBuilds(state, &BikeRide::createScene, "a ride scene came without its layer");
}
BENCHMARK(BM_RideBuild)->Unit(benchmark::kMillisecond);

}  // namespace
