// Number tracing's costs, on the placeholder asset pack (build the `assets` target first):
//
//   BM_TracingFrame  one whole frame of the tracing scene, no renderer attached: the button
//                    dimming, the timers and every action under way (clouds, rocking and
//                    breathing trees, the hint hand on its spline); argument 1: after the
//                    number is written, with its celebration on every piece and the particles
//   BM_TracingMove   one touch move over the number with the pixel test of the piece that is
//                    due (the finger beside the stroke, so the test runs and misses, as for
//                    most moves); reports the allocations per move
//   BM_TracingBuild  building a whole tracing scene with the texture cache warm and a
//                    tracing scene running, as when next opens the following number
//   BM_TracingArt    drawing the tracing art from scratch and encoding it as PNG: the 20
//                    outlines, 70 stroke guides and 371 pieces, on one core
//
// The scene runs 5 s before measuring, so the introduction is over and the hand is riding.
#include <benchmark/benchmark.h>
#include <eng/Director.h>
#include <eng/Touch.h>

#include <algorithm>
#include <vector>

#include "AllocationCount.h"
#include "BenchSupport.h"
#include "Pictures.h"
#include "Png.h"
#include "core/GameState.h"
#include "core/TracingStrokes.h"
#include "games/AbcWriteCapital.h"

// The program's allocations are counted once for every benchmark (tests/support/alloc/AllocationCount.cpp).

namespace {

using bench::kFrame;

constexpr const char* kTracingPicture = "character_8_2_1.png";

/// A headless director running the tracing scene for number n on the pack.
class RunningTracing : public bench::GameOnPack {
public:
    explicit RunningTracing(int n)
        : GameOnPack(&AbcWriteCapital::createScene, [n] {
              WhichGameMiniGame = 1;
              whichCapitalLetter = n;
          }) {
        run(5.0);
        game = dynamic_cast<AbcWriteCapital*>(layer());
    }
    /// A finger along every stroke, four points a frame, lifted at each stroke's end.
    void writeNumber() {
        auto* d = eng::Director::getInstance();
        using Phase = eng::EventDispatcher::Phase;
        for (int s = 1; s <= tracing::strokeCount[game->getNumber()]; ++s) {
            const std::vector<eng::Vec2>& path = game->getHintPath(game->getNumber(), s);
            const float length = tracing::pathLength(path);
            d->queueTouch(Phase::Began, 0, d->convertToUI(path.front()));
            d->mainLoop(kFrame);
            for (float along = 4; along < length; along += 4) {
                d->queueTouch(Phase::Moved, 0, d->convertToUI(tracing::pointAlong(path, along)));
                d->mainLoop(kFrame);
            }
            d->queueTouch(Phase::Ended, 0, d->convertToUI(path.back()));
            d->mainLoop(kFrame);
        }
    }
    AbcWriteCapital* game = nullptr;
};

void BM_TracingFrame(benchmark::State& state) {
    if (!bench::needPack(state, kTracingPicture)) return;
    RunningTracing running(8);
    if (state.range(0) == 1) {
        running.writeNumber();
        if (!running.game->isLevelDone()) {
            state.SkipWithError("the number was not written");
            return;
        }
    }
    bench::timeFrames(state);
}
BENCHMARK(BM_TracingFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TracingMove(benchmark::State& state) {
    if (!bench::needPack(state, kTracingPicture)) return;
    RunningTracing running(8);
    AbcWriteCapital* game = running.game;
    // Two points beside the first piece of the 8, inside its picture's box: the piece is due,
    // the pixel test runs, and the finger is not on it.
    const eng::Vec2 start = game->getHintPath(8, 1).front();
    auto* d = eng::Director::getInstance();
    eng::Touch touch(0, d->convertToUI(start + eng::Vec2(0, 40)));
    const eng::Vec2 a = d->convertToUI(start + eng::Vec2(0, 40)), b = d->convertToUI(start + eng::Vec2(30, 40));
    game->onTouchesMoved(&touch);  // the hit test's render target is made once, here
    long before = allocations::count();
    bool flip = false;
    for (auto _ : state) {
        touch.moveTo(flip ? a : b);
        flip = !flip;
        game->onTouchesMoved(&touch);
    }
    state.counters["allocations/move"] =
        double(allocations::count() - before) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    if (game->getStartIndex() != 1) state.SkipWithError("a move beside the stroke filled a piece");
    // The same touch on the stroke fills the piece: the test above ran the pixel test.
    touch.moveTo(d->convertToUI(start));
    game->onTouchesMoved(&touch);
    if (game->getStartIndex() != 2) state.SkipWithError("the pixel test does not find the piece under the finger");
}
BENCHMARK(BM_TracingMove)->Unit(benchmark::kMicrosecond);

void BM_TracingBuild(benchmark::State& state) {
    if (!bench::needPack(state, kTracingPicture)) return;
    RunningTracing running(18);  // the most strokes and nearly the most pieces
    bench::timeBuilds(state, &AbcWriteCapital::createScene, "a tracing scene came without its layer");
}
BENCHMARK(BM_TracingBuild)->Unit(benchmark::kMillisecond);

void BM_TracingArt(benchmark::State& state) {
    std::vector<const assets::Entry*> art;
    for (const assets::Entry& e : assets::manifest())
        if (e.family == "capital_%d.png" || e.family == "line_%d_2_%d.png" || e.family == "character_%d_2_%d.png")
            art.push_back(&e);
    size_t bytes = 0;
    for (auto _ : state)
        for (const assets::Entry* e : art) bytes += gen::encodePng(gen::drawPicture(*e)).size();
    state.counters["pictures"] = double(art.size());
    state.counters["bytes"] = double(bytes) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_TracingArt)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
