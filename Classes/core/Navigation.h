// The two screens every other screen can go back to, built by name instead of by header.
//
// The title screen and the world map sit above the games in the game's layers (the map opens
// the games, the title opens the map), so the games and the frame pieces reach them through
// these calls and never include them. Each is defined next to its screen.
#pragma once

namespace eng {
class Scene;
}

namespace nav {

/// A fresh title screen scene (defined with the title screen).
eng::Scene* titleScene();
/// A fresh world map scene, at the scroll position and day or night the globals hold
/// (defined with the world map).
eng::Scene* worldMapScene();

}  // namespace nav
