/*
 * Builds spoken feedback from timed sequences: sayClips() turns a list of clips into one
 * wait-then-play sequence on the layer, and talkFor() gives the mascot a talk-then-rest sequence.
 * The two run on different nodes and are tied only by the seconds passed in. Praise clips skip
 * this and go straight to the audio engine. Functions that stop the sound effects do so before
 * their own clip starts.
 */
#include "core/VoiceFeedback.h"

#include <eng/Actions.h>
#include <eng/Audio.h>
#include <eng/Random.h>
#include <eng/Skeleton.h>

#include <cstdio>

#include "core/AssetManifest.h"
#include "core/ClipDurations.h"
#include "core/CustomActions.h"

using namespace eng;

namespace voice {

namespace {
constexpr float kSpeechDelay = 0.1f;  // every spoken answer starts this long after the tap
constexpr int kCompletionCount = 5;
constexpr int kEncouragementCount = 5;
}  // namespace

// n indexes lengths directly with no range check, so the caller must keep it inside its own table.
Clip numberClip(int n, const float* lengths) { return {assets::kNumberClip(n), lengths[n]}; }

Clip objectClip(int n, const float* lengths) { return {assets::kObjectClip(n), lengths[n]}; }

// --- praise ------------------------------------------------------------------------------

int pickPraise() { return random(1, kPraiseCount); }

void playPraise(int i) {
    auto* audio = AudioEngine::getInstance();
    // The stop comes before the range check, so an index outside 1..kPraiseCount still silences
    // whatever is playing.
    audio->stopAllEffects();
    if (i < 1 || i > kPraiseCount) return;
    audio->playEffect(kAppreciationClips[i], false, 1.0f, 0.0f, 1.0f);
}

int praise() {
    int i = pickPraise();
    playPraise(i);
    return i;
}

int praiseTalking(SkeletonAnimation* mascot) {
    if (mascot) {
        mascot->stopAllActions();
        mascot->runAction(talkFor(mascot, 1.0f, "talk"));
    }
    return praise();
}

// --- completion ----------------------------------------------------------------------------

int pickCompletion() { return random(1, kCompletionCount); }

void sayCompletionClip(Node* layer, float delay, int k) {
    if (k < 1 || k > kCompletionCount) return;
    const CompletionClip& clip = kCompletionClips[k];
    layer->runAction(Sequence::create(DelayTime::create(delay), SoundAction::create(clip.file, clip.seconds, 0)));
}

int sayCompletion(Node* layer, float delay) {
    int k = pickCompletion();
    sayCompletionClip(layer, delay, k);
    return k;
}

// --- speech ---------------------------------------------------------------------------------

FiniteTimeAction* talkFor(SkeletonAnimation* mascot, float seconds, const char* talk) {
    return Sequence::create(SetAnimation::create(mascot, talk, true, 0), DelayTime::create(seconds),
                            SetAnimation::create(mascot, "still_1", true, 0));
}

float sayClips(Node* layer, float delay, const std::vector<Clip>& clips) {
    std::vector<FiniteTimeAction*> steps{DelayTime::create(delay)};
    float total = 0.0f;
    // With a delay of 0.1 and clips of 2 and 3 seconds, the second clip starts at 2.1 and the
    // result is 5; an empty list runs only the wait and returns 0.
    for (const Clip& clip : clips) {
        steps.push_back(SoundAction::create(clip.file, clip.seconds, 0));
        total += clip.seconds;
    }
    layer->runAction(Sequence::create(steps));
    return total;
}

float speakInStep(Node* layer, SkeletonAnimation* mascot, const std::vector<Clip>& clips, float talkSeconds,
                  const char* talk) {
    AudioEngine::getInstance()->stopAllEffects();
    if (mascot) mascot->runAction(talkFor(mascot, talkSeconds, talk));
    return sayClips(layer, kSpeechDelay, clips);
}

// --- answers ----------------------------------------------------------------------------------

void shakeHeadNo(SkeletonAnimation* mascot, const char* after) {
    if (!mascot) return;
    mascot->setAnimation(0, "no", false);
    mascot->addAnimation(0, after, true, 0.0f);
}

int answerWrong(Node* layer, SkeletonAnimation* mascot, const WrongAnswer& how, const std::function<void(float)>& ready,
                const std::string& key) {
    int k = random(1, kEncouragementCount);
    // A talkFor() still running would later set "still_1" and cut the head shake short, so the
    // actions stop before "no" is set.
    if (mascot) mascot->stopAllActions();
    layer->scheduleOnce(ready, how.lengths ? how.lengths[k] : how.clipSeconds, key);
    shakeHeadNo(mascot, how.afterNo);
    AudioEngine::getInstance()->stopAllEffects();
    sayClips(layer, kSpeechDelay, {{assets::kNegativeClip(k), how.clipSeconds}});
    return k;
}

void answerRight(Node* layer, SkeletonAnimation* mascot, const RightAnswer& how, const std::function<void()>& praise) {
    sayClips(layer, kSpeechDelay, {how.clip});
    // The clip above waits 0.1 s, so a praise that stops all effects at once, as voice::praise()
    // does, does not cut it.
    if (praise) praise();
    if (mascot) {
        // Comes after praise, so a talk started there, as praiseTalking() does, is replaced by
        // this one.
        mascot->stopAllActions();
        mascot->runAction(talkFor(mascot, how.talkSeconds, how.talk));
    }
    sayClips(layer, how.completeDelay, {{"all_complete.mp3", 5.0f}});
}

}  // namespace voice
