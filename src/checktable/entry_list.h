// The numbered file list of the settings file ([CheckFiles] 1, 2, 3, ...) and the rules
// that turn an entry name into the path of the file to open.
#pragma once

#include <cstdint>

namespace talven {

struct Session;
struct CheckRecord;

// ReadEntry's outcome for an entry whose file has no name that a checking run would resolve
// back to it (see ResolveEntryPath); the making run stops on it as on a name too long.
constexpr int kEntryUnstorable = 2;

// Reads entry `number` of the list into storedName and resolves fullPath. The record must
// be cleared by the caller. Outcomes:
//   0 with *end false: an entry; 0 with *end true: the list is over;
//   1 with *end false: no entry under this number (MaxNumber is set); go on with the next;
//   kEntryUnstorable: an entry whose file has no name to be stored under.
int ReadEntry(Session& session, int64_t number, CheckRecord& record, bool* end);

// The next number from `number` on that ReadEntry would find an entry under, given a
// nonzero MaxNumber; numbers between are gaps. Returns MaxNumber + 1 when none is left.
int64_t NextListedNumber(Session& session, int64_t number);

// Turns a listed name into the path to open, and into the name the table stores:
//   "<Win>rest"      the Windows directory, a separator, rest   (storedName unchanged)
//   "<Win.Sys>rest"  the system directory, a separator, rest    (storedName unchanged)
//   ".", "/" or ""  first: the name resolved against the current directory; storedName is
//                    overwritten in place (bytes after its NUL stay as they were) by the
//                    shortest name that ResolveStoredName takes back to that same path,
//                    wherever a check is started: the file name when the file lies right in
//                    the settings directory, else its path below the settings directory,
//                    else its path from the root (on Windows without the drive, when on the
//                    settings directory's drive). Returns false when there is none.
//   anything else    SettingsDirectory followed by the name
// A path that would not fit in fullPath leaves fullPath empty, so the open fails.
bool ResolveEntryPath(Session& session, char* storedName, char* fullPath);

// The path to open for a name stored in a check table, by the rules of a checking run:
// placeholders and names relative to the settings directory as above; a name from the root
// as it stands (on Windows on the settings directory's drive); a name beginning with "."
// (from a table made by the former rule, which stored bare file names) against the current
// directory. fullPath is left empty when the path has no fitting form.
void ResolveStoredName(Session& session, const char* storedName, char* fullPath);

}  // namespace talven
