// Whether a window can be shown at all, decided before any window-system code runs.
#pragma once

namespace talven {

// True where a display is available: DISPLAY or WAYLAND_DISPLAY is set and not empty, or
// QT_QPA_PLATFORM names a platform (the offscreen one of the tests, for example).
bool DisplayAvailable();

}  // namespace talven
