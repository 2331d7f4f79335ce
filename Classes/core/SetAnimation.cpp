#include <eng/Skeleton.h>

#include "core/CustomActions.h"

SetAnimation* SetAnimation::create(eng::SkeletonAnimation* skeleton, const char* name, bool loop, int track) {
    auto* a = new SetAnimation();
    a->initWithDuration(0.0f);
    a->initWithAniamtion(skeleton, name, loop, track);
    a->autorelease();
    return a;
}

SetAnimation::~SetAnimation() = default;

bool SetAnimation::initWithAniamtion(eng::SkeletonAnimation* skeleton, const char* name, bool loop, int track) {
    _skeleton = skeleton;
    _name = name ? name : "";
    _loop = loop;
    _track = track;
    return true;
}

void SetAnimation::update(float) {
    // The skeleton given at creation is switched, whatever node runs the step.
    if (_skeleton) _skeleton->setAnimation(_track, _name, _loop);
}

SetAnimation* SetAnimation::clone() const { return create(_skeleton, _name, _loop, _track); }
