// The benchmarks' headless game on the placeholder asset pack (BenchSupport.h).
#include "BenchSupport.h"

#include <eng/Audio.h>
#include <eng/GLView.h>
#include <eng/Layer.h>
#include <eng/Log.h>
#include <eng/Random.h>
#include <eng/Ref.h>
#include <eng/Texture.h>

#include <filesystem>

#include "core/GameState.h"

namespace bench {

namespace {

/// The pack the build generates (the `assets` target).
const char* assetFolder() {
#ifdef TILKO_DEFAULT_ASSETS
    return TILKO_DEFAULT_ASSETS;
#else
    // Relative, so it resolves against the working directory the benchmark is started from.
    return "build/assets";
#endif
}

}  // namespace

bool needPack(benchmark::State& state, const char* picture) {
    // Looks in the same folder that GameOnPack sets as the texture search path, and tests this one
    // picture only. On false the caller should return before building a scene.
    if (std::filesystem::exists(std::filesystem::path(assetFolder()) / picture)) return true;
    state.SkipWithError("the placeholder asset pack is missing: build the 'assets' target");
    return false;
}

GameOnPack::GameOnPack(eng::Scene* (*makeScene)(), const std::function<void()>& chooseGame, uint32_t seed) {
    eng::Director::reset();
    eng::setLogToStderr(false);
    eng::seedAll(seed);
    resetGameState();
    isIphone = true;
    I5Width = 44.0f;
    // Runs after resetGameState(), which would otherwise wipe its choices, and before makeScene()
    // builds from them. The default empty function tests false and is skipped.
    if (chooseGame) chooseGame();
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::TextureCache::getInstance()->setSearchPath(assetFolder());
    eng::AudioEngine::reset();
    eng::AudioEngine::useDevice(false);
    auto* d = eng::Director::getInstance();
    auto* view = eng::GLView::createHeadless(eng::Size(1024, 768));
    // The design size equals the view size, so EXACT_FIT scales both axes by 1.
    view->setDesignResolutionSize(1024, 768, eng::ResolutionPolicy::EXACT_FIT);
    d->setOpenGLView(view);
    d->runWithScene(makeScene());
}

GameOnPack::~GameOnPack() {
    eng::Director::getInstance()->setRenderer(nullptr);  // a drawing benchmark's renderer is gone by now
    eng::Director::reset();
    eng::AudioEngine::reset();
    eng::drainReleasePool();
    resetGameState();
}

void GameOnPack::run(double seconds) {
    auto* d = eng::Director::getInstance();
    // The cast truncates: 0.5 s gives 30 frames, while 0.01 s gives 0.6 and so none.
    for (int f = 0; f < int(seconds * 60); ++f) d->mainLoop(kFrame);
}

// Needs a running scene with at least one child, as index 0 is read directly.
eng::Node* GameOnPack::layer() { return eng::Director::getInstance()->getRunningScene()->getChildren()[0]; }

}  // namespace bench
