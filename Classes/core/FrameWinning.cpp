/*
 * Separate steps for a won mini-game, each acting on the node passed in.
 */
#include "core/FrameWinning.h"

#include <eng/Actions.h>
#include <eng/ParticleSystem.h>

#include "core/CustomActions.h"
#include "core/Helpers.h"

using namespace eng;

namespace frame {

// A null `close` is ignored; otherwise the node stays attached to its parent.
void hideClose(Node* close) {
    if (close) close->setScale(0.0f);
}

ParticleSystemQuad* addGameCompleteParticles(Node* layer) {
    return AddParticle(layer, "GameComplete2.plist", Vec2(512, 384), false, true, 100);
}

// Returns at once; the layer's action sequence does the waiting.
void sayAllComplete(Node* layer, float delay) {
    layer->runAction(Sequence::create(DelayTime::create(delay), SoundAction::create("all_complete.mp3", 5.0f, 0)));
}

}  // namespace frame
