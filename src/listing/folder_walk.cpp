/*
 * Collects the regular files below a folder, leaving out excluded names and the files the runs
 * themselves write. WalkFolder starts a Walker, which descends recursively and appends to the
 * caller's FolderWalk: files, failures, and one note line for each entry skipped. A failure ends
 * only the entry or folder it concerns, and the walk goes on with the next name. RunOwnFiles has
 * to be built beforehand, since Walker asks it about each file by its full path.
 */
#include "listing/folder_walk.h"

#include <algorithm>

#include "config/run_config.h"
#include "platform/replacement_name.h"
#include "settings/paths.h"
#include "settings/profile.h"

namespace talven {
namespace {

// Windows compares names without regard to case, and so names its temporary files.
constexpr bool kFoldCase = kNativePathStyle == PathStyle::kWindows;

// Adds a separator only where the folder has none at its end, so a root such as "/" gives "/a" and
// not "//a". What looks paths up by exact text, so a doubled separator would miss.
std::string Child(const std::string& folder, const std::string& name) {
  std::string path = folder;
  if (!EndsInSeparator(path)) path += PathSeparator();
  return path + name;
}

// Holds references only, so the reader, the own files, the exclusions and the result must outlive
// it.
class Walker {
 public:
  Walker(DirectoryReader& reader, const RunOwnFiles& own,
         const std::vector<std::string>& exclusions, FolderWalk* walk)
      : reader_(reader), own_(own), exclusions_(exclusions), walk_(*walk) {}

  void Folder(const std::string& folder, int depth) {
    // The starting folder has depth 0, so a folder at kMaxWalkDepth is still listed and one below
    // it becomes a failure. This bounds the recursion.
    if (depth > kMaxWalkDepth) {
      walk_.failures.push_back(Status::Error(Failure::kNameTooLong, folder));
      return;
    }
    std::vector<std::string> names;
    if (Status s = reader_.List(folder, &names); !s.ok()) {
      walk_.failures.push_back(s);
      return;
    }
    // Makes the order of files and notes independent of the order in which the reader returns
    // names.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string path = Child(folder, name);
      // Tested before Inspect: an excluded folder is not entered, and an excluded entry that
      // cannot be read causes no failure.
      if (const std::string* pattern = Excluding(name)) {
        walk_.notes += "skipped " + path + ": excluded by " + *pattern + "\n";
        continue;
      }
      EntryKind kind;
      int64_t size = 0;
      // With false a link is reported as kLink, not as what it leads to. Folders reached through
      // links are therefore not entered, and a link to a parent folder cannot make the walk loop.
      if (Status s = reader_.Inspect(path, false, &kind, &size); !s.ok()) {
        walk_.failures.push_back(s);
        continue;
      }
      switch (kind) {
        case EntryKind::kDirectory: Folder(path, depth + 1); break;
        case EntryKind::kRegular: File(path, size); break;
        case EntryKind::kLink: Link(path); break;
        case EntryKind::kOther: Skip(path, "not a regular file"); break;
      }
    }
  }

 private:
  // A link is a file under its own name when it leads to a regular file: a check measures
  // the file it leads to. One that leads to a folder or a special file, or nowhere, gives a
  // check nothing to measure.
  void Link(const std::string& path) {
    EntryKind kind;
    int64_t size = 0;
    if (Status s = reader_.Inspect(path, true, &kind, &size); !s.ok()) {
      const Failure why = s.kind();
      // These kinds mean that the link leads nowhere, which is worth a note only; other errors are
      // kept as failures.
      if (why == Failure::kNotFound || why == Failure::kNotAFolder || why == Failure::kLink) {
        Skip(path, "a symbolic link that leads to no file");
      } else {
        walk_.failures.push_back(s.About(path));
      }
      return;
    }
    switch (kind) {
      case EntryKind::kRegular: File(path, size); break;
      case EntryKind::kDirectory: Skip(path, "a symbolic link to a directory"); break;
      case EntryKind::kLink:
      case EntryKind::kOther: Skip(path, "a symbolic link to a file that is not a regular file"); break;
    }
  }

  void File(const std::string& path, int64_t size) {
    // A link comes here under its own path, so it is that path, not its target's, that is compared
    // with the run's files.
    if (const char* what = own_.What(path)) {
      Skip(path, what);
      return;
    }
    walk_.files.push_back({path, size});
  }

  void Skip(const std::string& path, const char* why) {
    walk_.notes += "skipped " + path + ": " + why + "\n";
  }

  const std::string* Excluding(const std::string& name) const {
    for (const std::string& pattern : exclusions_) {
      if (MatchesExclusion(name, pattern)) return &pattern;
    }
    return nullptr;
  }

  DirectoryReader& reader_;
  const RunOwnFiles& own_;
  const std::vector<std::string>& exclusions_;
  FolderWalk& walk_;
};

}  // namespace

RunOwnFiles::RunOwnFiles(Platform& platform, DirectoryReader* reader, const RunConfig& config)
    : reader_(reader), settingsDirectory_(config.settingsDirectory) {
  Add(config.tablePath, "the check table of the settings file");
  // With the digest off, a file at the seal's path is treated like any other file.
  if (config.digest != DigestSetting::kOff) {
    Add(config.sealPath, "the seal of the check table, which a making run writes");
  }
  Add(config.resultPath, "the check-result report of the settings file");
  if (!config.copyTarget.empty()) {
    Add(ResolveFullPath(platform, config.copyTarget), "the settings copy that a making run writes");
  }
}

void RunOwnFiles::Add(const std::string& path, const char* what) {
  if (path.empty()) return;
  // The run's paths are joined, not folded: "sub/../x.tbl" is the file x.tbl.
  std::string folded = ResolveFullPathIn(settingsDirectory_, path);
  if (folded.empty()) return;
  // AsListed is applied so that the key can equal a path the walk builds. Where two settings name
  // the same file, emplace keeps the first description.
  files_.emplace(reader_ != nullptr ? reader_->AsListed(folded) : folded, what);
}

const char* RunOwnFiles::What(const std::string& path) const {
  if (auto it = files_.find(path); it != files_.end()) return it->second;
  // A temporary file of one of them lies beside it, named from its name.
  const std::string name = FileNamePart(path);
  // Spares the loop below for names whose length already rules them out.
  if (name.size() != kReplacementNameLength) return nullptr;
  const std::string folder = DirectoryPart(path);
  for (const auto& [file, what] : files_) {
    uint32_t pid = 0;
    if (DirectoryPart(file) == folder &&
        ParseReplacementTempName(name, FileNamePart(file), kFoldCase, &pid)) {
      return "a temporary file of a file the runs write";
    }
  }
  return nullptr;
}

// Compares byte by byte with case kept; '?' takes one byte, not one character. On a mismatch it
// returns to the last '*' met instead of trying every split, so it needs no recursion.
bool MatchesExclusion(const std::string& name, const std::string& pattern) {
  // Where the last '*' met can take up one more byte, should the rest not match.
  size_t n = 0, p = 0, starAt = std::string::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      starName = n;
    } else if (starAt != std::string::npos) {
      // The '*' takes one more byte and the rest of the pattern starts again. For "aab" and "*ab",
      // the first try matches "a" and fails at the second "a"; the retry from byte 1 matches "ab".
      p = starAt + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Stars left at the end may stand for nothing, so "a*" matches "a"; other bytes left in the
  // pattern mean no match.
  return p == pattern.size();
}

// Returns the reason a pattern is refused, or an empty string when it can be used.
std::string ExclusionProblem(const std::string& pattern) {
  if (pattern.empty()) return "an empty pattern";
  for (char c : pattern) {
    if (c == '/' || c == '\\') return "a pattern matches one name: it holds no '/' or '\\'";
  }
  std::string written;
  // Only whether the pattern can be written as a settings value counts here; the written text is
  // dropped.
  if (!ProfileValueText(pattern, &written)) return "a pattern holds no line break";
  return {};
}

void WalkFolder(DirectoryReader& reader, const std::string& path, const RunOwnFiles& own,
                const std::vector<std::string>& exclusions, FolderWalk* walk) {
  // The starting folder is listed as given: the exclusions and the link test apply only to the
  // entries below it.
  Walker(reader, own, exclusions, walk).Folder(path, 0);
}

}  // namespace talven
