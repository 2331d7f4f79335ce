#include "WindowSystem.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace eng::window_system {

#if defined(ENG_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)

namespace {

bool g_badWindow = false;
int noteBadWindow(Display*, XErrorEvent*) {
    g_badWindow = true;
    return 0;
}

// The window a property names (the first of its values), or None.
Window windowProperty(Display* d, Window of, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(d, of, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_WINDOW && format == 32 && count == 1)
        named = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return named;
}

}  // namespace

bool managesFullscreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* d = info.info.x11.display;
    // An EWMH window manager names a window of its own on the root window, and names it
    // again on that window; a root's name left behind by one that has quit names a window
    // that is gone (which X reports as an error, caught here rather than ending the program).
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    const Window wm = windowProperty(d, DefaultRootWindow(d), check);
    if (wm == None) return false;
    XSync(d, False);
    g_badWindow = false;
    auto previous = XSetErrorHandler(noteBadWindow);
    const Window again = windowProperty(d, wm, check);
    XSync(d, False);
    XSetErrorHandler(previous);
    return !g_badWindow && again == wm;
}

#else

bool managesFullscreen(SDL_Window*) { return true; }

#endif

}  // namespace eng::window_system
