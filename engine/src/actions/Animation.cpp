/*
 * Describes frame-by-frame animations, plays them on sprites and stores them by name. An Animation
 * is plain data: pictures with delays in units, seconds per unit and a loop count. Animate takes
 * its own copy, works out when each frame starts, and turns elapsed time into a frame index. Exact
 * seconds through run() and progress through update() both end in showAt(), which sets a picture
 * only when the index changes.
 */
#include "eng/Animation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "actions/ChildDriver.h"
#include "actions/Create.h"

namespace eng {

using detail::kTimeEpsilon;

// --- Animation ------------------------------------------------------------------------------------

Animation* Animation::create() { return detail::finishCreate(new Animation(), true); }

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    Animation* a = create();
    // Null entries are kept as frames without a picture, so they still take up their time.
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    // A bad delay becomes zero and the frame stays in the list. In playback such a frame is passed
    // over unless it is the last one.
    if (!std::isfinite(delayUnits) || delayUnits < 0.0f) delayUnits = 0.0f;
    _frames.push_back({RefPtr<SpriteFrame>(frame), delayUnits});
}

void Animation::addSpriteFrameWithFile(const std::string& file) { addSpriteFrame(SpriteFrame::create(file)); }

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    // A null texture still adds an empty frame, which keeps the timing of the frames after it.
    addSpriteFrame(texture ? SpriteFrame::createWithTexture(texture, rect, texture->getName()) : nullptr);
}

void Animation::setDelayPerUnit(float seconds) {
    // Zero makes every frame take no time; an Animate then shows just the last frame.
    _delayPerUnit = (std::isfinite(seconds) && seconds > 0.0f) ? seconds : 0.0f;
}

// Covers one pass through the frames; loops are not counted.
float Animation::getTotalDelayUnits() const {
    float units = 0.0f;
    for (const Frame& f : _frames) units += f.delayUnits;
    return units;
}

Animation* Animation::clone() const {
    Animation* a = create();
    // The list is copied, but the copies refer to the same SpriteFrame objects.
    a->_frames = _frames;
    a->_delayPerUnit = _delayPerUnit;
    a->_loops = _loops;
    a->_restoreOriginalFrame = _restoreOriginalFrame;
    return a;
}

// --- Animate --------------------------------------------------------------------------------------

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate();
    return detail::finishCreate(a, a->initWithAnimation(animation));
}

bool Animate::initWithAnimation(Animation* animation) {
    // A private copy, so later edits to the caller's animation cannot disagree with the start
    // times computed below.
    _animation = RefPtr<Animation>(animation->clone());
    double at = 0.0;
    for (const Animation::Frame& f : _animation->getFrames()) {
        // Start times are summed in double to limit drift. Delays of 1, 2 and 1 units at 0.1 s
        // give starts 0, 0.1 and 0.3 and a loop of 0.4 s; two loops last 0.8 s. Entries are
        // appended, so set-up runs once per object.
        _frameStarts.push_back(at);
        at += double(f.delayUnits) * double(_animation->getDelayPerUnit());
    }
    _loopDuration = at;
    double total = _loopDuration * double(_animation->getLoops());
    return initWithExactDuration(total);
}

void Animate::startWithTarget(Node* target) {
    PreciseInterval::startWithTarget(target);
    // On a target that is not a Sprite this is null, and the action runs its time without showing
    // anything.
    _sprite = dynamic_cast<Sprite*>(target);
    _original.reset();
    _begun = false;
    _shown = -1;
}

void Animate::showAt(double seconds) {
    if (!_begun) {
        // The picture to restore is taken at the first display, not at the start, so changes made
        // in between count as the original.
        _begun = true;
        if (_sprite && _animation->getRestoreOriginalFrame())
            _original = RefPtr<SpriteFrame>(_sprite->getSpriteFrame());
    }
    const auto& frames = _animation->getFrames();
    if (frames.empty()) return;
    // The last frame is the default: it stays at and after the end, and also serves animations
    // without duration.
    int index = int(frames.size()) - 1;
    if (_loopDuration > 0.0 && seconds + kTimeEpsilon < getExactDuration()) {
        double s = std::max(0.0, seconds);
        // With a 0.4 s loop, 0.5 s leaves 0.1 s. The tolerance counts a time just short of a
        // loop's end as the next loop, which can make the rest slightly negative, hence the clamp
        // below.
        double within = s - std::floor((s + kTimeEpsilon) / _loopDuration) * _loopDuration;
        // Finds the first frame starting later and steps back one: for 0.1 s and starts 0, 0.1 and
        // 0.3 that is index 1.
        auto it = std::upper_bound(_frameStarts.begin(), _frameStarts.end(), std::max(0.0, within) + kTimeEpsilon);
        index = std::clamp(int(it - _frameStarts.begin()) - 1, 0, int(frames.size()) - 1);
    }
    if (index == _shown) return;
    _shown = index;
    // A frame whose picture is missing keeps its time but leaves the sprite as it is.
    if (SpriteFrame* f = frames[size_t(index)].spriteFrame.get(); f && _sprite) _sprite->setSpriteFrame(f);
}

double Animate::run(double seconds) {
    showAt(seconds);
    double total = getExactDuration();
    // Returns the time left over, 0.05 for 0.85 s of 0.8 s, so that a composite can pass it on;
    // negative means still running.
    return seconds + kTimeEpsilon >= total ? std::max(0.0, seconds - total) : -1.0;
}

void Animate::update(float t) {
    if (!_running) return;
    // Progress below 0 shows the start, and progress above 1 holds the last frame.
    showAt(double(t) * getExactDuration());
}

void Animate::onStop() {
    // The original is empty unless restoring was asked for and the sprite had a frame.
    if (_begun && _sprite && _original) _sprite->setSpriteFrame(_original.get());
    _original.reset();
    _sprite = nullptr;
}

Animate* Animate::clone() const { return create(_animation.get()); }

Animate* Animate::reverse() const {
    const auto& frames = _animation->getFrames();
    Animation* reversed = Animation::create();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        reversed->addSpriteFrame(it->spriteFrame.get(), it->delayUnits);
    // Delays travel with their pictures, and create() computes new start times for the reversed
    // order.
    reversed->setDelayPerUnit(_animation->getDelayPerUnit());
    reversed->setLoops(_animation->getLoops());
    reversed->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(reversed);
}

// --- AnimationCache -------------------------------------------------------------------------------

namespace {
std::unique_ptr<AnimationCache>& cacheSlot() {
    static std::unique_ptr<AnimationCache> cache;
    return cache;
}
}  // namespace

AnimationCache* AnimationCache::getInstance() {
    auto& slot = cacheSlot();
    // Created on first use, and again if it is asked for after destroyInstance(). Pointers to the
    // old cache are invalid by then.
    if (!slot) slot.reset(new AnimationCache());
    return slot.get();
}

void AnimationCache::destroyInstance() { cacheSlot().reset(); }

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    // A known name is replaced; null is ignored and leaves the stored entry in place.
    if (animation) _animations[name] = RefPtr<Animation>(animation);
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = _animations.find(name);
    // The cache keeps its reference, so a caller that needs the animation after its removal must
    // hold one too.
    return it == _animations.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) { _animations.erase(name); }

}  // namespace eng
