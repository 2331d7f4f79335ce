/*
 * Builds the garden scenery from still pictures and swaying sprites, adding each piece straight to
 * the caller's layer and keeping no state of its own. The back picture goes in at z 0, while the
 * branches, front picture and flowers share one z, so the order of the calls decides how those
 * overlap.
 */
#include "games/CountingGarden.h"

#include <eng/Actions.h>
#include <eng/Director.h>
#include <eng/Sprite.h>

using namespace eng;

namespace garden {

namespace {
constexpr int kSceneryZ = 50;
constexpr float kSwaySeconds = 5.0f;

// The anchor is both the point placed at `at` and the pivot of the sway: {0, 0.5} hinges a branch
// at its left edge, {0.5, 0} a flower at its foot.
struct Swaying {
    const char* file;
    Vec2 anchor;
    Vec2 at;
    float first;  // degrees, then by -first back
};

// Branches hang in from the edges; the flowers stand on their stems.
const Swaying kBranches[3] = {
    {"number_counting_branch_2.png", {0.0f, 0.5f}, {33.477f, 532.226f}, -5.0f},
    {"number_counting_branch_1.png", {1.0f, 0.5f}, {1003.298f, 489.263f}, -5.0f},
    {"number_counting_branch_3.png", {1.0f, 0.5f}, {997.885f, 326.335f}, -5.0f},
};
const Swaying kFlowers[2] = {
    {"number_count_flower_1.png", {0.5f, 0.0f}, {887.528f, 197.942f}, 5.0f},
    {"number_count_flower_2.png", {0.5f, 0.0f}, {966.129f, 117.8f}, -5.0f},
};

Sprite* centred(Node* layer, const char* file, float s, int z) {
    Size win = Director::getInstance()->getWinSize();
    Sprite* picture = Sprite::create(file);
    picture->setPosition(win.width / 2, win.height / 2);
    picture->setScale(s);
    layer->addChild(picture, z);
    return picture;
}

// `s` resizes the picture only; the position is used as given, whatever the scale.
void addSwaying(Node* layer, const Swaying& piece, float s) {
    Sprite* sprite = Sprite::create(piece.file);
    sprite->setAnchorPoint(piece.anchor);
    sprite->setPosition(piece.at);
    sprite->setScale(s);
    layer->addChild(sprite, kSceneryZ);
    // The two turns must cancel, or the piece would creep round with each repeat: with first = -5
    // it goes from 0 to -5 degrees and back to 0 in 10 s, never swinging past rest to the other
    // side.
    sprite->runAction(RepeatForever::create(
        Sequence::create(RotateBy::create(kSwaySeconds, piece.first), RotateBy::create(kSwaySeconds, -piece.first))));
}
}  // namespace

Sprite* addBack(Node* layer, float s) { return centred(layer, "number_count_bg_back.png", s, 0); }

Sprite* addFront(Node* layer, float s) { return centred(layer, "number_count_bg_front.png", s, kSceneryZ); }

void addBranches(Node* layer, float s) {
    for (const Swaying& branch : kBranches) addSwaying(layer, branch, s);
}

void addFlowers(Node* layer, float s) {
    for (const Swaying& flower : kFlowers) addSwaying(layer, flower, s);
}

}  // namespace garden
