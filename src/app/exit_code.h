// The exit code of the talven process, decided in one place from what its last check found.
#pragma once

#include <optional>

#include "runs/run_outcome.h"

namespace talven {

// The process exit codes.
constexpr int kExitNoCheck = 0;
constexpr int kExitPassed = -1;
constexpr int kExitDiffers = -2;
// A check that stopped on an error before any file differed (in the dialog or without a
// window), a window-less making run that stopped, a window-less run refused because another
// instance runs, or a start that asks for the dialog where none can be shown.
constexpr int kExitRunError = -3;

// The exit code a process ends with: what its last check found (kExitNoCheck where none
// ran), where a window-less run stopped on an error kExitRunError. A check that stopped
// after a file differed still tells the difference; one stopped before tells kExitRunError,
// in the dialog as without a window.
int ExitCodeFor(const std::optional<RunOutcome>& lastCheck, bool windowless, bool stopped);

// With -STATUS, the status of a window-less run as shell scripts read one: 0 passed or
// made, 1 a file differs, 2 an error (a refused start included).
constexpr int kStatusPassed = 0;
constexpr int kStatusDiffers = 1;
constexpr int kStatusError = 2;

// The -STATUS status for an exit code that ExitCodeFor gave a window-less run.
int ScriptStatusFor(int exitCode);

}  // namespace talven
