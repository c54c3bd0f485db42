// The numbered file list of the settings file ([CheckFiles] 1, 2, 3, ...) and the rules
// that turn an entry name into the path of the file to open.
#pragma once

#include <cstdint>

namespace talven {

struct Session;
struct CheckRecord;

// Reads entry `number` of the list into storedName and resolves fullPath. The record must
// be cleared by the caller. Outcomes:
//   0 with *end false: an entry; 0 with *end true: the list is over;
//   1 with *end false: no entry under this number (MaxNumber is set); go on with the next.
int ReadEntry(Session& session, int64_t number, CheckRecord& record, bool* end);

// The next number from `number` on that ReadEntry would find an entry under, given a
// nonzero MaxNumber; numbers between are gaps. Returns MaxNumber + 1 when none is left.
int64_t NextListedNumber(Session& session, int64_t number);

// Turns an entry name into the path to open:
//   "<Win>rest"      the Windows directory, '/', rest   (storedName unchanged)
//   "<Win.Sys>rest"  the system directory, '/', rest    (storedName unchanged)
//   ".", "/" or "\"  first: the name resolved against the current directory; storedName
//                    is overwritten in place by the file name part (bytes after its NUL
//                    stay as they were)
//   anything else    SettingsDirectory followed by the name
// A path that would not fit in fullPath leaves fullPath empty, so the open fails.
void ResolveEntryPath(Session& session, char* storedName, char* fullPath);

}  // namespace talven
