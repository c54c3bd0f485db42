// talven-list: builds the numbered [CheckFiles] list of a settings file from the regular
// files under some paths, named as a checking run resolves them from the settings file's
// directory, and prints it or writes it into the settings file.
//
//   talven-list [--settings FILE] [--update] [--] PATH...
//   talven-list --help | --version
//
// Before anything is printed or written it checks the list against the settings a making
// run would take (FilenameLength and Band, as LoadRunConfig reads them): every name longer
// than the stored name field, every file with more blocks than a record carries, and a list
// of more files than a table holds are reported with the smallest settings that would fit,
// and nothing is written. A settings file that --update makes gets those smallest settings
// themselves, and [CheckSum] Digest=SHA256.
#pragma once

#include <string>
#include <vector>

#include "platform/file_tree.h"
#include "platform/platform.h"

namespace talven {

// How talven-list ends.
enum ListExit {
  kListDone = 0,      // the list was printed or written
  kListRefused = 1,   // a path or the settings file could not be read, the list does not
                      // fit the settings, or the settings file could not be written
  kListUsage = 2,     // the command line is not understood
};

// What a run of talven-list printed, and how it ends.
struct ListRun {
  std::string out;  // standard output: the list, --help, --version
  std::string err;  // standard error: the reasons for a refusal, and what was skipped
  int exitCode = kListDone;
};

// Runs talven-list with the arguments after the program's name. Without --settings the
// list is for the settings file talven reads by default: talven.ini beside talven-list.
ListRun RunList(Platform& platform, DirectoryReader& reader,
                const std::vector<std::string>& arguments);

}  // namespace talven
