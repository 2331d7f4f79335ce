// The clouds that drift over some games: one table row per game (picture, count, start
// points) and the cloud a game's CloudMovescall adds.
#pragma once

#include <eng/Types.h>

namespace eng {
class Node;
class Sprite;
}  // namespace eng

namespace frame {

/// One game's clouds: picture format (with k = 1..count), how many pictures and start points.
struct CloudSet {
    const char* format;
    int count;
    eng::Vec2 starts[4];
};
extern const CloudSet kTracingClouds;   // number tracing
extern const CloudSet kBalloonClouds;   // balloon pop
extern const CloudSet kBubbleClouds;    // bubble number touch
extern const CloudSet kFishingClouds;   // min/max fishing
extern const CloudSet kTrainClouds;     // missing-number train
extern const CloudSet kCountingClouds;  // number counting, its number picker, object counting
/// A game calls its CloudMovescall now and then every this many seconds.
constexpr float kCloudInterval = 5.0f;
/// Tag every cloud carries.
constexpr int kCloudTag = 100;

/// One cloud: a random picture of the set at a random start point (z 0, tag 100) that drifts
/// (5000, 0) over 70 to 80 s and so leaves the screen to the right; then it is removed.
eng::Sprite* addCloud(eng::Node* layer, const CloudSet& clouds);

}  // namespace frame
