// The engine's skeleton and physics on their own:
//
//   BM_SkeletonFrame   one frame of the front-view mascot of the placeholder pack at half its
//                      size (build the `assets` target first): its talking animation updated
//                      by 1/60 s and drawn, its pictures handed to a renderer that only takes them (the
//                      skeleton's own work: poses, slot colours, the quads of its regions)
//   BM_SkeletonFrameSoftware   the same, drawn into a software frame of 1024 x 768 (the
//                      pixels of its pictures added)
//   BM_PhysicsStep     one physics step of ten circles bouncing in an edge box, without
//                      gravity, as the balloon game's world runs
#include <benchmark/benchmark.h>
#include <eng/eng.h>

#include <memory>

#include "BenchSupport.h"

namespace {

using bench::kFrame;

void headlessDirector() {
    eng::Director::reset();
    eng::setLogToStderr(false);
#ifdef TILKO_DEFAULT_ASSETS
    eng::TextureCache::getInstance()->setSearchPath(TILKO_DEFAULT_ASSETS);
#endif
    auto* view = eng::GLView::createHeadless(eng::Size(1024, 768));
    view->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::EXACT_FIT);
    eng::Director::getInstance()->setOpenGLView(view);
}

/// Takes every draw and counts it; draws no pixels.
class TakingRenderer final : public eng::Renderer {
public:
    void beginFrame(const eng::Color4B&) override { _stats = {}; }
    void drawTexture(eng::Texture2D* tex, const eng::Rect&, const eng::AffineTransform& t, const eng::Color3B&, uint8_t,
                     bool, bool) override {
        benchmark::DoNotOptimize(tex);
        benchmark::DoNotOptimize(t.tx);
        ++_stats.rectCopies;
    }
    void drawSolid(const eng::Rect&, const eng::AffineTransform&, const eng::Color4B&) override { ++_stats.fills; }
    void drawTriangles(eng::Texture2D*, const std::vector<Vertex>& v, const eng::AffineTransform&) override {
        _stats.triangles += uint32_t(v.size() / 3);
    }
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};

void skeletonFrames(benchmark::State& state, eng::Renderer* renderer) {
    headlessDirector();
    eng::RefPtr<eng::SkeletonAnimation> mascot(
        eng::SkeletonAnimation::createWithJsonFile("tilko_front.json", "tilko_front.atlas", 0.5f));
    if (mascot->isEmpty()) {
        state.SkipWithError("tilko_front.json is not in the placeholder pack (build the assets target)");
        return;
    }
    mascot->setPosition(512, 200);
    mascot->setAnimation(0, "talk", true);
    renderer->beginFrame(eng::Color4B{0, 0, 0, 255});
    mascot->visit(renderer, eng::AffineTransform::identity(), 255);  // the pictures are made once
    for (auto _ : state) {
        mascot->update(kFrame);
        mascot->visit(renderer, eng::AffineTransform::identity(), 255);
    }
    const eng::Renderer::Stats& drawn = renderer->getStats();  // since the last beginFrame
    state.counters["pictures/frame"] =
        (double(drawn.rectCopies) + double(drawn.triangles) / 2.0) / double(state.iterations() + 1);
    state.counters["bones"] = double(mascot->getSkeletonData() ? mascot->getSkeletonData()->getBones().size() : 0);
    mascot.reset();
    eng::Director::reset();
    eng::drainReleasePool();
}

void BM_SkeletonFrame(benchmark::State& state) {
    TakingRenderer renderer;
    skeletonFrames(state, &renderer);
}
BENCHMARK(BM_SkeletonFrame)->Unit(benchmark::kMicrosecond);

void BM_SkeletonFrameSoftware(benchmark::State& state) {
    auto renderer = eng::Renderer::createSoftware(1024, 768);
    skeletonFrames(state, renderer.get());
}
BENCHMARK(BM_SkeletonFrameSoftware)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStep(benchmark::State& state) {
    headlessDirector();
    auto* scene = eng::PhysicsScene::createWithPhysics();
    eng::PhysicsWorld* world = scene->getPhysicsWorld();
    world->setGravity(eng::Vec2(0, 0));
    world->setAutoStep(false);  // stepped here only
    auto* room = eng::Node::create();
    room->setPosition(512, 384);
    room->setPhysicsBody(eng::PhysicsBody::createEdgeBox(eng::Size(1024, 768), eng::PhysicsMaterial(0.1f, 1.0f, 0.0f)));
    scene->addChild(room);
    for (int i = 0; i < 10; ++i) {
        auto* ball = eng::Node::create();
        ball->setPosition(100.0f + float(i % 5) * 180.0f, 200.0f + float(i / 5) * 300.0f);
        auto* body = eng::PhysicsBody::createCircle(40.0f, eng::PhysicsMaterial(0.1f, 1.0f, 0.0f));
        body->setVelocity(eng::Vec2(150.0f + float(i) * 20.0f, 120.0f - float(i) * 25.0f));
        ball->setPhysicsBody(body);
        scene->addChild(ball);
    }
    eng::Director::getInstance()->runWithScene(scene);
    eng::Director::getInstance()->mainLoop(kFrame);  // the scene runs: the bodies join the world
    for (auto _ : state) world->step(kFrame);
    state.counters["bodies"] = double(world->getAllBodies().size());
    eng::Director::reset();
    eng::drainReleasePool();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
