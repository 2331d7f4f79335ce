// Voice feedback shared by the mini-games: the praise pick, the completion clip, the
// mascot talking in step with what it says, and the answers to a right and a wrong tap.
//
// A voice clip is always played as a SoundAction of its measured length (ClipDurations.h):
// the action silences the clip when its time is up and the next step of the sequence starts
// then. Each game keeps its own Appreciation() and answer methods and calls these pieces
// with its own clips, tables and timings.
//
//     voice::praise();                                            // Appreciation()
//     float said = voice::speakInStep(this, mascot, {voice::numberClip(n, TouchLatterSundDurationNO),
//                                                    voice::objectClip(n, TouchLatterBallonSundDurationObj)},
//                                     2 * TouchLatterSundDurationNO[n]);
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng {
class FiniteTimeAction;
class Node;
class SkeletonAnimation;
}  // namespace eng

namespace voice {

/// A clip and how long its SoundAction lasts, in seconds.
struct Clip {
    std::string file;
    float seconds = 0.0f;
};

/// The clip that says n ("%d.mp3"), played for lengths[n].
Clip numberClip(int n, const float* lengths);
/// The clip that names n things ("%d_1.mp3"), played for lengths[n].
Clip objectClip(int n, const float* lengths);

// --- praise ------------------------------------------------------------------------------

/// Number of praise clips (kAppreciationClips[1..kPraiseCount]).
constexpr int kPraiseCount = 19;
/// A praise clip drawn uniformly from 1..19.
int pickPraise();
/// Stops every sound effect, then plays praise clip i once (1..19; others play nothing).
void playPraise(int i);
/// Draws a praise clip and plays it; returns its index.
int praise();
/// The same, with the mascot talking first: its actions stop and it runs "talk" (looped)
/// for 1 s, then "still_1" (looped). The fishing and train games praise so.
int praiseTalking(eng::SkeletonAnimation* mascot);

// --- completion ----------------------------------------------------------------------------

/// A completion clip drawn uniformly from 1..5 (kCompletionClips).
int pickCompletion();
/// Runs on `layer`: wait `delay`, then completion clip k for its length, not looped.
void sayCompletionClip(eng::Node* layer, float delay, int k);
/// Draws a completion clip and says it after `delay`; returns its index.
int sayCompletion(eng::Node* layer, float delay);

// --- speech ---------------------------------------------------------------------------------

/// The talking step on a mascot: `talk` looped on track 0, wait `seconds`, "still_1" looped.
eng::FiniteTimeAction* talkFor(eng::SkeletonAnimation* mascot, float seconds, const char* talk = "hand_right_2_talk");
/// Runs on `layer`: wait `delay`, then each clip for its seconds, none looped. Returns the
/// clips' seconds added up (the wait not included).
float sayClips(eng::Node* layer, float delay, const std::vector<Clip>& clips);
/// What a game says with the mascot talking: every sound effect stops; the mascot talks for
/// `talkSeconds`; the layer says the clips one after the other from 0.1 s on. Returns the
/// clips' seconds added up, the time after which the game shows what follows the speech.
float speakInStep(eng::Node* layer, eng::SkeletonAnimation* mascot, const std::vector<Clip>& clips, float talkSeconds,
                  const char* talk = "hand_right_2_talk");

// --- answers ----------------------------------------------------------------------------------

/// Sets the mascot's track 0 to "no", played once, with `after` (looped) queued behind it.
void shakeHeadNo(eng::SkeletonAnimation* mascot, const char* after = "still_1");

/// How a game answers a wrong tap.
struct WrongAnswer {
    const float* lengths = nullptr;   ///< measured length of "negative_%d.mp3", by k: how long taps stay blocked
    float clipSeconds = 5.0f;         ///< how long the clip's SoundAction lasts
    const char* afterNo = "still_1";  ///< the animation queued behind "no"
};

/// A wrong tap: draws k in 1..5; the mascot's actions stop; `ready` is scheduled once on
/// `layer` under `key` after lengths[k] s (the game takes taps again then); the mascot
/// shakes its head; every sound effect stops; the layer says "negative_k.mp3" after 0.1 s.
/// Returns k.
int answerWrong(eng::Node* layer, eng::SkeletonAnimation* mascot, const WrongAnswer& how,
                const std::function<void(float)>& ready, const std::string& key);

/// How a game answers the right tap.
struct RightAnswer {
    Clip clip;                 ///< the game's own sound of the right answer, after 0.1 s
    float talkSeconds = 1.7f;  ///< how long the mascot talks
    const char* talk = "hand_right_2_talk";
    float completeDelay = 1.5f;  ///< "all_complete.mp3" (5 s) starts this long after the tap
};

/// The right tap, once the game has stopped the sound effects and its own layer's actions:
/// the layer says the game's clip after 0.1 s; `praise` runs (the game's Appreciation); the
/// mascot's actions stop and it talks; "all_complete.mp3" follows after the delay.
void answerRight(eng::Node* layer, eng::SkeletonAnimation* mascot, const RightAnswer& how,
                 const std::function<void()>& praise);

}  // namespace voice
