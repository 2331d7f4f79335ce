// Shared pieces of the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <eng/Director.h>
#include <eng/Renderer.h>

namespace bench {

constexpr float kFrame = 1.0f / 60.0f;

/// Heap allocations (operator new) made by the whole program so far; the benchmark binary
/// counts them (touch_bench.cpp), so a benchmark reports how many its measured work makes.
long allocationCount();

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
