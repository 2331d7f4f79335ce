// The mascot of a mini-game: the happy animation with each game's rule for stopping other
// sounds, and the idle loop of random still animations.
#pragma once

#include <string>
#include <vector>

namespace eng {
class SkeletonAnimation;
class SkeletonTrackEntry;
}  // namespace eng

namespace frame {

/// Which happy sounds first stop the other sound effects, per game.
struct HappySounds {
    bool stopBefore5;  ///< before "happy_6.mp3" (animation 5)
    bool stopBefore6;  ///< before "happy_7.mp3" (animation 6)
};
inline constexpr HappySounds kBubbleHappy{true, false};
inline constexpr HappySounds kCardsHappy{true, true};
/// Number tracing, balloon pop, the train and number counting never stop other sounds.
inline constexpr HappySounds kQuietHappy{false, false};

/// The happy animation: draws b in 1..6; 5 plays "happy_6.mp3", 6 plays "happy_7.mp3" (after
/// stopping the other effects where the game's row says so); the mascot's actions stop, its
/// track 0 plays "happy_b" once with "still_1" (looped) queued behind. Returns b.
int playHappy(eng::SkeletonAnimation* mascot, const HappySounds& sounds);

/// NormalAnimation: the idle list emptied and filled with "still_1" .. "still_5".
void fillIdleList(std::vector<std::string>& idle);
/// RandomAnimation's step, every frame: when the mascot's track 0 has nothing playing or
/// nothing queued, one idle animation drawn from the list (32-bit random modulo its length)
/// is queued, played once, with no delay. Nothing is queued behind a looping talk
/// (an animation named "...talk"): the mascot talks until the game's talking step ends.
void idleStep(eng::SkeletonAnimation* mascot, const std::vector<std::string>& idle);
/// True when the entry is a looping talk animation.
bool isTalking(const eng::SkeletonTrackEntry* entry);

}  // namespace frame
