// Shared pieces of the benchmarks.
#pragma once

#include <benchmark/benchmark.h>
#include <eng/Director.h>
#include <eng/Layer.h>
#include <eng/Ref.h>
#include <eng/Renderer.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace bench {

constexpr float kFrame = 1.0f / 60.0f;

/// True when the placeholder asset pack holds `picture` (one the benchmark's scene shows);
/// otherwise the benchmark is skipped with an error that says to build the pack.
bool needPack(benchmark::State& state, const char* picture);

/// A headless director running one game scene on the placeholder pack, as the game leaves
/// it on a phone: the director, the textures and the audio (no device) start afresh, the log
/// is quiet, every random source is seeded with `seed`, the game state is back at launch with
/// the phone layout, then `chooseGame` sets what the scene opens on (which game, which
/// number) and `makeScene()` runs on a 1024 x 768 view. No frame has run yet: `run` them.
/// Going away resets the director and the audio and puts the game state back.
class GameOnPack {
public:
    explicit GameOnPack(eng::Scene* (*makeScene)(), const std::function<void()>& chooseGame = {}, uint32_t seed = 1);
    ~GameOnPack();
    GameOnPack(const GameOnPack&) = delete;
    GameOnPack& operator=(const GameOnPack&) = delete;

    /// Runs the director for `seconds` of frames of 1/60 s (whole frames, rounded down).
    static void run(double seconds);
    /// The running scene's first child: the game's layer.
    static eng::Node* layer();
};

/// Times one whole frame of the running scene per iteration (its updates, timers and
/// actions), no renderer attached.
inline void timeFrames(benchmark::State& state) {
    auto* d = eng::Director::getInstance();
    for (auto _ : state) d->mainLoop(kFrame);
}

/// Times building a whole scene with `makeScene()` per iteration; each one, never run, is
/// cleaned up and released untimed. Given `withoutLayer`, the benchmark is skipped with that
/// error unless the scenes built came with one layer each.
inline void timeBuilds(benchmark::State& state, eng::Scene* (*makeScene)(), const char* withoutLayer = nullptr) {
    size_t layers = 0;
    for (auto _ : state) {
        eng::Scene* scene = makeScene();
        benchmark::DoNotOptimize(scene);
        state.PauseTiming();
        layers += scene->getChildrenCount();
        scene->cleanup();  // a scene never run still holds its actions and timers
        eng::drainReleasePool();
        state.ResumeTiming();
    }
    if (withoutLayer && layers != size_t(state.iterations())) state.SkipWithError(withoutLayer);
}

/// Times drawing the running scene once per iteration with `renderer` (the frame's update
/// runs untimed before each draw) and reports the copies and triangles per frame.
inline void timeDrawnFrames(benchmark::State& state, eng::Renderer* renderer) {
    auto* d = eng::Director::getInstance();
    d->setRenderer(renderer);
    d->drawScene();  // not timed: the first draw makes the renderer's textures
    d->setRenderer(nullptr);
    double copies = 0, triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d->mainLoop(kFrame);  // the next frame's state, drawn below
        d->setRenderer(renderer);
        state.ResumeTiming();
        d->drawScene();
        state.PauseTiming();
        d->setRenderer(nullptr);
        copies += renderer->getStats().rectCopies;
        triangles += renderer->getStats().triangles;
        state.ResumeTiming();
    }
    state.counters["copies/frame"] = copies / double(state.iterations());
    state.counters["triangles/frame"] = triangles / double(state.iterations());
}

}  // namespace bench
