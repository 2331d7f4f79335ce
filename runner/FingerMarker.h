// The marker of a finger the mouse holds down (WindowTouches' right-button finger): a small
// ring drawn over the game in the window, so that the player sees where that finger is
// while the pointer goes elsewhere. It belongs to the window, not to the game: screenshots
// and videos, drawn apart from the window's frame, never show it.
#pragma once

#include <eng/Director.h>
#include <eng/Renderer.h>

namespace runner {

/// Radius of the marker's outer edge, in window pixels.
inline constexpr float kFingerMarkerRadius = 14.0f;

/// Draws the marker centred on `viewPoint` (window points, y down) into `renderer`'s frame,
/// round on the screen whatever the design area is stretched to.
void drawFingerMarker(eng::Renderer& renderer, const eng::Director& director, eng::Vec2 viewPoint);

}  // namespace runner
