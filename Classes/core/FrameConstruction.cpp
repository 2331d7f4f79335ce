/*
 * Holds the shared building steps of a game scene: scale factors, touch listener, music,
 * background, mascots, number banner and texture purge. The functions keep no state of their own;
 * they work on the layer passed in or on the engine's shared director, audio and texture cache. A
 * scale from windowScale is handed on to the steps that size pictures, which use its sx.
 */
#include "core/FrameConstruction.h"

#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Label.h>
#include <eng/Physics.h>
#include <eng/Skeleton.h>
#include <eng/Sprite.h>
#include <eng/Texture.h>
#include <eng/Touch.h>

#include "core/GameState.h"
#include "core/Helpers.h"

using namespace eng;

namespace frame {

// A window of 2048 by 1152 gives sx = 2 and sy = 1.5, so the two factors differ whenever the
// window is not 4:3.
Scale windowScale() {
    Size win = Director::getInstance()->getWinSize();
    return {win.width / 1024.0f, win.height / 768.0f};
}

void listenTouches(Node* layer, std::function<bool(Touch*)> began, std::function<void(Touch*)> moved,
                   std::function<void(Touch*)> ended, std::function<void(Touch*)> cancelled) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = std::move(began);
    if (moved) listener->onTouchMoved = std::move(moved);
    // A touch the system cancels is handled as a lift unless the game says otherwise.
    if (!cancelled) cancelled = ended;
    // This move must stay after the copy into `cancelled` above: once moved from, `ended` can no
    // longer be relied on to hold the handler.
    if (ended) listener->onTouchEnded = std::move(ended);
    if (cancelled) listener->onTouchCancelled = std::move(cancelled);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
}

void playGameMusic(const char* file) {
    auto* audio = AudioEngine::getInstance();
    audio->stopBackgroundMusic();
    audio->playBackgroundMusic(file, true);
}

PhysicsScene* gravityFreeScene() {
    PhysicsScene* scene = PhysicsScene::createWithPhysics();
    scene->getPhysicsWorld()->setGravity(Vec2(0, 0));
    return scene;
}

Sprite* addBackground(Node* layer, const std::string& file, const Scale& scale, int z) {
    Size win = Director::getInstance()->getWinSize();
    Sprite* bg = Sprite::create(file);
    bg->setPosition(win.width / 2, win.height / 2);
    // One factor for both axes keeps the picture's proportions; at sx = 2 and sy = 1.5 its height
    // is doubled too.
    bg->setScale(scale.sx);
    layer->addChild(bg, z);
    return bg;
}

void squeezeForPhone(Node* layer) {
    if (isIphone) layer->setScaleX(0.85f);
}

SkeletonAnimation* makeFrontMascot(float skeletonScale) {
    return SkeletonAnimation::createWithJsonFile("tilko_front.json", "tilko_front.atlas", skeletonScale);
}

SkeletonAnimation* makeSideMascot(float skeletonScale) {
    return SkeletonAnimation::createWithJsonFile("tilko_side_new.json", "tilko_side_new.atlas", skeletonScale);
}

NumberBanner addNumberBanner(Node* layer, const char* picture, int n, const Scale& scale, int bannerZ, int labelZ) {
    NumberBanner top;
    // The coordinates are used as they stand; `scale` changes the banner's size, not its place.
    top.banner = createSprite(layer, picture, Vec2(512, 707.713f), -1, bannerZ);
    top.banner->setScale(scale.sx);
    top.label = Label::createWithBMFont("font_3.fnt", std::to_string(n));
    top.label->setBMFontSize(100);
    top.label->setPosition(502, 681.352f);
    top.label->setScale(0.5f);
    layer->addChild(top.label, labelZ);
    return top;
}

void purgeTextures() {
    TextureCache::getInstance()->removeAllTextures();
    TextureCache::getInstance()->removeUnusedTextures();
}

}  // namespace frame
