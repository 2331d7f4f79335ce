// What the window system around a window can do, where SDL does not say: whether a window
// manager runs that carries out SDL's full screen. On X11 SDL asks the window manager for
// full screen (_NET_WM_STATE_FULLSCREEN) and takes the screen's size as the window's at
// once; with no window manager to do it, the window keeps its size while SDL reports the
// screen's, and the picture is drawn for a size it does not have.
#pragma once

struct SDL_Window;

namespace eng::window_system {

/// True when full screen can be left to SDL for `window`: a window manager (EWMH) runs on
/// its X display, or it is not an X11 window (Wayland, other systems: theirs do it).
bool managesFullscreen(SDL_Window* window);

}  // namespace eng::window_system
