/*
 * Takes a display as available when one of three environment variables is non-empty, without
 * connecting to anything.
 */
#include "ui/display.h"

#include <cstdlib>
#include <initializer_list>

namespace talven {

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

}  // namespace talven
