// How a mini-game scene is put together: its scene (a plain one, or the physics scene of the
// balloon and bubble games), the window scale, the touch listener, the game's own music, the
// background, the phone squeeze, the mascots, the number banner and the texture purge before
// a scene change.
#pragma once

#include <eng/Layer.h>

#include <functional>
#include <string>
#include <utility>

namespace eng {
class Label;
class Node;
class PhysicsScene;
class SkeletonAnimation;
class Sprite;
class Touch;
}  // namespace eng

namespace frame {

/// The scene of a screen class: a plain scene holding one layer of the class, built by its
/// `create` (the scene stays empty when the set-up fails).
template <class Screen>
eng::Scene* sceneOf() {
    eng::Scene* scene = eng::Scene::create();
    if (Screen* layer = Screen::create()) scene->addChild(layer);
    return scene;
}

/// The layouts' scale factors: window width / 1024 and height / 768.
struct Scale {
    float sx = 1.0f;
    float sy = 1.0f;
};
Scale windowScale();

/// Registers one single-touch listener for `layer` with scene-graph priority; `moved`,
/// `ended` and `cancelled` may be empty. A cancelled touch goes to `ended` unless a
/// `cancelled` handler is given: a touch the system takes away is a lift.
void listenTouches(eng::Node* layer, std::function<bool(eng::Touch*)> began,
                   std::function<void(eng::Touch*)> moved = {}, std::function<void(eng::Touch*)> ended = {},
                   std::function<void(eng::Touch*)> cancelled = {});

/// The listener of a screen: its `onTouchesBegan`, `onTouchesMoved` and `onTouchesEnded`. A
/// cancelled touch goes to its `onTouchesCancelled` where it has one, else it is a lift.
template <class Screen>
void listenTouchesOf(Screen* screen) {
    std::function<void(eng::Touch*)> cancelled;
    if constexpr (requires { screen->onTouchesCancelled(nullptr); })
        cancelled = [screen](eng::Touch* t) { screen->onTouchesCancelled(t); };
    listenTouches(
        screen, [screen](eng::Touch* t) { return screen->onTouchesBegan(t); },
        [screen](eng::Touch* t) { screen->onTouchesMoved(t); }, [screen](eng::Touch* t) { screen->onTouchesEnded(t); },
        std::move(cancelled));
}

/// A game's own music: the background music stops, then `file` starts, looped.
void playGameMusic(const char* file);

/// A physics scene whose world has no gravity (the balloon and bubble games).
eng::PhysicsScene* gravityFreeScene();

/// The background picture at the window centre, scaled by sx.
eng::Sprite* addBackground(eng::Node* layer, const std::string& file, const Scale& scale, int z = 0);

/// The phone layout (isIphone, always true after start-up): horizontal scale 0.85 about the centre.
void squeezeForPhone(eng::Node* layer);

/// The front-view mascot ("tilko_front") and the side view ("tilko_side_new").
eng::SkeletonAnimation* makeFrontMascot(float skeletonScale = 1.0f);
eng::SkeletonAnimation* makeSideMascot(float skeletonScale = 1.0f);

/// The top banner of balloon pop and bubble touch with the asked number on it.
struct NumberBanner {
    eng::Sprite* banner = nullptr;
    eng::Label* label = nullptr;
};
/// `picture` at (512, 707.713), scaled sx, at `bannerZ`; n in the bitmap font "font_3.fnt",
/// font size 100, at (502, 681.352), scale 0.5, at `labelZ`.
NumberBanner addNumberBanner(eng::Node* layer, const char* picture, int n, const Scale& scale, int bannerZ, int labelZ);

/// Empties the texture cache before a scene change: remove all, then remove the unused.
void purgeTextures();

}  // namespace frame
