// The making run: the stripped settings copy and a check table with one fingerprint per
// listed file.
#pragma once

#include "resources/error_code.h"
#include "runs/run_outcome.h"

namespace talven {

class Platform;
struct RunConfig;

// Copies the settings file to [File] CheckTblIni (resolved against the current directory)
// without [Mode] MakeTbl, [File] CheckTblIni and the section [CheckFiles], from the bytes the
// run's values were read from. An empty CheckTblIni makes no copy. kOk, or kErrCreateIni
// when the copy cannot be written; a failure leaves an existing target file as it was, and
// the settings file itself is never written.
ErrorCode CreateCheckIni(Platform& platform, const RunConfig& config);

// Writes the check table from the file list. Stops at the first failure, naming the path
// concerned (the listed file's, the table's); a stopped run leaves the old table, or none,
// never a partial one. The outcome's code is kOk or the failing step's:
// kErrOpenCheckTable (table not created), kErrOpenExe, kErrGetExeInfo or kErrNoMemory (a
// listed file), kErrWriteCheckTable (table not written), kErrSettingsFile (the settings
// file could not be read as one version), kErrTooManyFiles (a 32,768th
// entry), kErrNameTooLong (a name longer than the table's name field, or one with no form
// a check resolves back to its file), kErrNoFiles (the list has no entry: no table is
// written; the settings file is named).
RunOutcome MakeCheckTable(Platform& platform, const RunConfig& config, const RunOptions& options,
                          RunObserver& observer);

// The whole making run: "Creating INI file...", the settings file's presence
// (kErrSettingsFile, naming it), CreateCheckIni, then MakeCheckTable.
RunOutcome RunMakeTable(Platform& platform, const RunConfig& config, const RunOptions& options,
                        RunObserver& observer);

}  // namespace talven
