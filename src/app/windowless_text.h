// What a window-less run writes for a person or a script beside its files: the summary of a
// check that went through, the error it stopped on, and the warnings on standard error.
#pragma once

#include <string>
#include <vector>

#include "config/run_config.h"
#include "dialog/presentation.h"
#include "platform/platform.h"
#include "runs/run_outcome.h"

namespace talven {

// What a check for a script prints once it went through: the verdict, each file that
// differs and what differs, how many files were checked, where the report is and the
// command that shows it (there is no button to press).
std::string CheckSummaryText(Platform& platform, const RunConfig& config,
                             const RunOutcome& summary);

// The Differs: line of each file that differs, and what differs of it.
std::string DiffersLines(const RunConfig& config, const RunOutcome& summary);

// Shows the error a window-less run stopped on: the path concerned, then the message; for a
// check that went through its table but could not read some files, each one's, and for one
// whose list names files its table does not hold, the settings file and that error.
void ShowStop(const MessageRoute& route, const RunConfig& config, const RunOutcome& outcome);

// Says on standard error what may help with a run's outcome; changes nothing: why a file
// was refused or could not be opened, the key the list never reads, the warnings of
// WarningLines, each listed name the table does not hold.
// unreadKeys: also name the list's keys past MaxNumber, which no making run reads.
void ShowWarnings(Platform& platform, const RunConfig& config, const RunOutcome& outcome,
                  bool unreadKeys);

// The "Warning:" lines of a run's outcome, as shown: a Digest the program does not take, the
// FilenameLength or Band a file needs, and (unreadKeys) the keys past MaxNumber.
std::vector<std::string> WarningLines(const RunConfig& config, const RunOutcome& outcome,
                                      bool unreadKeys);

// The text of why a run refused a file beside its error code; 0 where none is known.
int RefusalId(Refusal refusal);

}  // namespace talven
