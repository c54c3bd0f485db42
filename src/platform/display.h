// Whether a window can be shown at all, decided before any window-system code runs: the
// window system's library ends the process when it cannot reach its display, so the
// program asks first and runs without a window instead.
#pragma once

#include <string>

namespace talven {

// True where a display is available:
//  - QT_QPA_PLATFORM names a platform that needs no server (offscreen, minimal, vnc, ...);
//  - or a Wayland compositor's socket answers ($WAYLAND_DISPLAY, in $XDG_RUNTIME_DIR unless
//    absolute);
//  - or the X server that $DISPLAY names answers (a local socket, or TCP port 6000 + n).
bool DisplayAvailable();

// True where a person can see a window: a display is available and the platform is not one
// that draws nowhere (offscreen, minimal). The window-less runs show their message boxes
// only there, so that they never wait on a box nobody can see.
bool VisibleDisplayAvailable();

// Whether the X server of a DISPLAY value ("[host]:n[.screen]") accepts a connection.
bool X11DisplayAnswers(const std::string& display);

}  // namespace talven
