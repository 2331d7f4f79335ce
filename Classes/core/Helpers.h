// Scene-building helpers: place a tagged picture in one call, drop a particle effect into
// a scene, read the length of a skeleton animation.
#pragma once

#include <eng/Sprite.h>

#include <string>

namespace eng {
class ParticleSystemQuad;
class SkeletonAnimation;
}  // namespace eng

/// A sprite of `file` at `position` (anchor at its centre), added to `parent` at `zOrder`
/// with `tag`.
eng::Sprite* createSprite(eng::Node* parent, const std::string& file, eng::Vec2 position, int tag, int zOrder);

/// A particle system from `file` at `position`, added to `parent` at `zOrder`; removed when
/// finished if `autoRemove`; no new particles at all if `stopAtOnce`.
eng::ParticleSystemQuad* AddParticle(eng::Node* parent, const char* file, eng::Vec2 position, bool stopAtOnce,
                                     bool autoRemove, int zOrder);

/// Seconds of the first animation called `name` (exact match), 0 when there is none.
float GetAnimationDuration(eng::SkeletonAnimation* skeleton, const char* name);
