// What one run works from: the settings file, read once into a value that does not change
// while the run goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "checktable/table_format.h"
#include "platform/platform.h"
#include "resources/error_code.h"
#include "resources/string_table.h"

namespace talven {

// The longest settings file read; a longer one cannot be read.
constexpr size_t kMaxSettingsBytes = size_t{64} << 20;

// [CheckSum] Digest: off (empty or missing), SHA256 (in any case), or a value that names no
// digest this program takes, on which no run starts.
enum class DigestSetting { kOff, kSha256, kUnknown };

// A [CheckFiles] key with a name that the list never reads and that no MaxNumber leaves out
// on purpose: no table is made from such a list, and no check trusts it, since the file it
// names would never be checked.
struct UnreadListKey {
  enum class Kind {
    kNone,
    kAfterEnd,          // a number after the list's end (no MaxNumber): a gap before it
    kNotANumber,        // reads as a number, but with a sign, a leading zero, or past 32 bits
    kRepeatedNumber,    // a number an earlier line already gives
    kRepeatedSection,   // any key of a second [CheckFiles] section
  };
  Kind kind = Kind::kNone;
  std::string key;     // as written
  int32_t listEnd = 0; // kAfterEnd: the last number the list reads (0: it has no entry 1)
};

// Every value a run takes from the settings file, and the language its texts are in. Every
// path holds at most 255 bytes.
struct RunConfig {
  Language language = Language::kEnglish;

  // The settings file, the report and the table. SettingsDirectory ends in a separator
  // unless it is empty.
  std::string settingsPath;
  std::string settingsDirectory;
  std::string resultPath;
  std::string tablePath;
  // The same files as they were named, for error lines: the paths above, or, where a path
  // was refused as too long (and is empty), the text that would have been that path.
  std::string settingsNamed;
  std::string tableNamed;
  std::string resultNamed;
  // [File] Seal: the digests and attributes beside the table, taken only where Digest is
  // set (by default the table's name followed by ".sha256"), and as named.
  std::string sealPath;
  std::string sealNamed;
  DigestSetting digest = DigestSetting::kOff;
  std::string digestName;  // [CheckSum] Digest as given, trimmed

  // The settings file as the read found it: kFound, kMissing (the values are the defaults),
  // or kFailed (it is there but could not be read as one version).
  Presence settings = Presence::kMissing;
  // Why it was kFailed, where a person can be told: it is longer than kMaxSettingsBytes.
  bool settingsTooLarge = false;
  // A read of the settings file failed while the values of the run's start were taken: some
  // of them may be defaults in place of the file's own, which would send a run to another
  // table, report or record layout. No run starts on them.
  bool unreadValues = false;

  TableFormat format;        // [File] FilenameLength and [CheckSum] Band
  int32_t band = 1024;       // [CheckSum] Band as the settings file gives it
  int32_t maxNumber = 0;     // [CheckFiles] MaxNumber, 0 or more
  bool localFileTime = true; // [Mode] LocalFileTime is 1
  bool makeTable = false;    // [Mode] MakeTbl is not 0
  std::string programName;     // [Program] Name, at most 79 bytes
  std::string programVersion;  // [Program] Version, at most 29 bytes
  std::string viewer;          // [File] Notepad, at most 305 bytes
  std::string copyTarget;      // [File] CheckTblIni, trimmed of blanks
  // The listed names of [CheckFiles], in list order: 1, 2, 3, ... up to the first number
  // without a name, or, with a MaxNumber, every number up to it that has one.
  std::vector<std::string> entries;
  // The numbered keys of [CheckFiles] with a name past a MaxNumber, which the list above
  // leaves out on purpose: the lowest of them and how many there are (0: none, and
  // firstUnread is 0); a list of millions keeps no more.
  int64_t firstUnread = 0;
  int64_t unreadCount = 0;
  // The first line of [CheckFiles], in the file's order, whose key the list never reads
  // otherwise: after a gap without a MaxNumber, a number spelt otherwise, one given twice, a
  // key of a second section. kNone where every key is read (or past MaxNumber).
  UnreadListKey unreadKey;
  // [Folders]: the folders talven-list walked, named as the list names files, in the same
  // order and by the same MaxNumber rule as the list. A check finds the files there that its
  // table does not hold. haveFolders: the settings file has the section (it may be empty).
  bool haveFolders = false;
  std::vector<std::string> folders;
  // The first key of [Folders] that the rule above leaves out, as for the list (after a gap,
  // past MaxNumber, spelt otherwise, given twice); empty where there is none. A check does
  // not walk its folder.
  std::string unwalkedFolderKey;
  // [FolderExclude]: the patterns of the names talven-list left out of the walk
  // (--exclude), numbered as the list; a check leaves them out as well.
  std::vector<std::string> folderExclusions;
  // The settings file's bytes, for the settings copy.
  std::string settingsText;
};

// The settings file a program reads without -INI: the one chosen when it was built (the
// CMake cache variable TALVEN_DEFAULT_SETTINGS, /etc/talven/talven.ini in the Debian
// package), or where none was, the portable rule: programPath with its extension replaced
// by .ini.
std::string ProgramSettingsPath(const std::string& programPath);
// The settings file chosen when this program was built; empty for the portable rule.
const char* BuiltSettingsDefault();

// Reads the settings file once and derives a run's values from that one version. argument
// is the settings file named on the command line (resolved against the current directory),
// or nullptr for the program's default settings file (ProgramSettingsPath). A path too long to keep is not cut:
// the run then has the defaults, as without a settings file.
RunConfig LoadRunConfig(Platform& platform, Language language, const char* argument);

// Sends the report to the file that argument names (the -RESULT value, resolved against the
// current directory as the settings-file argument is) instead of [File] Result: a user who
// may read the listed files but not write beside the settings file can still check them. A
// path too long to keep is not cut: the report then cannot be opened, and the error names
// the argument.
void UseResultArgument(Platform& platform, RunConfig& config, const std::string& argument);
// The dialog's values for one Execute or Make Table: those read when it opened, with the
// keys read at use ([File] Notepad and CheckTblIni, [CheckSum] Band, the list) taken from
// the settings file as it is now.
RunConfig RefreshRunConfig(Platform& platform, const RunConfig& start);

// Whether a run that writes a table or checks one may start on these values: kOk, or
// kErrSettingsFile when the settings file is missing, unreadable, not a regular file, its
// path could not be formed, a read of it failed while the values were taken, or its
// [CheckSum] Digest names no digest this program takes; else kErrUnreadListKey when its
// list has a key it never reads (UnreadListKey).
ErrorCode SettingsFileStatus(const RunConfig& config);

}  // namespace talven
