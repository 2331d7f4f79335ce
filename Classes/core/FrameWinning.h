// Winning a mini-game: the close control hidden, the completion particles and the closing
// "all_complete.mp3".
#pragma once

namespace eng {
class Node;
class ParticleSystemQuad;
}  // namespace eng

namespace frame {

/// Hides the close control (scale 0); it no longer reacts.
void hideClose(eng::Node* close);
/// "GameComplete2.plist" at (512, 384), z 100, kept emitting, removed when finished.
eng::ParticleSystemQuad* addGameCompleteParticles(eng::Node* layer);
/// Runs on `layer`: wait `delay`, then "all_complete.mp3" for 5 s.
void sayAllComplete(eng::Node* layer, float delay);

}  // namespace frame
