#include "config/run_config.h"

#include <utility>

#include "platform/file_io.h"
#include "settings/paths.h"
#include "settings/profile.h"
#include "text/text_encoding.h"

namespace talven {
namespace {

// The longest text each value keeps, in bytes: a longer one is cut to it, before the
// character that would not fit whole (a lone lead byte would show as another character, or
// none). [File] Result and CheckTbl keep kMaxFullPath bytes.
constexpr size_t kMaxProgramName = 79;     // [Program] Name
constexpr size_t kMaxProgramVersion = 29;  // [Program] Version
constexpr size_t kMaxViewer = 305;         // [File] Notepad
constexpr size_t kMaxCopyTarget = 1023;    // [File] CheckTblIni

// One version of the settings file, parsed.
struct Snapshot {
  Presence presence = Presence::kMissing;
  bool tooLarge = false;  // kFailed because the file is longer than kMaxSettingsBytes
  std::string text;  // the file's bytes, for the settings copy
  ProfileFile profile;
};

Snapshot ReadSettings(Platform& platform, const std::string& path) {
  Snapshot s;
  if (path.empty()) return s;
  FileStamp stamp;
  s.presence = ReadSnapshot(platform, path, &s.text, &stamp, kMaxSettingsBytes, &s.tooLarge);
  if (s.presence == Presence::kFound && !ParseSettingsBytes(s.text, &s.profile)) {
    // A file that cannot be read as text lists nothing that can be trusted, not an empty
    // list.
    s.presence = Presence::kFailed;
  }
  if (s.presence != Presence::kFound) s.text.clear();
  return s;
}

std::string Text(const ProfileFile& profile, const char* section, const char* key,
                 const char* defaultValue, size_t longest) {
  const std::string* value = profile.Find(section, key);
  std::string text = value != nullptr ? *value : std::string(defaultValue);
  if (text.size() > longest) text.resize(ShownCharacterBoundary(text, longest));
  return text;
}

int32_t Int(const ProfileFile& profile, const char* section, const char* key,
            int32_t defaultValue) {
  const std::string* value = profile.Find(section, key);
  return value != nullptr ? ParseProfileInt(*value) : defaultValue;
}

// The names of the list, in the order a making run takes them, moved out of the settings:
// without a MaxNumber up to the first number that has no name, with one every number up to it
// that has a name. Of the numbered keys with a name past MaxNumber, the first goes to
// *firstUnread and their count to *unreadCount; the first line of the section whose key the
// list never reads otherwise goes to *unreadKey.
std::vector<std::string> TakeListedNames(ProfileFile& profile, const char* section,
                                         int32_t maxNumber, int64_t* firstUnread,
                                         int64_t* unreadCount, UnreadListKey* unreadKey) {
  using Stray = ProfileFile::StrayKey::Kind;
  const ProfileFile::StrayKey stray = profile.FirstStrayKey(section);
  auto keys = profile.TakeNumberedValues(section);
  std::vector<std::string> names;
  names.reserve(keys.size());
  size_t i = 0;
  *firstUnread = 0;
  *unreadCount = 0;
  *unreadKey = {};
  // Without a MaxNumber every key after the gap is a name never read: the first of them in
  // the file's order.
  const ProfileFile::Numbered* afterEnd = nullptr;
  if (maxNumber == 0) {
    for (int32_t n = 1; i < keys.size() && keys[i].number == n; ++i, ++n) {
      names.push_back(std::move(keys[i].value));
    }
    for (size_t k = i; k < keys.size(); ++k) {
      if (afterEnd == nullptr || keys[k].line < afterEnd->line) afterEnd = &keys[k];
    }
  } else {
    for (; i < keys.size() && keys[i].number <= maxNumber; ++i) {
      names.push_back(std::move(keys[i].value));
    }
    *firstUnread = i < keys.size() ? keys[i].number : 0;
    *unreadCount = static_cast<int64_t>(keys.size() - i);
  }
  if (stray.kind != Stray::kNone && (afterEnd == nullptr || stray.line < afterEnd->line)) {
    const UnreadListKey::Kind kind = stray.kind == Stray::kNotANumber
                                         ? UnreadListKey::Kind::kNotANumber
                                     : stray.kind == Stray::kRepeatedNumber
                                         ? UnreadListKey::Kind::kRepeatedNumber
                                         : UnreadListKey::Kind::kRepeatedSection;
    *unreadKey = {kind, stray.key, 0};
  } else if (afterEnd != nullptr) {
    *unreadKey = {UnreadListKey::Kind::kAfterEnd, std::to_string(afterEnd->number),
                  static_cast<int32_t>(names.size())};
  }
  return names;
}

// The keys read when a run uses them; the list and the text are moved out of s.
void TakeUseTimeValues(Snapshot&& s, RunConfig& c) {
  c.settings = s.presence;
  c.settingsTooLarge = s.tooLarge;
  c.band = Int(s.profile, "CheckSum", "Band", 1024);
  c.format = TableFormatFor(c.format.nameWidth, c.band);
  c.viewer = Text(s.profile, "File", "Notepad", "", kMaxViewer);
  c.copyTarget = TrimBlanks(Text(s.profile, "File", "CheckTblIni", "", kMaxCopyTarget));
  c.entries = TakeListedNames(s.profile, "CheckFiles", c.maxNumber, &c.firstUnread,
                              &c.unreadCount, &c.unreadKey);
  // The walked folders follow the list's rules; a key they leave out is not walked.
  c.haveFolders = s.profile.HasSection("Folders");
  int64_t pastMax = 0, pastMaxCount = 0;
  UnreadListKey unwalked;
  const int32_t folderMax = Int(s.profile, "Folders", "MaxNumber", 0);
  c.folders = TakeListedNames(s.profile, "Folders", folderMax < 0 ? 0 : folderMax, &pastMax,
                              &pastMaxCount, &unwalked);
  c.unwalkedFolderKey = unwalked.kind != UnreadListKey::Kind::kNone ? unwalked.key
                        : pastMax > 0                               ? std::to_string(pastMax)
                                                                    : std::string();
  // Patterns left out make fewer files added, never more: one never read leaves out nothing.
  UnreadListKey unreadPattern;
  const int32_t excludeMax = Int(s.profile, "FolderExclude", "MaxNumber", 0);
  c.folderExclusions = TakeListedNames(s.profile, "FolderExclude",
                                       excludeMax < 0 ? 0 : excludeMax, &pastMax, &pastMaxCount,
                                       &unreadPattern);
  c.settingsText = std::move(s.text);
}

// The digest a [CheckSum] Digest value names: blanks around it and its case do not count.
DigestSetting DigestFor(const std::string& value) {
  std::string name = TrimBlanks(value);
  if (name.empty()) return DigestSetting::kOff;
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name == "SHA256" ? DigestSetting::kSha256 : DigestSetting::kUnknown;
}

}  // namespace

const char* BuiltSettingsDefault() { return TALVEN_DEFAULT_SETTINGS; }

std::string ProgramSettingsPath(const std::string& programPath) {
  std::string built = BuiltSettingsDefault();
  return built.empty() ? DefaultSettingsPath(programPath) : built;
}

RunConfig LoadRunConfig(Platform& platform, Language language, const char* argument) {
  RunConfig c;
  c.language = language;
  std::string path = argument != nullptr ? ResolveFullPath(platform, argument)
                                         : ProgramSettingsPath(platform.ProgramPath());
  // A path longer than kMaxPath is not cut (that would name another file): the tool then
  // runs on the defaults, as it does without a settings file.
  c.settingsPath = path.size() > kMaxPath ? std::string() : path;
  c.settingsNamed = path.empty() && argument != nullptr ? std::string(argument) : path;
  c.settingsDirectory = DirectoryPart(c.settingsPath);
  Snapshot s = ReadSettings(platform, c.settingsPath);
  const ProfileFile& p = s.profile;
  std::string result = Text(p, "File", "Result", "check.tbl", kMaxFullPath);
  std::string table = Text(p, "File", "CheckTbl", "talven.tbl", kMaxFullPath);
  c.resultPath = JoinPath(c.settingsDirectory, result);
  c.tablePath = JoinPath(c.settingsDirectory, table);
  c.resultNamed = c.resultPath.empty() ? c.settingsDirectory + result : c.resultPath;
  c.tableNamed = c.tablePath.empty() ? c.settingsDirectory + table : c.tablePath;
  c.digestName = TrimBlanks(Text(p, "CheckSum", "Digest", "", kMaxFullPath));
  c.digest = DigestFor(c.digestName);
  std::string seal = TrimBlanks(Text(p, "File", "Seal", "", kMaxFullPath));
  if (seal.empty()) seal = table + ".sha256";
  c.sealPath = JoinPath(c.settingsDirectory, seal);
  c.sealNamed = c.sealPath.empty() ? c.settingsDirectory + seal : c.sealPath;
  c.format.nameWidth = TableFormatFor(Int(p, "File", "FilenameLength", 40), 0).nameWidth;
  int32_t maxNumber = Int(p, "CheckFiles", "MaxNumber", 0);
  c.maxNumber = maxNumber < 0 ? 0 : maxNumber;
  c.localFileTime = Int(p, "Mode", "LocalFileTime", 1) == 1;
  c.makeTable = Int(p, "Mode", "MakeTbl", 0) != 0;
  c.programName = Text(p, "Program", "Name", "", kMaxProgramName);
  c.programVersion = Text(p, "Program", "Version", "", kMaxProgramVersion);
  c.unreadValues = s.presence == Presence::kFailed;
  TakeUseTimeValues(std::move(s), c);
  return c;
}

void UseResultArgument(Platform& platform, RunConfig& config, const std::string& argument) {
  std::string path = ResolveFullPath(platform, argument);
  config.resultPath = path.size() > kMaxPath ? std::string() : path;
  config.resultNamed = path.empty() ? argument : path;
}

RunConfig RefreshRunConfig(Platform& platform, const RunConfig& start) {
  RunConfig c = start;
  TakeUseTimeValues(ReadSettings(platform, start.settingsPath), c);
  return c;
}

ErrorCode SettingsFileStatus(const RunConfig& config) {
  if (config.settingsPath.empty() || config.unreadValues) return kErrSettingsFile;
  if (config.digest == DigestSetting::kUnknown) return kErrSettingsFile;
  if (config.settings != Presence::kFound) return kErrSettingsFile;
  return config.unreadKey.kind == UnreadListKey::Kind::kNone ? kOk : kErrUnreadListKey;
}

}  // namespace talven
