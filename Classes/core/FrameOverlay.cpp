/*
 * Builds the layer shown when a game is won, keeps it out of sight by its position, and turns
 * presses on its buttons into a scene change. The layer's x is the one shown-or-hidden flag:
 * parkOverlay moves it away, showOverlayAfter sets it to 0 and overlayShown reads it. A press is
 * first tested with buttonFree or buttonReady; leaveThrough then marks the button and replaces the
 * scene. The mark, a running action or a lowered opacity, is what makes those tests refuse a
 * second press.
 */
#include "core/FrameOverlay.h"

#include <eng/Actions.h>
#include <eng/Audio.h>
#include <eng/Director.h>
#include <eng/Layer.h>
#include <eng/Sprite.h>

#include "core/AssetManifest.h"
#include "core/GameState.h"
#include "core/Helpers.h"
#include "core/Navigation.h"
#include "core/ObjectLayout.h"

using namespace eng;

namespace frame {

namespace {
constexpr int kOverlayZ = 9999;
// Any value but 255 fails buttonReady. The pulse is over after 1 s, so from then on this opacity
// alone keeps the button refused.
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
    overlay->setPosition(kParkedX, 0);
}

// The exact comparison holds because Place sets x to 0 in one step; an overlay sliding in would
// count as hidden until it arrived.
bool overlayShown(const Node* overlay) { return overlay->getPositionX() == 0.0f; }

void showOverlayAfter(Node* overlay, float delay) {
    // The x stays at its parked value during the wait, so the buttons refuse presses until the
    // overlay is in place.
    overlay->runAction(Sequence::create(DelayTime::create(delay), Place::create(Vec2(0, 0))));
}

WellDone addWellDone(Layer* overlay, const Scale& scale) {
    WellDone w;
    w.banner = createSprite(overlay, "bg_well_done.png", Vec2(512, 384), -1, kOverlayZ);
    w.next = createSprite(overlay, "btn_next.png", Vec2(412, 329.441f * scale.sy), -1, kOverlayZ);
    w.home = createSprite(overlay, "btn_home.png", Vec2(612, 329.441f * scale.sy), -1, kOverlayZ);
    w.next->setScale(scale.sx);
    w.home->setScale(scale.sx);
    return w;
}

CountedNumber addCountedNumber(Layer* overlay, const Node* through, const char* board, int n, const Scale& scale,
                               Breath breath) {
    const float sx = scale.sx;
    Size win = Director::getInstance()->getWinSize();
    CountedNumber counted;
    createSprite(overlay, board, Vec2(win.width / 2 + 15, win.height / 2 - 20), -1, kOverlayZ)->setScale(sx);
    counted.next = createSprite(overlay, "btn_next.png", Vec2(960 + 2 * I5Width, 65), -1, kOverlayZ);
    counted.next->setScale(sx);
    counted.next->setVisible(false);
    createSprite(overlay, assets::kCountPicture1(n), Vec2(549.101f, 636.772f), -1, kOverlayZ)->setScale(sx);

    std::vector<Vec2> points = objectLayout(n, Layout::Balloon);
    // Tags run from 1 while the points are indexed from 0: the object tagged 3 stands at
    // points[2]. The number of objects follows the layout's size.
    for (int j = 1; j <= int(points.size()); ++j) {
        Sprite* object = Sprite::create(assets::kNumberCountingObject(n));
        object->setTag(j);
        // Anchored at the bottom middle, an object keeps its foot in place while its height
        // breathes.
        object->setAnchorPoint(Vec2(0.5f, 0.0f));
        object->setScale(sx);
        // The objects hang on the overlay, not on `through`, so that node's own transform has to
        // be worked into the point here.
        object->setPosition(through->convertToWorldSpace(points[j - 1]));
        overlay->addChild(object, kOverlayZ);
        // Only the height changes: with sx = 2 it goes from 2 to 1.9 and back.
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
    // A null button is refused before it is used; `overlay` has no such test and must not be null.
    return button && button->getBoundingBox().containsPoint(p) && button->getNumberOfRunningActions() == 0 &&
           overlayShown(overlay);
}

bool buttonReady(const Sprite* button, const Node* overlay, Vec2 p) {
    return buttonFree(button, overlay, p) && button->getOpacity() == 255;
}

void pressButton(Sprite* button, const Scale& scale) {
    button->runAction(pressPulse(scale));
    button->setOpacity(kPressed);
}

void leaveThrough(Sprite* button, const Scale& scale, const Leave& how, Scene* (*nextScene)()) {
    // The two tests build on each other: SayBothAgain passes this one as well, so it clears both
    // flags.
    if (how.introduction != Introduction::Keep) CallSoundFirstTime = false;
    if (how.introduction == Introduction::SayBothAgain) GameInFirstTime = false;
    if (how.purge == Purge::BeforeClick) purgeTextures();
    auto* audio = AudioEngine::getInstance();
    audio->stopAllEffects();
    // Played after the stop, which would otherwise silence the click too.
    audio->playEffect("btn.mp3");
    if (how.purge == Purge::AfterClick) purgeTextures();
    if (how.mark == PressMark::StandStill) {
        // The move shows nothing but counts as a running action, so buttonFree refuses the button
        // for 1 s.
        button->runAction(MoveBy::create(1.0f, Vec2(0, 0)));
    } else {
        button->runAction(pressPulse(scale));
        // With a pressedOpacity of 255 only the running pulse holds off another press.
        button->setOpacity(how.pressedOpacity);
    }
    Director::getInstance()->replaceScene(nextScene(), how.fade);
}

void goHome(Sprite* home, const Scale& scale) { leaveThrough(home, scale, kWellDoneHome, nav::worldMapScene); }

void goNext(Sprite* next, const Scale& scale, Scene* (*freshScene)()) {
    leaveThrough(next, scale, kWellDoneNext, freshScene);
}

bool handleWellDone(const WellDone& buttons, const Node* overlay, Vec2 p, const Scale& scale, Scene* (*freshScene)()) {
    // Returning after the first match keeps one touch from replacing the scene twice.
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

}  // namespace frame
