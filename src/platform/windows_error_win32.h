// Windows only: the Windows backend's one map of the system's error codes (GetLastError)
// onto a Status, for the files of that backend (win32_platform.cpp, file_tree_win32.cpp).
#pragma once

#include <string>

#include "platform/status.h"

namespace talven {

// The Status of a system error about path: the errno value that the C run time would give
// for it, and its kind of failure. error is a DWORD.
Status WindowsError(const std::string& path, unsigned long error);

}  // namespace talven
