/*
 * Supplies the pieces the mini-games are put together from: scaling, touch registration,
 * backgrounds, drifting clouds, the completion overlay, answer choices, object positions and the
 * mascot's animations. An overlay is built, parked aside and later placed at x = 0, and that
 * position is what the button tests take as showing. A press on one of its buttons leads through
 * leaveThrough, which resets the introduction flags, handles sounds and textures and then replaces
 * the scene. A button's own state lives on its node, as running actions and opacity.
 */
#include "core/MiniGameFrame.h"

#include <eng/Actions.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Label.h>
#include <eng/Layer.h>
#include <eng/ParticleSystem.h>
#include <eng/Physics.h>
#include <eng/Random.h>
#include <eng/Skeleton.h>
#include <eng/Sprite.h>
#include <eng/Texture.h>
#include <eng/Touch.h>

#include <cstdio>

#include "core/AssetManifest.h"
#include "core/CustomActions.h"
#include "core/GameState.h"
#include "core/Helpers.h"
#include "core/Navigation.h"

using namespace eng;

namespace frame {

// --- construction -----------------------------------------------------------------------------

Scale windowScale() {
    // The two factors are independent: a 1280 x 768 window gives sx = 1.25 and sy = 1. Pictures
    // scaled by sx alone keep their proportions.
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
    // The handler may be moved away only now, after a copy was taken for the cancelled case; moved
    // earlier, it would leave that copy empty.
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
    bg->setScale(scale.sx);
    layer->addChild(bg, z);
    return bg;
}

void squeezeForPhone(Node* layer) {
    // Only the width shrinks. Points taken through touchPoint still fit the layer, because the
    // conversion undoes its scale.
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
    top.banner = createSprite(layer, picture, Vec2(512, 707.713f), -1, bannerZ);
    top.banner->setScale(scale.sx);
    top.label = Label::createWithBMFont("font_3.fnt", std::to_string(n));
    // The size of 100 and the scale of 0.5 below combine to an effective size of 50.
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

// --- touches -----------------------------------------------------------------------------------

Vec2 touchPoint(const Node* layer, const Touch* touch) {
    // Two conversions are needed: from view coordinates to the engine's upward y axis, then
    // through the layer's own position and scale into its space.
    Vec2 gl = Director::getInstance()->convertToGL(touch->getLocationInView());
    return layer->convertToNodeSpace(gl);
}

// --- clouds -------------------------------------------------------------------------------------

const CloudSet kTracingClouds{"123_write_cloud_%d.png", 3, {{-80, 694.498f}, {-100, 639.001f}, {-120, 697.192f}}};
const CloudSet kBalloonClouds{"balloon_pop_clouds_%d.png", 3, {{-80, 694.498f}, {-100, 639.001f}, {-120, 697.192f}}};
const CloudSet kBubbleClouds{"balloon_pop_clouds_%d.png", 3, {{-80, 617.701f}, {-100, 435.78f}, {-120, 746.199f}}};
const CloudSet kFishingClouds{"balloon_pop_clouds_%d.png", 3, {{-80, 716.236f}, {-100, 639.001f}, {-120, 548.351f}}};
const CloudSet kTrainClouds{
    "find_missing_cloud_%d.png", 4, {{-80, 644.343f}, {-100, 622.603f}, {-120, 665.763f}, {-140, 534.964f}}};
const CloudSet kCountingClouds{
    "number_counting_cloud_%d.png", 3, {{-80, 612.614f}, {-100, 515.623f}, {-120, 320.801f}}};

// The picture and the starting point are drawn separately, both from 1..count, so a set needs at
// least as many starting points as its count says. The starting points have a negative x, and the
// drift of 5000 units in 70 to 80 s moves a cloud right at about 62 to 71 units per second.
Sprite* addCloud(Node* layer, const CloudSet& clouds) {
    Sprite* cloud = Sprite::create(assets::Family{clouds.format, 1, clouds.count}(random(1, clouds.count)));
    layer->addChild(cloud, 0);
    cloud->setTag(kCloudTag);
    cloud->setPosition(clouds.starts[random(1, clouds.count) - 1]);
    // Once its drift is over the cloud is far off the right edge: it leaves the scene, so a
    // game that runs for hours holds only the clouds still drifting.
    cloud->runAction(Sequence::create(MoveBy::create(float(random(70, 80)), Vec2(5000, 0)), RemoveSelf::create()));
    return cloud;
}

// --- completion overlay ---------------------------------------------------------------------------

namespace {
constexpr int kOverlayZ = 9999;
// Any opacity below 255 makes buttonReady refuse the button, and 253 hardly shows on screen.
constexpr uint8_t kPressed = 253;

// An overlay button's press: scale to 0.9·sx and back to sx, 0.5 s each way.
FiniteTimeAction* pressPulse(const Scale& scale) {
    return Sequence::create(ScaleTo::create(0.5f, 0.9f * scale.sx), ScaleTo::create(0.5f, scale.sx));
}
}  // namespace

Layer* makeOverlay(Node* game, int z) {
    Layer* overlay = Layer::create();
    game->addChild(overlay, z);
    Sprite* dim = Sprite::create("overlay.png");
    dim->setPosition(512, 384);
    overlay->addChild(dim, kOverlayZ);
    return overlay;
}

void parkOverlay(Layer* overlay) {
    AddParticle(overlay, "FullScreen.plist", Vec2(512, 768), false, true, kOverlayZ);
    // The whole layer is moved aside, so the buttons and particles on it go along, and
    // overlayShown reports false until it is placed back.
    overlay->setPosition(kParkedX, 0);
}

// The exact comparison works because showOverlayAfter places the overlay at a literal 0 in one
// step instead of sliding it there. Code that shows an overlay in another way must also end on
// exactly 0.
bool overlayShown(const Node* overlay) { return overlay->getPositionX() == 0.0f; }

void showOverlayAfter(Node* overlay, float delay) {
    overlay->runAction(Sequence::create(DelayTime::create(delay), Place::create(Vec2(0, 0))));
}

WellDone addWellDone(Layer* overlay, const Scale& scale) {
    WellDone w;
    w.banner = createSprite(overlay, "bg_well_done.png", Vec2(512, 384), -1, kOverlayZ);
    // The two buttons stand 100 units to either side of the centre at x = 512.
    w.next = createSprite(overlay, "btn_next.png", Vec2(412, 329.441f * scale.sy), -1, kOverlayZ);
    w.home = createSprite(overlay, "btn_home.png", Vec2(612, 329.441f * scale.sy), -1, kOverlayZ);
    w.next->setScale(scale.sx);
    w.home->setScale(scale.sx);
    return w;
}

// Builds the board, the next button, the number's picture and one breathing object per layout
// point. Objects are tagged from 1 and stored in the same order, so objects[j - 1] carries tag j.
// For an n outside 1..20 the layout is empty and no objects are added.
CountedNumber addCountedNumber(Layer* overlay, const Node* through, const char* board, int n, const Scale& scale,
                               Breath breath) {
    const float sx = scale.sx;
    Size win = Director::getInstance()->getWinSize();
    CountedNumber counted;
    createSprite(overlay, board, Vec2(win.width / 2 + 15, win.height / 2 - 20), -1, kOverlayZ)->setScale(sx);
    counted.next = createSprite(overlay, "btn_next.png", Vec2(960 + 2 * I5Width, 65), -1, kOverlayZ);
    counted.next->setScale(sx);
    // Visibility is not part of buttonFree or buttonReady, so a caller that shows the button later
    // has to keep track of that itself.
    counted.next->setVisible(false);
    createSprite(overlay, assets::kCountPicture1(n), Vec2(549.101f, 636.772f), -1, kOverlayZ)->setScale(sx);

    std::vector<Vec2> points = objectLayout(n, Layout::Balloon);
    for (int j = 1; j <= int(points.size()); ++j) {
        Sprite* object = Sprite::create(assets::kNumberCountingObject(n));
        object->setTag(j);
        // With the anchor at the bottom middle, the breathing, which changes only the height,
        // moves the top of the object while its foot stays on the layout point.
        object->setAnchorPoint(Vec2(0.5f, 0.0f));
        object->setScale(sx);
        // The layout is written in the space of `through`, so a squeeze or shift of that node
        // carries over to where the objects stand.
        object->setPosition(through->convertToWorldSpace(points[j - 1]));
        overlay->addChild(object, kOverlayZ);
        FiniteTimeAction* in = ScaleTo::create(0.7f, sx, 0.95f * sx);
        FiniteTimeAction* out = ScaleTo::create(0.7f, sx, sx);
        object->runAction(RepeatForever::create(breath == Breath::AfterNoWait
                                                    ? Sequence::create(DelayTime::create(0.0f), in, out)
                                                    : Sequence::create(in, out)));
        counted.objects.push_back(object);
    }
    return counted;
}

bool buttonFree(const Sprite* button, const Node* overlay, Vec2 p) {
    // The point must be in the space of the button's parent, as the bounding box is. Requiring no
    // running action turns away further presses while the one-second pulse plays.
    return button && button->getBoundingBox().containsPoint(p) && button->getNumberOfRunningActions() == 0 &&
           overlayShown(overlay);
}

bool buttonReady(const Sprite* button, const Node* overlay, Vec2 p) {
    // Opacity is the lasting half of the guard: after pressButton the pulse ends, but the button
    // stays at 253 and is refused until something sets it back to 255.
    return buttonFree(button, overlay, p) && button->getOpacity() == 255;
}

void pressButton(Sprite* button, const Scale& scale) {
    button->runAction(pressPulse(scale));
    button->setOpacity(kPressed);
}

void leaveThrough(Sprite* button, const Scale& scale, const Leave& how, Scene* (*nextScene)()) {
    // The flags are cleared before nextScene() is called below, so the new scene already finds
    // them reset while it is being built.
    if (how.introduction != Introduction::Keep) CallSoundFirstTime = false;
    if (how.introduction == Introduction::SayBothAgain) GameInFirstTime = false;
    if (how.purge == Purge::BeforeClick) purgeTextures();
    auto* audio = AudioEngine::getInstance();
    // Earlier effects are silenced before the click starts; the other way round, the click would
    // be cut off with them.
    audio->stopAllEffects();
    audio->playEffect("btn.mp3");
    if (how.purge == Purge::AfterClick) purgeTextures();
    if (how.mark == PressMark::StandStill) {
        // A move by zero leaves the button where it is but counts as a running action for a
        // second, so buttonFree refuses it meanwhile.
        button->runAction(MoveBy::create(1.0f, Vec2(0, 0)));
    } else {
        button->runAction(pressPulse(scale));
        button->setOpacity(how.pressedOpacity);
    }
    // The next scene is built only here, after both possible purges, so textures it loads are not
    // thrown out by them.
    Director::getInstance()->replaceScene(nextScene(), how.fade);
}

void goHome(Sprite* home, const Scale& scale) { leaveThrough(home, scale, kWellDoneHome, nav::worldMapScene); }

void goNext(Sprite* next, const Scale& scale, Scene* (*freshScene)()) {
    leaveThrough(next, scale, kWellDoneNext, freshScene);
}

bool handleWellDone(const WellDone& buttons, const Node* overlay, Vec2 p, const Scale& scale, Scene* (*freshScene)()) {
    // Home is tested first and each branch returns, so one touch starts at most one scene change.
    // False tells the caller that neither button took the touch.
    if (buttonReady(buttons.home, overlay, p)) {
        goHome(buttons.home, scale);
        return true;
    }
    if (buttonReady(buttons.next, overlay, p)) {
        goNext(buttons.next, scale, freshScene);
        return true;
    }
    return false;
}

// --- choices --------------------------------------------------------------------------------------

std::array<int, 4> fourChoicesWith(int answer) {
    // The number itself is the index, hence 21 slots for 0..20; an answer outside that range would
    // fall beyond the array.
    bool used[21] = {};
    // Marked before the draws, the answer cannot turn up as a wrong choice, so it appears exactly
    // once in the result.
    used[answer] = true;
    int drawn[5] = {};
    for (int found = 0; found < 5;) {
        int candidate = random(1, 20);
        // A repeated number is drawn again without raising found. At most five of the twenty
        // numbers are taken at any draw, so a free one is always left.
        if (used[candidate]) continue;
        used[candidate] = true;
        drawn[found++] = candidate;
    }
    std::array<int, 4> choices{drawn[0], drawn[1], drawn[2], drawn[3]};
    // The answer overwrites one of the four: draws of 3, 8, 12, 5 with answer 7 and position 2
    // become 3, 7, 12, 5.
    choices[random(1, 4) - 1] = answer;
    return choices;
}

// --- object layout -------------------------------------------------------------------------------

namespace {
// A band of the table: the same x values at each of its y values. A row is its bands in
// order; objects are numbered y value by y value, x value by x value.
struct Band {
    std::vector<float> ys;
    std::vector<float> xs;
};
using Row = std::vector<Band>;

// The index is the number of objects, with an empty row for 0. Nothing checks the rows, so an
// edited one must still add up to its index: row 7 has four x values at one height and three at
// another, 4 + 3 = 7.
const Row kCountingRows[21] = {
    {},
    {{{155.739f}, {538.922f}}},
    {{{157.493f}, {603.459f}}, {{331.493f}, {500.636f}}},
    {{{141.433f}, {643.3f}}, {{333.411f}, {538.411f}}, {{142.174f}, {418.577f}}},
    {{{188.313f}, {638.654f, 435.956f}}, {{342.512f}, {638.654f, 435.956f}}},
    {{{125.025f}, {405.344f, 664.78f}}, {{341.29f}, {405.344f, 664.78f}}, {{238.347f}, {533.315f}}},
    {{{108.752f, 255.158f, 401.564f}, {613.459f}}, {{108.752f, 255.158f, 401.564f}, {440.095f}}},
    {{{195.895f}, {710.095f, 599.696f, 487.092f, 379.041f}}, {{343.772f}, {643.447f, 532.414f, 426.049f}}},
    {{{184.323f}, {676.005f, 540.711f}},
     {{283.278f}, {606.693f, 461.283f}},
     {{184.323f}, {405.417f}},
     {{398.323f}, {676.005f, 540.711f, 405.417f}}},
    {{{127.395f, 260.173f, 409.433f}, {663.713f, 545.713f, 427.713f}}},
    {{{114.772f}, {698.553f, 595.184f, 494.87f, 394.556f}}, {{263.171f, 411.57f}, {640.486f, 540.172f, 439.857f}}},
    {{{119.585f, 229.785f, 339.986f}, {673.705f, 538.731f, 403.757f}}, {{450.186f}, {610.698f, 460.758f}}},
    {{{407.456f, 262.18f, 116.904f}, {421.994f, 505.639f, 589.915f, 674.191f}}},
    {{{420.077f, 339.092f, 258.107f}, {428.363f, 544.191f, 660.019f}},
     {{177.123f}, {370.449f, 486.276f, 602.103f, 717.93f}}},
    {{{436.304f}, {411.414f, 497.176f, 582.938f, 668.7f}},
     {{328.207f, 220.11f}, {454.002f, 539.764f, 625.526f}},
     {{112.014f}, {411.414f, 497.176f, 582.938f, 668.7f}}},
    {{{447.626f}, {444.374f, 539.609f, 634.884f}},
     {{336.152f, 224.677f, 113.202f}, {377.912f, 489.387f, 600.862f, 712.337f}}},
    {{{439.335f, 332.316f, 225.296f, 118.277f}, {415.448f, 505.264f, 595.08f, 684.896f}}},
    {{{437.395f, 337.756f, 237.512f}, {405.444f, 496.425f, 584.406f, 678.387f}},
     {{136.664f}, {360.878f, 451.85f, 542.84f, 633.821f, 724.802f}}},
    {{{463.97f}, {497.625f, 594.878f}},
     {{378.575f, 293.181f, 207.787f, 122.393f}, {400.372f, 497.625f, 594.878f, 692.131f}}},
    {{{478.23f}, {441.842f, 541.887f, 641.932f}},
     {{392.093f, 305.956f, 219.819f, 133.682f}, {394.795f, 494.84f, 594.885f, 694.93f}}},
    {{{456.343f, 372.343f, 288.343f, 203.343f, 120.343f}, {407.621f, 499.283f, 590.945f, 682.607f}}},
};

// The rows in which balloon pop and bubble touch differ from the counting game.
const Row kBalloonRow9 = {{{122.395f, 255.173f, 399.433f}, {663.713f, 545.713f, 427.713f}}};
// The heights equal those of row 14 above; each x lies 10 units further right, such as 421.414 for
// 411.414.
const Row kBalloonRow14 = {{{436.304f}, {421.414f, 507.176f, 592.938f, 678.7f}},
                           {{328.207f, 220.11f}, {464.002f, 549.764f, 635.526f}},
                           {{112.014f}, {421.414f, 507.176f, 592.938f, 678.7f}}};
}  // namespace

std::vector<Vec2> objectLayout(int n, Layout variant) {
    // An unknown count gives an empty list, which keeps the index inside the table and lets a
    // caller's loop simply do nothing.
    if (n < 1 || n > 20) return {};
    const Row* row = &kCountingRows[n];
    if (variant == Layout::Balloon && n == 9) row = &kBalloonRow9;
    if (variant == Layout::Balloon && n == 14) row = &kBalloonRow14;
    std::vector<Vec2> points;
    // The order of the points is what callers number objects by. For 5 it runs through the pair at
    // y = 125.025, the pair at y = 341.29 and last the single point (533.315, 238.347).
    for (const Band& band : *row)
        for (float y : band.ys)
            for (float x : band.xs) points.emplace_back(x, y);
    return points;
}

// --- winning ----------------------------------------------------------------------------------------

void hideClose(Node* close) {
    // Scaled to zero, the control vanishes from view but stays in the scene, so pointers to it
    // remain valid.
    if (close) close->setScale(0.0f);
}

ParticleSystemQuad* addGameCompleteParticles(Node* layer) {
    return AddParticle(layer, "GameComplete2.plist", Vec2(512, 384), false, true, 100);
}

void sayAllComplete(Node* layer, float delay) {
    // The layer itself runs the sequence, so stopping the layer's actions during the delay also
    // cancels the announcement. The clip gets 5 s before SoundAction stops it.
    layer->runAction(Sequence::create(DelayTime::create(delay), SoundAction::create("all_complete.mp3", 5.0f, 0)));
}

// --- the mascot ------------------------------------------------------------------------------------

int playHappy(SkeletonAnimation* mascot, const HappySounds& sounds) {
    // One draw picks both animation and sound. Only 5 and 6 have a clip here, numbered one higher
    // (happy_6.mp3 and happy_7.mp3); for 1 to 4 nothing is played, and the returned number lets
    // the caller tell which case it was.
    int b = random(1, 6);
    auto* audio = AudioEngine::getInstance();
    if (b == 5) {
        if (sounds.stopBefore5) audio->stopAllEffects();
        audio->playEffect("happy_6.mp3");
    } else if (b == 6) {
        if (sounds.stopBefore6) audio->stopAllEffects();
        audio->playEffect("happy_7.mp3");
    }
    if (mascot) {
        char name[16];
        std::snprintf(name, sizeof name, "happy_%d", b);
        // Ends actions on the mascot first, since one still pending could switch the animation in
        // the middle of the happy one.
        mascot->stopAllActions();
        mascot->setAnimation(0, name, false);
        // Queued behind the one-shot animation, the looping "still_1" takes over when that ends,
        // so the mascot does not stand frozen.
        mascot->addAnimation(0, "still_1", true, 0.0f);
    }
    return b;
}

void fillIdleList(std::vector<std::string>& idle) {
    idle.clear();
    for (const char* name : {"still_1", "still_2", "still_3", "still_4", "still_5"}) idle.emplace_back(name);
}

bool isTalking(const SkeletonTrackEntry* entry) {
    if (!entry || !entry->getLoop()) return false;
    const std::string& name = entry->getAnimationName();
    // The length test comes first because the subtraction would wrap around on a shorter name.
    // Only the ending counts: "talk_1" would not match.
    return name.size() >= 4 && name.compare(name.size() - 4, 4, "talk") == 0;
}

void idleStep(SkeletonAnimation* mascot, const std::vector<std::string>& idle) {
    if (!mascot || idle.empty()) return;
    const SkeletonTrackEntry* current = mascot->getCurrent(0);
    // With something already waiting behind the current animation, nothing is added; otherwise
    // repeated calls would make the queue grow without end.
    if (current && !mascot->getQueue(0).empty()) return;
    // A looping talk lasts until the talking step that set it switches to "still_1" when
    // its clips have ended; an idle animation queued behind it would end it after one loop
    // (about 0.75 s) of a clip that lasts seconds.
    if (isTalking(current)) return;
    // The early return on an empty list keeps the divisor above zero. With the five names of
    // fillIdleList, a random value of 13 gives index 3, which is "still_4".
    const std::string& name = idle[random32() % idle.size()];
    mascot->addAnimation(0, name, false, 0.0f);
}

}  // namespace frame
