// The checking run: measure every file of the check table again and compare.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "runs/run_outcome.h"
#include "verify/comparison.h"

namespace talven {

struct RunConfig;

// Checks every record of the table and writes the check-result report. The outcome's code
// is kOk when the run went through every record (whether the files passed is told by its
// verdict, total and the report), else the ErrorCode that stopped it, with the path
// concerned: kErrSettingsFile before anything is opened when the settings were not read in
// full (RunConfig::unreadValues). The observer is told of each file as it is checked.
RunOutcome RunCheck(Platform& platform, const RunConfig& config, const RunOptions& options,
                    RunObserver& observer);

}  // namespace talven
