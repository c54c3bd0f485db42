// The walk of a folder: what talven-list lists from a folder, and what a check finds in a
// folder that talven-list walked ([Folders]), by the same rules.
//
// A folder is walked with the folders below it. Symbolic links are never walked through: a
// link that leads to a regular file counts as a file under its own name, any other link is
// skipped (it could lead out of the tree or round in a loop), and so are FIFOs, devices and
// sockets, which are never opened. The files that the runs of the settings write (the check
// table, its seal, the report, the settings copy, and the temporary files that stand for
// them while they are written) are left out, since every run rewrites them; and so is every
// entry whose name matches an exclusion pattern (talven-list --exclude, [FolderExclude]).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/file_tree.h"
#include "platform/status.h"

namespace talven {

class Platform;
struct RunConfig;

// The folders below a walked folder that a walk goes into at most: a tree deeper than
// that (a folder mounted inside itself) is a failure of the walk, not a list cut short.
constexpr int kMaxWalkDepth = 255;

// A regular file a walk found: its path, and its length (for a link, the length of the file
// it leads to).
struct WalkedFile {
  std::string path;
  int64_t size = 0;
};

struct FolderWalk {
  std::vector<WalkedFile> files;  // in the order found, the names of a folder sorted
  std::string notes;              // one "skipped <path>: <why>" line for each entry left out
  std::vector<Status> failures;   // what could not be read: the list would miss files
};

// The files that the runs of a settings file write.
class RunOwnFiles {
 public:
  // Their paths are spelt as the reader lists names (where one is given), so that they
  // compare with the paths of a walk.
  RunOwnFiles(Platform& platform, DirectoryReader* reader, const RunConfig& config);
  // Also leaves out this file (and its temporary files), saying what it is.
  void Add(const std::string& path, const char* what);
  // What the file at a full path is, where it is one of them or a temporary file that
  // stands for one while it is written; nullptr where it is none.
  const char* What(const std::string& path) const;

 private:
  std::map<std::string, const char*> files_;  // by folded full path
  DirectoryReader* reader_;
  std::string settingsDirectory_;
};

// Whether an entry's name (its last component) matches an exclusion pattern: '*' stands for
// any run of bytes, '?' for one byte, every other byte for itself.
bool MatchesExclusion(const std::string& name, const std::string& pattern);

// Why a pattern cannot be taken ("" where it can): an empty one, and one with a separator,
// since a pattern is matched against one name.
std::string ExclusionProblem(const std::string& pattern);

// Walks the folder at path (a full path, without a trailing separator), adding to *walk. An
// entry below it whose name matches one of the exclusions is left out, a folder with all it
// holds.
void WalkFolder(DirectoryReader& reader, const std::string& path, const RunOwnFiles& own,
                const std::vector<std::string>& exclusions, FolderWalk* walk);

}  // namespace talven
