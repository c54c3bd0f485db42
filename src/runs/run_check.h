// The checking run: measure every file of the check table again and compare.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "runs/run_outcome.h"

namespace talven {

struct Fingerprint;
struct RunConfig;
struct RunContext;

// Checks every record of the table and writes the check-result report. The outcome's code
// is kOk when the run went through every record (whether the files passed is told by its
// verdict, RunState and the report), else the ErrorCode that stopped it, with the path
// concerned: kErrSettingsFile before anything is opened when the settings were not read in
// full (RunConfig::unreadValues). The observer is told of each file as it is checked.
RunOutcome RunCheck(Platform& platform, const RunConfig& config, const RunOptions& options,
                    RunObserver& observer);

// Sets the three CompareFlags of context from the stored and the current record.
void CompareRecords(Platform& platform, const Fingerprint& stored, const Fingerprint& current,
                    RunContext& context);

// True when two last-write times count as different: more than a day apart, once both are
// cut to the whole second, unless the distance is exactly once or twice the zone's
// daylight bias.
bool FileTimesDiffer(Platform& platform, FileTime stored, FileTime current);

// The whole seconds that FileTimesDiffer compares for one time: the local calendar time
// read as standard time. Returns false for a time that has no calendar form (a FILETIME
// of 2^63 or more, or one that the local offset moves outside the calendar).
bool FileTimeSeconds(Platform& platform, FileTime time, int64_t* seconds);

}  // namespace talven
