// The rules that turn a listed or stored entry name into the path of the file to open.
#pragma once

#include <string>

namespace talven {

class Platform;

// Turns a listed name into the path to open, and into the name the table stores (a buffer
// of kTextBuffer bytes). settingsDirectory ends in a separator, or is empty:
//   "<Win>rest"      the Windows directory, a separator, rest   (storedName unchanged)
//   "<Win.Sys>rest"  the system directory, a separator, rest    (storedName unchanged)
//   ".", "/" or ""  first: the name resolved against the current directory; storedName is
//                    overwritten in place (bytes after its NUL stay as they were) by the
//                    shortest name that ResolveStoredName takes back to that same path,
//                    wherever a check is started: the file name when the file lies right in
//                    the settings directory, else its path below the settings directory,
//                    else its path from the root (on Windows without the drive, when on the
//                    settings directory's drive). Returns false when there is none.
//   anything else    settingsDirectory followed by the name
// A path that would not fit in fullPath leaves fullPath empty, so the open fails.
bool ResolveEntryPath(Platform& platform, const std::string& settingsDirectory, char* storedName,
                      char* fullPath);

// The path to open for a name stored in a check table, by the rules of a checking run:
// placeholders and names relative to the settings directory as above; a name from the root
// as it stands (on Windows on the settings directory's drive); a name beginning with "."
// (from a table made by the former rule, which stored bare file names) against the current
// directory. fullPath is left empty when the path has no fitting form.
void ResolveStoredName(Platform& platform, const std::string& settingsDirectory,
                       const char* storedName, char* fullPath);

}  // namespace talven
