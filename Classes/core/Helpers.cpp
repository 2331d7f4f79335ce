/*
 * Creates sprites and particle systems, places them under a parent and returns them for further
 * set-up, and looks up an animation's length by name. The parent must not be null.
 */
#include "core/Helpers.h"

#include <eng/ParticleSystem.h>
#include <eng/Skeleton.h>

#include <cstring>

using namespace eng;

Sprite* createSprite(Node* parent, const std::string& file, Vec2 position, int tag, int zOrder) {
    Sprite* s = Sprite::create(file);
    s->setPosition(position);
    parent->addChild(s, zOrder);
    s->setTag(tag);
    return s;
}

ParticleSystemQuad* AddParticle(Node* parent, const char* file, Vec2 position, bool stopAtOnce, bool autoRemove,
                                int zOrder) {
    ParticleSystemQuad* p = ParticleSystemQuad::create(file);
    p->setPosition(position);
    parent->addChild(p, zOrder);
    p->setAutoRemoveOnFinish(autoRemove);
    if (stopAtOnce) p->stopSystem();
    return p;
}

// A null skeleton, a null name and an unknown name all give 0, so a zero result does not tell
// these cases apart.
float GetAnimationDuration(SkeletonAnimation* skeleton, const char* name) {
    if (!skeleton || !name) return 0.0f;
    for (const auto& animation : skeleton->getAnimations())
        if (std::strcmp(animation.getName().c_str(), name) == 0) return animation.getDuration();
    return 0.0f;
}
