// The making run: the stripped settings copy and a check table with one fingerprint per
// listed file.
#pragma once

#include "resources/error_code.h"

namespace talven {

struct Session;
class Window;

// Whether the settings file is there to be read: kOk, or kErrSettingsFile after its name
// (SettingsNamed) was shown as an error path (status line, or "Error :<path>" on standard output).
ErrorCode RequireSettingsFile(Session& session, Window* window);

// Copies the settings file to [File] CheckTblIni (resolved against the current directory)
// without [Mode] MakeTbl, [File] CheckTblIni and the section [CheckFiles]. An empty or
// missing CheckTblIni makes no copy. kOk, or kErrCreateIni when the copy cannot be written; a
// failure leaves an existing target file as it was, and the settings file itself is never written.
ErrorCode CreateCheckIni(Session& session);

// Writes the check table from the file list, showing progress in the window's status line
// when there is one. Stops at the first failure: with a window the status line then shows
// the path concerned (the listed file's, the table's or the settings file's); without one,
// "Error :<path>" and a line feed go to standard output. A stopped run leaves the old
// table, or none, never a partial one. Returns kOk or the failing step's code:
// kErrOpenCheckTable (table not created), kErrOpenExe, kErrGetExeInfo or kErrNoMemory (a
// listed file), kErrWriteCheckTable (table not written), kErrSettingsFile (settings file
// unreadable), kErrTooManyFiles (a 32,768th entry), kErrNameTooLong (a name longer than the
// table's name field), kErrNoFiles (the list has no entry: no table is written). Does not
// show the message.
ErrorCode MakeCheckTable(Session& session, Window* window);

// The dialog's make-table button: "Creating INI file...", the settings file's presence,
// CreateCheckIni, then MakeCheckTable; a nonzero code is shown over the window and
// returned.
ErrorCode RunMakeTable(Session& session, Window* window);

}  // namespace talven
