#include "core/FrameMascot.h"

#include <eng/Audio.h>
#include <eng/Random.h>
#include <eng/Skeleton.h>

#include <cstdio>

using namespace eng;

namespace frame {

int playHappy(SkeletonAnimation* mascot, const HappySounds& sounds) {
    int b = random(1, 6);
    auto* audio = AudioEngine::getInstance();
    if (b == 5) {
        if (sounds.stopBefore5) audio->stopAllEffects();
        audio->playEffect("happy_6.mp3");
    } else if (b == 6) {
        if (sounds.stopBefore6) audio->stopAllEffects();
        audio->playEffect("happy_7.mp3");
    }
    if (mascot) {
        char name[16];
        std::snprintf(name, sizeof name, "happy_%d", b);
        mascot->stopAllActions();
        mascot->setAnimation(0, name, false);
        mascot->addAnimation(0, "still_1", true, 0.0f);
    }
    return b;
}

void fillIdleList(std::vector<std::string>& idle) {
    idle.clear();
    for (const char* name : {"still_1", "still_2", "still_3", "still_4", "still_5"}) idle.emplace_back(name);
}

bool isTalking(const SkeletonTrackEntry* entry) {
    if (!entry || !entry->getLoop()) return false;
    const std::string& name = entry->getAnimationName();
    return name.size() >= 4 && name.compare(name.size() - 4, 4, "talk") == 0;
}

void idleStep(SkeletonAnimation* mascot, const std::vector<std::string>& idle) {
    if (!mascot || idle.empty()) return;
    const SkeletonTrackEntry* current = mascot->getCurrent(0);
    if (current && !mascot->getQueue(0).empty()) return;
    // A looping talk lasts until the talking step that set it switches to "still_1" when
    // its clips have ended; an idle animation queued behind it would end it after one loop
    // (about 0.75 s) of a clip that lasts seconds.
    if (isTalking(current)) return;
    const std::string& name = idle[random32() % idle.size()];
    mascot->addAnimation(0, name, false, 0.0f);
}

}  // namespace frame
