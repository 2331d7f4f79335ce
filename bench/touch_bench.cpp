// What touches cost the engine:
//
//   BM_RemoveNodesWithListeners   removing (with cleanup) one parent of N children, each
//                                 with its own touch listener, from a running scene; the
//                                 argument is N, and "per node" shows how the cost grows

#include <benchmark/benchmark.h>
#include <eng/Director.h>
#include <eng/GLView.h>
#include <eng/Layer.h>
#include <eng/Log.h>
#include <eng/Node.h>
#include <eng/Ref.h>
#include <eng/Touch.h>

#include "BenchSupport.h"

namespace {

void BM_RemoveNodesWithListeners(benchmark::State& state) {
    const int n = int(state.range(0));
    eng::Director::reset();
    eng::setLogToStderr(false);
    auto* d = eng::Director::getInstance();
    auto* view = eng::GLView::createHeadless(eng::Size(1024, 768));
    view->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::EXACT_FIT);
    d->setOpenGLView(view);
    eng::Scene* scene = eng::Scene::create();
    d->runWithScene(scene);
    d->mainLoop(bench::kFrame);
    auto* dispatcher = d->getEventDispatcher();
    for (auto _ : state) {
        state.PauseTiming();
        eng::Node* parent = eng::Node::create();
        for (int i = 0; i < n; ++i) {
            eng::Node* child = eng::Node::create();
            parent->addChild(child);
            auto* l = eng::EventListenerTouchOneByOne::create();
            l->onTouchBegan = [](eng::Touch*) { return true; };
            dispatcher->addEventListenerWithSceneGraphPriority(l, child);
        }
        scene->addChild(parent);
        eng::drainReleasePool();
        state.ResumeTiming();
        parent->removeFromParent();
        state.PauseTiming();
        eng::drainReleasePool();
        state.ResumeTiming();
    }
    state.counters["per node"] = benchmark::Counter(double(n) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    eng::Director::reset();
}
BENCHMARK(BM_RemoveNodesWithListeners)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
