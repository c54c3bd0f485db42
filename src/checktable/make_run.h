// The making run: the stripped settings copy and a check table with one fingerprint per
// listed file.
#pragma once

#include "messages/error_code.h"

namespace talven {

struct Session;
class Window;

// Copies the settings file to [File] CheckTblIni (resolved against the current directory)
// without [Mode] MakeTbl, [File] CheckTblIni and the section [CheckFiles]. An empty or
// missing CheckTblIni makes no copy. 0, or 10 when the copy cannot be written; a failure
// leaves an existing target file as it was, and the settings file itself is never written.
ErrorCode CreateCheckIni(Session& session);

// Writes the check table from the file list, showing progress in the window's status line
// when there is one. Stops at the first failure: with a window the status line then shows
// the failing file's path; without one, "Error :<path>" and a line feed go to standard
// output. Returns 0 or the failing step's code (1, 3, 4, 5, 6); does not show its message.
ErrorCode MakeCheckTable(Session& session, Window* window);

// The dialog's make-table button: "Creating INI file...", CreateCheckIni, then
// MakeCheckTable; a nonzero code is shown over the window and returned.
ErrorCode RunMakeTable(Session& session, Window* window);

}  // namespace talven
