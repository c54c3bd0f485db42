// Whether windows can be shown, on Windows: where the process's window station is one a
// person sees (not that of a service). There the dialog run shows the dialog and the
// application's message boxes appear.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "platform/display.h"

namespace talven {

bool DisplayAvailable() { return VisibleDisplayAvailable(); }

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
