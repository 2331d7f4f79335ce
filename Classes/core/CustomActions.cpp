/*
 * Timed actions that play a sound, swap a picture or shake a node, plus a random float helper.
 * Each factory allocates an action, runs its init and returns null if that fails; otherwise the
 * action is autoreleased, so a caller that keeps it must retain it. Sound and picture do their
 * work once, when the action starts on a target, while the shake works on every update and undoes
 * its offset when stopped.
 */
#include "core/CustomActions.h"

#include <eng/Actions.h>
#include <eng/Animation.h>
#include <eng/Audio.h>
#include <eng/Node.h>
#include <eng/Random.h>

#include <cmath>

namespace {
// Scales a random integer to a fraction: 1073741824 / 2147483648 gives 0.5.
constexpr double kTwoPow31 = 2147483648.0;
}

// --- SoundAction ---------------------------------------------------------------------------

SoundAction* SoundAction::create(const std::string& fileName, float duration, int loop) {
    auto* a = new SoundAction();
    if (!a->initWithFileName(fileName, duration, loop)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

SoundAction::~SoundAction() = default;

bool SoundAction::initWithFileName(const std::string& fileName, float duration, int loop) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    _fileName = fileName;
    _loop = loop;
    return true;
}

void SoundAction::startWithTarget(eng::Node* target) {
    ActionInterval::startWithTarget(target);
    // The returned id is kept because stop() needs it to end this very playback and not another
    // one of the same file. Any nonzero _loop repeats the sound until then.
    _soundID = eng::AudioEngine::getInstance()->playEffect(_fileName, _loop != 0, 1.0f, 0.0f, 1.0f);
}

void SoundAction::stop() {
    // The clip ends with the action: a clip longer than the step is cut off here.
    eng::AudioEngine::getInstance()->stopEffect(_soundID);
    ActionInterval::stop();
}

SoundAction* SoundAction::clone() const { return create(_fileName, _duration, _loop); }
// Sound has no backward form here, so the reverse plays the same clip forwards for the same time.
SoundAction* SoundAction::reverse() const { return create(_fileName, _duration, _loop); }

// --- ImageChange -------------------------------------------------------------------------------

ImageChange* ImageChange::create(const std::string& fileName, float duration) {
    auto* a = new ImageChange();
    if (!a->initWithFileName(fileName, duration)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

ImageChange* ImageChange::create(const std::string& fileName) { return create(fileName, 0.0f); }

ImageChange::~ImageChange() = default;

bool ImageChange::initWithFileName(const std::string& fileName, float duration) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    _fileName = fileName;
    return true;
}

bool ImageChange::initWithFileName(const std::string& fileName) { return initWithFileName(fileName, 0.0f); }

void ImageChange::startWithTarget(eng::Node* target) {
    ActionInterval::startWithTarget(target);
    // Without a target the action still runs out its duration, but no picture changes.
    if (!target) return;
    // The change runs on the target on its own, so stopping this step after it started
    // does not cancel the pending picture change.
    auto* animation = eng::Animation::create();
    // A single-frame animation does the swap. It waits _duration first, so the new picture appears
    // as this step ends, not as it begins.
    animation->addSpriteFrameWithFile(_fileName);
    animation->setDelayPerUnit(0.1f);
    animation->setRestoreOriginalFrame(false);
    target->runAction(eng::Sequence::create(eng::DelayTime::create(_duration), eng::Animate::create(animation)));
}

ImageChange* ImageChange::clone() const { return create(_fileName, _duration); }

// --- FShake ----------------------------------------------------------------------------------------

FShake* FShake::actionWithDuration(float duration, float strength) {
    return actionWithDuration(duration, strength, strength);
}

FShake* FShake::actionWithDuration(float duration, float strengthX, float strengthY) {
    auto* a = new FShake();
    if (!a->initWithDuration(duration, strengthX, strengthY)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

FShake::~FShake() = default;

bool FShake::initWithDuration(float duration, float strengthX, float strengthY) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    _strengthX = strengthX;
    _strengthY = strengthY;
    _lastX = _lastY = 0.0f;
    return true;
}

// The time argument is ignored, so the shake keeps full strength to the end instead of fading.
void FShake::update(float) {
    if (!_target) return;
    float rx = float(eng::rand()), ry = float(eng::rand());
    // Maps the random fraction to an offset around zero: with strength 4, a fraction of 0.75 gives
    // 2 * 4 * 0.75 - 4 = 2, and a fraction of 0 gives -4.
    float dx = float(2.0 * _strengthX * rx / kTwoPow31) - _strengthX;
    float dy = float(2.0 * _strengthY * ry / kTwoPow31) - _strengthY;
    eng::Vec2 p = _target->getPosition();
    // Taking off the previous offset before adding the new one keeps the shake from drifting and
    // preserves movement by other actions. A node resting at x = 100 with last offset 3 stands at
    // 103; a new offset of -2 puts it at 98.
    _target->setPosition(p.x - _lastX + dx, p.y - _lastY + dy);
    _lastX = dx;
    _lastY = dy;
}

// Removes the last offset, so the node ends where it would be without the shake.
void FShake::stop() {
    if (_target) {
        eng::Vec2 p = _target->getPosition();
        _target->setPosition(p.x - _lastX, p.y - _lastY);
    }
    ActionInterval::stop();
}

FShake* FShake::clone() const { return actionWithDuration(_duration, _strengthX, _strengthY); }

// Scales a fraction into the range: min 2, max 5 and a fraction of 0.5 give 3.5. With min equal to
// max the result is that value, and the rounding guard is skipped.
float fgRangeRand(float min, float max) {
    double r = double(eng::rand()) / kTwoPow31;
    float v = float(min + (max - min) * r);
    // r is below 1, but rounding to float can land on max itself; the range is half-open.
    return (max > min && v >= max) ? std::nextafter(max, min) : v;
}
