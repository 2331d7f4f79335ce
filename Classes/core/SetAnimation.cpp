/*
 * Switches a skeleton's animation as an action step of zero duration. The action retains its
 * skeleton from creation until it starts on that same skeleton or is destroyed, so the pointer
 * stays valid while it waits.
 */
#include <eng/Skeleton.h>

#include "core/CustomActions.h"

SetAnimation* SetAnimation::create(eng::SkeletonAnimation* skeleton, const char* name, bool loop, int track) {
    auto* a = new SetAnimation();
    a->initWithDuration(0.0f);
    a->initWithAniamtion(skeleton, name, loop, track);
    a->autorelease();
    return a;
}

SetAnimation::~SetAnimation() { letGoOfSkeleton(); }

void SetAnimation::holdSkeleton(eng::SkeletonAnimation* skeleton) {
    // A skeleton already held must not be retained twice.
    if (skeleton == _skeleton && (_holdsSkeleton || !skeleton)) return;
    letGoOfSkeleton();
    _skeleton = skeleton;
    if (_skeleton) {
        _skeleton->retain();
        _holdsSkeleton = true;
    }
}

void SetAnimation::letGoOfSkeleton() {
    if (_skeleton && _holdsSkeleton) _skeleton->release();
    _holdsSkeleton = false;
}

bool SetAnimation::initWithAniamtion(eng::SkeletonAnimation* skeleton, const char* name, bool loop, int track) {
    holdSkeleton(skeleton);
    _name = name ? name : "";
    _loop = loop;
    _track = track;
    return true;
}

void SetAnimation::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    // A node and its running action would otherwise keep each other alive; clearing the flag stops
    // the destructor from releasing a second time.
    if (_holdsSkeleton && target == _skeleton) {
        // The running node keeps itself; the end of the frame frees it if nobody else does.
        _holdsSkeleton = false;
        _skeleton->autorelease();
    }
}

void SetAnimation::update(float) {
    // The skeleton given at creation is switched, whatever node runs the step.
    if (_skeleton) _skeleton->setAnimation(_track, _name, _loop);
}

// The copy takes its own reference, even when this action has given its up.
SetAnimation* SetAnimation::clone() const { return create(_skeleton, _name.c_str(), _loop, _track); }
