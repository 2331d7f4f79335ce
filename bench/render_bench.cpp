// Frame cost of a busy screen: a full-screen 1024 x 768 background and 300 sprites of
// 64 x 64 with soft alpha edges, each running a repeat-forever sequence of moves and turns.
//
//   BM_SceneUpdate          one frame of scheduler and actions (no renderer attached)
//   BM_SceneRender          one software frame of the scene through our renderer (pixman)
//   BM_SceneRenderSdl       the same through our renderer on SDL's software renderer
//   BM_SceneStraightToSdl   the same quads and triangles sent straight to SDL's software
//                           renderer by hand, in the same run, so our overhead is a ratio
//   BM_PixelTest            one node drawn into a 1 x 1 render target and its pixel read back
//
// The render benchmarks take an argument: 0 = the sprites only move (every quad upright,
// copied as rectangles); 1 = moves and full turns, staggered so a quarter of the sprites are
// turning at any moment (those go through the affine path). The pictures are sampled nearest,
// as SDL's software renderer samples, so both draw the same; BM_SceneRender/2 is 1 with
// bilinear sampling (the textures' default).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <eng/Actions.h>
#include <eng/Director.h>
#include <eng/GLView.h>
#include <eng/Layer.h>
#include <eng/Log.h>
#include <eng/RenderTexture.h>
#include <eng/Renderer.h>
#include <eng/Sprite.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchSupport.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kSprites = 300;
constexpr int kSpriteSide = 64;
using bench::kFrame;

std::vector<uint8_t> backgroundPixels() {
    std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = px.data() + (size_t(y) * kWidth + x) * 4;
            p[0] = uint8_t(x / 4), p[1] = uint8_t(y / 3), p[2] = 160, p[3] = 255;
        }
    return px;
}

/// A disc with a soft edge: opaque inside, alpha falling to 0 over the last 4 pixels.
std::vector<uint8_t> discPixels() {
    std::vector<uint8_t> px(size_t(kSpriteSide) * kSpriteSide * 4);
    float c = kSpriteSide / 2.0f;
    for (int y = 0; y < kSpriteSide; ++y)
        for (int x = 0; x < kSpriteSide; ++x) {
            float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            float a = std::clamp((c - d) / 4.0f, 0.0f, 1.0f);
            uint8_t* p = px.data() + (size_t(y) * kSpriteSide + x) * 4;
            p[0] = 250, p[1] = uint8_t(80 + x * 2), p[2] = uint8_t(40 + y * 3), p[3] = uint8_t(a * 255.0f);
        }
    return px;
}

/// A headless director running the scene, staggered so the sprites are in every phase.
class BusyScene {
public:
    explicit BusyScene(bool turning, bool linear = false) {
        eng::Director::reset();
        eng::setLogToStderr(false);
        auto* d = eng::Director::getInstance();
        auto* view = eng::GLView::createHeadless(eng::Size(kWidth, kHeight));
        view->setDesignResolutionSize(kWidth, kHeight, eng::ResolutionPolicy::EXACT_FIT);
        d->setOpenGLView(view);
        scene = eng::Scene::create();
        d->runWithScene(scene);
        d->mainLoop(kFrame);

        bgTexture =
            eng::RefPtr<eng::Texture2D>(eng::Texture2D::createWithPixels(kWidth, kHeight, backgroundPixels(), "bg"));
        discTexture = eng::RefPtr<eng::Texture2D>(
            eng::Texture2D::createWithPixels(kSpriteSide, kSpriteSide, discPixels(), "disc"));
        auto mode = linear ? eng::Texture2D::ScaleMode::Linear : eng::Texture2D::ScaleMode::Nearest;
        bgTexture->setScaleMode(mode);
        discTexture->setScaleMode(mode);
        background = eng::Sprite::createWithTexture(bgTexture.get(), "bg");
        background->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        scene->addChild(background);
        for (int i = 0; i < kSprites; ++i) {
            eng::Sprite* s = eng::Sprite::createWithTexture(discTexture.get(), "disc");
            s->setPosition(40.0f + float((i % 20) * 48), 40.0f + float((i / 20) * 46));
            scene->addChild(s);
            sprites.push_back(s);
        }
        // Start the sprites over two seconds of a four-second round: with a turn of 0.5 s
        // after each 1.5 s move, a quarter of them are turning in any frame.
        for (int f = 0; f < 120; ++f) {
            for (int i = f; i < kSprites; i += 120) sprites[size_t(i)]->runAction(makeLoop(turning));
            d->mainLoop(kFrame);
        }
    }
    ~BusyScene() {
        eng::Director::getInstance()->setRenderer(nullptr);
        eng::Director::reset();
        eng::drainReleasePool();
    }

    static eng::Action* makeLoop(bool turning) {
        using namespace eng;
        if (!turning)
            return RepeatForever::create(
                Sequence::create(MoveBy::create(2.0f, Vec2(40, 0)), MoveBy::create(2.0f, Vec2(-40, 0))));
        return RepeatForever::create(Sequence::create(MoveBy::create(1.5f, Vec2(40, 0)), RotateBy::create(0.5f, 360.0f),
                                                      MoveBy::create(1.5f, Vec2(-40, 0)),
                                                      RotateBy::create(0.5f, -360.0f)));
    }

    eng::Scene* scene = nullptr;
    eng::Sprite* background = nullptr;
    std::vector<eng::Sprite*> sprites;
    eng::RefPtr<eng::Texture2D> bgTexture, discTexture;
};

void BM_SceneUpdate(benchmark::State& state) {
    BusyScene busy(true);
    auto* d = eng::Director::getInstance();
    for (auto _ : state) d->mainLoop(kFrame);
    state.counters["sprites"] = kSprites;
}
BENCHMARK(BM_SceneUpdate)->Unit(benchmark::kMicrosecond);

void BM_SceneRender(benchmark::State& state) {
    BusyScene busy(state.range(0) != 0, state.range(0) == 2);
    auto renderer = eng::Renderer::createSoftware(kWidth, kHeight);
    bench::timeDrawnFrames(state, renderer.get());
}
BENCHMARK(BM_SceneRender)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

/// The same scene through our renderer on SDL's software renderer (what drew every software
/// frame before the compositing one).
void BM_SceneRenderSdl(benchmark::State& state) {
    BusyScene busy(state.range(0) != 0);
    auto renderer = eng::Renderer::createSdlSoftware(kWidth, kHeight);
    bench::timeDrawnFrames(state, renderer.get());
}
BENCHMARK(BM_SceneRenderSdl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The same picture by hand: SDL's software renderer on an RGBA32 surface, one SDL texture
/// per picture, each sprite copied as a rectangle when upright and as two triangles else.
class StraightSdl {
public:
    StraightSdl(const BusyScene& busy) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        bg = upload(busy.bgTexture.get());
        SDL_SetTextureBlendMode(bg, SDL_BLENDMODE_NONE);  // the background is opaque
        disc = upload(busy.discTexture.get());
    }
    ~StraightSdl() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    SDL_Texture* upload(eng::Texture2D* t) {
        SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                             t->getPixelsWide(), t->getPixelsHigh());
        SDL_UpdateTexture(tex, nullptr, t->getPixels().data(), t->getPixelsWide() * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        return tex;
    }
    void draw(const BusyScene& busy, int& copies, int& triangles) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, bg, nullptr, nullptr);
        const float side = float(kSpriteSide);
        for (eng::Sprite* s : busy.sprites) {
            const eng::AffineTransform& t = s->getNodeToParentTransform();
            if (std::fabs(t.b) * side < 1e-3f && std::fabs(t.c) * side < 1e-3f) {
                SDL_Rect dst{int(std::lround(t.tx)), int(std::lround(kHeight - t.ty - t.d * side)),
                             int(std::lround(t.a * side)), int(std::lround(t.d * side))};
                SDL_RenderCopy(renderer, disc, nullptr, &dst);
                ++copies;
            } else {
                auto corner = [&](float x, float y, float u, float v) {
                    return SDL_Vertex{
                        {t.a * x + t.c * y + t.tx, kHeight - (t.b * x + t.d * y + t.ty)}, {255, 255, 255, 255}, {u, v}};
                };
                SDL_Vertex v[4] = {corner(0, 0, 0, 1), corner(side, 0, 1, 1), corner(side, side, 1, 0),
                                   corner(0, side, 0, 0)};
                static const int quad[6] = {0, 1, 2, 0, 2, 3};
                SDL_RenderGeometry(renderer, disc, v, 4, quad, 6);
                triangles += 2;
            }
        }
        SDL_RenderFlush(renderer);
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* bg = nullptr;
    SDL_Texture* disc = nullptr;
};

void BM_SceneStraightToSdl(benchmark::State& state) {
    BusyScene busy(state.range(0) != 0);
    StraightSdl sdl(busy);
    auto* d = eng::Director::getInstance();
    int copies = 0, triangles = 0;
    sdl.draw(busy, copies, triangles);
    copies = triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d->mainLoop(kFrame);
        state.ResumeTiming();
        sdl.draw(busy, copies, triangles);
    }
    state.counters["copies/frame"] = double(copies) / double(state.iterations());
    state.counters["triangles/frame"] = double(triangles) / double(state.iterations());
}
BENCHMARK(BM_SceneStraightToSdl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The pixel hit test: one 64 x 64 sprite placed so a point of it is on the single pixel.
void BM_PixelTest(benchmark::State& state) {
    BusyScene busy(false);
    eng::RefPtr<eng::RenderTexture> rt(eng::RenderTexture::create(1, 1));
    eng::Sprite* s = busy.sprites.front();
    int hits = 0;
    int i = 0;
    for (auto _ : state) {
        eng::Vec2 pos = s->getPosition(), anchor = s->getAnchorPoint();
        s->setAnchorPoint(eng::Vec2::ANCHOR_BOTTOM_LEFT);
        s->setPosition(-eng::Vec2(float(i++ % kSpriteSide), 32.0f));
        rt->beginWithClear(0, 0, 0, 0);
        rt->drawNode(s);
        s->setPosition(pos);
        s->setAnchorPoint(anchor);
        rt->end();
        hits += rt->readPixel(0, 0).a != 0;
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_PixelTest)->Unit(benchmark::kMicrosecond);

}  // namespace
