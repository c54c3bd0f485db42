// The -JSON output of a window-less check: its outcome as one JSON object.
#pragma once

#include <optional>
#include <string>

#include "config/run_config.h"
#include "runs/run_outcome.h"

namespace talven {

// The outcome of a window-less check (check), or of the making run that stopped before it
// (stop, where check is empty), as one JSON object and a line feed, in UTF-8: the verdict,
// the exit code, the files checked and not checked, each file that differs, the error the
// run stopped on and the report.
std::string OutcomeJson(const RunConfig& config, const std::optional<RunOutcome>& check,
                        const RunOutcome& stop);

}  // namespace talven
