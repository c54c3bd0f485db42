#include "listing/list_builder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>

#include "checktable/check_table.h"
#include "checktable/measurement.h"
#include "checktable/table_format.h"
#include "config/run_config.h"
#include "listing/folder_walk.h"
#include "platform/file_io.h"
#include "settings/paths.h"
#include "settings/profile.h"

namespace talven {
namespace {

constexpr char kUsage[] =
    "usage: talven-list [--settings FILE] [--update] [--exclude PATTERN]... [--] PATH...\n"
    "       talven-list --help | --version\n"
    "Lists the regular files under each PATH (a file, or a directory searched through)\n"
    "as the numbered [CheckFiles] list of the settings file, each named as a checking run\n"
    "finds it from the settings file's directory. A symbolic link found in a directory is\n"
    "listed under its own name when it leads to a regular file; other links and special\n"
    "files are skipped.\n"
    "  --settings FILE  the settings file (default: talven.ini beside talven-list)\n"
    "  --update         write the list into the settings file's [CheckFiles] section,\n"
    "                   and the directories searched into its [Folders] section,\n"
    "                   keeping the rest of the file; without it both are printed.\n"
    "                   A settings file not there yet is made with the smallest\n"
    "                   FilenameLength and Band that fit the list, and Digest=SHA256\n"
    "  --exclude PATTERN\n"
    "                   leave out what a directory holds under a name that matches\n"
    "                   PATTERN ('*' any run of bytes, '?' one; a directory with all\n"
    "                   below it); kept in [FolderExclude], so checks leave it out too\n"
    "Nothing is printed or written when a name is longer than [File] FilenameLength, a\n"
    "file has more than 32767 blocks of [CheckSum] Band bytes, or there are more than\n"
    "32767 files: the smallest settings that fit are reported instead.\n"
    "A check fails on a file that a directory of [Folders] holds and its table does not\n"
    "(\"Added: <name>\"); list again with --update and make the table to accept it.\n"
    "Exit status: 0 done, 1 refused (see standard error), 2 bad command line.\n";

// One file to list. The full path identifies and orders it; an empty name marks a file that
// LimitReport has to refuse.
struct Listed {
  std::string fullPath;
  std::string name;  // the name the list gives it
  int64_t size = 0;
};

std::string ErrorLine(const Status& status) {
  return status.path() + ": " + ErrorText(status.code()) + "\n";
}

class Builder {
 public:
  Builder(Platform& platform, DirectoryReader& reader, const RunConfig& config,
          const std::vector<std::string>& exclusions)
      : platform_(platform),
        reader_(reader),
        config_(config),
        own_(platform, &reader, config),
        exclusions_(exclusions) {}

  // Adds a path of the command line: a file, or the files under a directory.
  void AddOperand(const std::string& operand) {
    std::string full =
        WithoutTrailingSeparator(reader_.AsListed(ResolveFullPath(platform_, operand)));
    if (full.empty()) {
      err += operand + ": the path is too long to resolve\n";
      failed = true;
      return;
    }
    EntryKind kind;
    int64_t size = 0;
    // A path named on the command line is taken where it leads, a link included.
    if (Status s = reader_.Inspect(full, true, &kind, &size); !s.ok()) {
      err += ErrorLine(s.About(operand));
      failed = true;
      return;
    }
    if (kind == EntryKind::kDirectory) {
      Walk(full);
    } else if (kind == EntryKind::kRegular) {
      Add(full, size);
    } else {
      err += operand + ": not a regular file or a directory\n";
      failed = true;
    }
  }

  std::vector<Listed> files;
  // The folders walked, as full paths, in the order named.
  std::vector<std::string> folders;
  std::string err;
  bool failed = false;  // a path could not be read: the list would be incomplete

 private:
  void Walk(const std::string& directory) {
    if (std::find(folders.begin(), folders.end(), directory) == folders.end()) {
      folders.push_back(directory);
    }
    FolderWalk walk;
    WalkFolder(reader_, directory, own_, exclusions_, &walk);
    for (const WalkedFile& f : walk.files) Add(f.path, f.size);
    err += walk.notes;
    for (const Status& s : walk.failures) err += ErrorLine(s);
    if (!walk.failures.empty()) failed = true;
  }

  void Add(const std::string& path, int64_t size) {
    if (!seen_.insert(path).second) return;
    if (const char* what = own_.What(path)) {
      err += "skipped " + path + ": " + what + "\n";
      return;
    }
    files.push_back({path, StoredNameFor(platform_, config_.settingsDirectory, path), size});
  }

  Platform& platform_;
  DirectoryReader& reader_;
  const RunConfig& config_;
  RunOwnFiles own_;
  const std::vector<std::string>& exclusions_;
  std::set<std::string> seen_;
};

// The reasons the list cannot serve the settings, with the smallest settings that would fit;
// empty when it can.
std::string LimitReport(const std::vector<Listed>& files, const RunConfig& config,
                        const TableFormat& format) {
  std::string report;
  const std::string& settings = config.settingsPath;

  std::vector<const Listed*> unnamed, tooLong, tooBig;
  size_t longest = 0;
  int64_t largest = 0;
  for (const Listed& f : files) {
    std::string written;
    if (f.name.empty() || !ProfileValueText(f.name, &written)) {
      unnamed.push_back(&f);
      continue;
    }
    if (f.name.size() > static_cast<size_t>(format.nameWidth)) {
      tooLong.push_back(&f);
      longest = std::max(longest, f.name.size());
    }
    const int64_t blockSize = format.blockSize;
    if (blockSize <= 0 || f.size > blockSize * kMaxBlocks || f.size > INT32_MAX) {
      tooBig.push_back(&f);
      largest = std::max(largest, f.size);
    }
  }
  if (!unnamed.empty()) {
    report += std::to_string(unnamed.size()) +
              " file(s) have no name that a check could find again from " +
              config.settingsDirectory +
              " (a path longer than 255 bytes, a '\\' or a line break in a name):\n";
    for (const Listed* f : unnamed) report += "  " + f->fullPath + "\n";
  }
  if (!tooLong.empty()) {
    report += std::to_string(tooLong.size()) + " name(s) longer than FilenameLength=" +
              std::to_string(format.nameWidth) + ":\n";
    for (const Listed* f : tooLong) {
      report += "  " + f->name + " (" + std::to_string(f->name.size()) + " bytes)\n";
    }
    report += "set [File] FilenameLength=" + std::to_string(longest) + " (or more) in " +
              settings + "\n";
  }
  if (!tooBig.empty()) {
    const int64_t blockSize = format.blockSize;
    if (blockSize <= 0) {
      report += "Band=" + std::to_string(blockSize) +
                " cannot measure a file: a Band is 1 to 32767 bytes\n";
    } else {
      report += std::to_string(tooBig.size()) + " file(s) larger than Band=" +
                std::to_string(blockSize) + " x " + std::to_string(kMaxBlocks) + " = " +
                std::to_string(blockSize * kMaxBlocks) + " bytes:\n";
      for (const Listed* f : tooBig) {
        report += "  " + f->name + " (" + std::to_string(f->size) + " bytes)\n";
      }
    }
    const int64_t band = std::max<int64_t>(1, (largest + kMaxBlocks - 1) / kMaxBlocks);
    if (largest > INT32_MAX || band > kMaxBlocks) {
      report += "no Band fits a file of " + std::to_string(largest) +
                " bytes: the largest file a table can hold is " +
                std::to_string(int64_t{kMaxBlocks} * kMaxBlocks) + " bytes\n";
    } else {
      report += "set [CheckSum] Band=" + std::to_string(band) + " (or more) in " + settings +
                "\n";
    }
  }
  if (files.size() > static_cast<size_t>(kMaxRecords)) {
    report += std::to_string(files.size()) + " files: a check table holds at most " +
              std::to_string(kMaxRecords) + "\n";
  }
  return report;
}

// The smallest name field, and the default Band or the smallest larger one, that hold every
// name and every file of the list, within what a table can hold; where no Band can, the one
// given stays and the report tells why.
TableFormat FormatThatFits(const std::vector<Listed>& files, const TableFormat& given) {
  size_t longest = 0;
  int64_t largest = 0;
  for (const Listed& f : files) {
    longest = std::max(longest, f.name.size());
    largest = std::max(largest, f.size);
  }
  TableFormat format = given;
  const auto width = static_cast<int32_t>(std::min<size_t>(longest, kMaxNameWidth));
  format.nameWidth = TableFormatFor(width, 0).nameWidth;
  // The default block size unless a file needs larger blocks: a Band that only just fits
  // would make small files' tables as large as the files.
  if (int64_t band = BlockSizeNeeded(largest); band > format.blockSize) {
    format.blockSize = static_cast<int16_t>(band);
  }
  return format;
}

// The start of a settings file that --update creates: the settings the list was fitted to,
// and the digest of every file asked for.
std::string NewSettingsText(const TableFormat& format) {
  return "; made by talven-list: the name field and the Band fit the files listed\n"
         "[File]\nFilenameLength=" + std::to_string(format.nameWidth) +
         "\n[CheckSum]\nBand=" + std::to_string(format.blockSize) + "\nDigest=SHA256\n";
}

// The settings file the list is for: the one named, or talven's default (the built one, or
// beside this program).
std::string SettingsArgument(Platform& platform, const std::string* named) {
  if (named != nullptr) return *named;
  return ProgramSettingsPath(DirectoryPart(platform.ProgramPath()) + "talven");
}

// The list as settings text: the [CheckFiles] list of text replaced, and the [Folders]
// section with the folders walked, where there are any or the text has one already (a list
// of no folder leaves none to be walked).
// The [FolderExclude] section likewise with the patterns the walk left out.
// The bytes are in the settings file's own encoding (ReplaceNumberedListBytes); false where
// they cannot be written so.
bool WithList(const std::string& bytes, const std::vector<std::string>& names,
              const std::vector<std::string>& folders,
              const std::vector<std::string>& exclusions, std::string* out) {
  ProfileFile sections;
  ParseSettingsBytes(bytes, &sections);
  std::string updated;
  if (!ReplaceNumberedListBytes(bytes, "CheckFiles", "MaxNumber", names, &updated)) return false;
  for (const auto& [section, values] : {std::pair{"Folders", &folders},
                                        std::pair{"FolderExclude", &exclusions}}) {
    if (values->empty() && !sections.HasSection(section)) continue;
    std::string next;
    if (!ReplaceNumberedListBytes(updated, section, "MaxNumber", *values, &next)) return false;
    updated = std::move(next);
  }
  *out = std::move(updated);
  return true;
}

// Writes the list into the settings file, or creates one that holds newText and the list.
std::string WriteList(Platform& platform, const RunConfig& config, const std::string& newText,
                      const std::vector<std::string>& names,
                      const std::vector<std::string>& folders,
                      const std::vector<std::string>& exclusions) {
  const std::string& path = config.settingsPath;
  std::string text;
  FileStamp stamp;
  Presence presence = ReadSnapshot(platform, path, &text, &stamp, kMaxSettingsBytes);
  if (presence == Presence::kFailed) return path + ": cannot be read\n";
  // The list was fitted to the settings as they were read: one that appeared since was not.
  if (presence != config.settings) {
    return path + ": the settings file appeared or went while the list was made\n";
  }
  if (presence == Presence::kMissing) text = newText;
  // A UTF-16 file stays UTF-16, in its own byte order; a UTF-8 one stays UTF-8.
  std::string updated;
  if (!WithList(text, names, folders, exclusions, &updated)) {
    if (!IsUtf16SettingsText(text)) {
      return path + ": the list cannot be written into this UTF-8 settings file (it is no "
                    "UTF-8, or a name has no UTF-8 form the program reads back)\n";
    }
    return path + ": the list cannot be written into this UTF-16 settings file (it is no "
                  "UTF-16, or a name has no UTF-16 form)\n";
  }
  // A new settings file takes the mode a new file gets; one there keeps its own.
  Status status = ReplaceWholeFile(platform, path, updated,
                                   presence == Presence::kFound ? path : std::string());
  return status.ok() ? std::string() : ErrorLine(status.About(path));
}

// The names of the folders walked, as the list names files; a folder that has no name a
// check could find it by goes to *unnamed.
std::vector<std::string> FolderNames(Platform& platform, const RunConfig& config,
                                     const std::vector<std::string>& folders,
                                     std::string* unnamed) {
  std::vector<std::string> names;
  for (const std::string& folder : folders) {
    std::string name = StoredNameFor(platform, config.settingsDirectory, folder);
    std::string written;
    if (name.empty() || !ProfileValueText(name, &written)) {
      *unnamed += "  " + folder + "\n";
    } else {
      names.push_back(std::move(name));
    }
  }
  return names;
}

// Whether path lies in one of the folders (or below).
bool InFolders(const std::string& path, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    std::string prefix = folder;
    if (prefix.back() != PathSeparator()) prefix += PathSeparator();
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// What talven-list's command line asks for.
struct ListArguments {
  std::string settingsNamed;
  bool haveSettings = false;
  bool update = false;
  std::vector<std::string> exclusions;
  std::vector<std::string> paths;
};

// Reads the command line into *args. False where it has been answered already (the usage,
// --help, --version): *run then tells the answer.
bool ReadListArguments(const std::vector<std::string>& arguments, ListArguments* args,
                       ListRun* run) {
  auto usage = [&](const std::string& why) {
    run->err = "talven-list: " + why + "\n" + kUsage;
    run->exitCode = kListUsage;
    return false;
  };
  bool options = true;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      run->out = kUsage;
      return false;
    } else if (options && a == "--version") {
      run->out = std::string("talven-list ") + TALVEN_VERSION + "\n";
      return false;
    } else if (options && a == "--update") {
      args->update = true;
    } else if (options && a == "--exclude") {
      if (i + 1 == arguments.size()) return usage("--exclude needs a pattern");
      const std::string& pattern = arguments[++i];
      if (std::string problem = ExclusionProblem(pattern); !problem.empty()) {
        return usage("--exclude " + pattern + ": " + problem);
      }
      if (std::find(args->exclusions.begin(), args->exclusions.end(), pattern) ==
          args->exclusions.end()) {
        args->exclusions.push_back(pattern);
      }
    } else if (options && a == "--settings") {
      if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
        return usage("--settings needs a file");
      }
      args->settingsNamed = arguments[++i];
      args->haveSettings = true;
    } else if (options && a.size() > 1 && a[0] == '-') {
      return usage("unknown option " + a);
    } else if (a.empty()) {
      return usage("an empty PATH");
    } else {
      args->paths.push_back(a);
    }
  }
  if (args->paths.empty()) return usage("no PATH given");
  return true;
}

}  // namespace

ListRun RunList(Platform& platform, DirectoryReader& reader,
                const std::vector<std::string>& arguments) {
  ListRun run;
  ListArguments args;
  if (!ReadListArguments(arguments, &args, &run)) return run;

  auto refuse = [&](const std::string& why) {
    run.out.clear();
    run.err += why;
    run.err += "talven-list: nothing was written\n";
    run.exitCode = kListRefused;
    return run;
  };
  const std::string argument =
      SettingsArgument(platform, args.haveSettings ? &args.settingsNamed : nullptr);
  // The settings file's folder spelt as a walk spells the files in it (on Windows, where
  // "c:\app" is "C:\App"), so that their names are found below it.
  const std::string full = ResolveFullPath(platform, argument);
  const std::string listed = full.empty() ? argument : reader.AsListed(full);
  const RunConfig config = LoadRunConfig(platform, Language::kEnglish, listed.c_str());
  if (config.settingsPath.empty()) {
    return refuse(argument + ": the settings file's path is too long\n");
  }
  if (config.settings == Presence::kFailed) {
    return refuse(config.settingsPath + ": the settings file cannot be read\n");
  }

  Builder builder(platform, reader, config, args.exclusions);
  for (const std::string& path : args.paths) builder.AddOperand(path);
  run.err = builder.err;
  if (builder.failed) return refuse("talven-list: a path could not be read: the list would miss files\n");
  std::vector<Listed>& files = builder.files;
  if (files.empty()) return refuse("talven-list: no regular file found; a table of no file checks nothing\n");
  // A settings file that --update makes in a folder walked is one of the folder's files: a
  // check would find it there.
  const bool create = args.update && config.settings == Presence::kMissing;
  if (create && InFolders(config.settingsPath, builder.folders)) {
    files.push_back({config.settingsPath,
                     StoredNameFor(platform, config.settingsDirectory, config.settingsPath), 0});
  }
  std::sort(files.begin(), files.end(),
            [](const Listed& a, const Listed& b) { return a.fullPath < b.fullPath; });
  // A settings file that --update creates is made for the tree.
  const TableFormat format = create ? FormatThatFits(files, config.format) : config.format;
  if (std::string report = LimitReport(files, config, format); !report.empty()) {
    return refuse(report);
  }
  std::string unnamed;
  const std::vector<std::string> folders = FolderNames(platform, config, builder.folders, &unnamed);
  if (!unnamed.empty()) {
    return refuse("folder(s) with no name that a check could find again from " +
                  config.settingsDirectory + " (a path longer than 255 bytes, a '\\' or a line "
                  "break in a name):\n" + unnamed);
  }

  std::vector<std::string> names;
  names.reserve(files.size());
  for (const Listed& f : files) names.push_back(f.name);
  if (!args.update) {
    WithList("", names, folders, args.exclusions, &run.out);
    return run;
  }
  if (std::string failure =
          WriteList(platform, config, create ? NewSettingsText(format) : std::string(), names,
                    folders, args.exclusions);
      !failure.empty()) {
    return refuse(failure);
  }
  run.out = "talven-list: " + std::to_string(names.size()) + " file(s) listed in " +
            config.settingsPath + "\n";
  if (!folders.empty()) {
    run.out += "talven-list: " + std::to_string(folders.size()) +
               " folder(s) recorded in [Folders]: a check fails on a file added there\n";
  }
  if (create) {
    run.out += "talven-list: a new settings file, with FilenameLength=" +
               std::to_string(format.nameWidth) + ", Band=" + std::to_string(format.blockSize) +
               " and Digest=SHA256\n";
  }
  return run;
}

}  // namespace talven
