#include "app/exit_code.h"

namespace talven {

int ExitCodeFor(const std::optional<RunOutcome>& lastCheck, bool windowless, bool stopped) {
  if (windowless && stopped) return kExitRunError;
  if (!lastCheck) return kExitNoCheck;
  if (lastCheck->verdict == Verdict::kFailed) return kExitDiffers;
  // A caller must tell "passed" from "could not check", after the dialog as after a
  // window-less check.
  if (lastCheck->code != kOk) return kExitRunError;
  return kExitPassed;
}

int ScriptStatusFor(int exitCode) {
  switch (exitCode) {
    case kExitNoCheck:
    case kExitPassed:
      return kStatusPassed;
    case kExitDiffers:
      return kStatusDiffers;
    default:
      return kStatusError;
  }
}

}  // namespace talven
