// Whether windows can be shown, on Windows. This build has no dialog, so the dialog run never
// finds a display; the application's message boxes appear where the process's window
// station is one a person sees (not that of a service).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/display.h"

namespace talven {

bool DisplayAvailable() { return false; }

bool VisibleDisplayAvailable() {
  USEROBJECTFLAGS flags{};
  DWORD needed = 0;
  if (!::GetUserObjectInformationW(::GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags,
                                   &needed)) {
    return false;
  }
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

bool X11DisplayAnswers(const std::string& /*display*/) { return false; }

}  // namespace talven
