/*
 * Works out where the settings file lies, fills the session's RunSettings from it and serves
 * single key reads. LoadSettings comes first: it sets SettingsPath, through which ReadSettingInt,
 * ReadSettingText and ReadSettingString find their file. LoadDialogSettings then adds to the same
 * struct, and CheckSettingsFile judges the outcome before a run. Read failures gather in
 * session.profiles and are carried into unreadValues, so that defaults standing in for values that
 * could not be read are noticed.
 */
#include "settings/run_settings.h"

#include "checktable/table_layout.h"
#include "settings/session.h"
#include "settings/paths.h"

namespace talven {
namespace {

// What ReadSettingText keeps of [File] Result and [File] CheckTbl.
constexpr size_t kNameBuffer = 260;

// A text read into a buffer of bufferSize bytes from a profile.
std::string ReadText(const ProfileFile& profile, const char* section, const char* key,
                     const char* defaultValue, size_t bufferSize) {
  const std::string* value = profile.Find(section, key);
  std::string text = value != nullptr ? *value : std::string(defaultValue ? defaultValue : "");
  // Must come before the cut: with 0, bufferSize - 1 would wrap to the largest size_t and nothing
  // would be shortened.
  if (bufferSize == 0) return {};
  if (text.size() > bufferSize - 1) text.resize(bufferSize - 1);
  return text;
}

}  // namespace

std::string ResolveFullPath(Session& session, const std::string& path) {
  std::string cwd;
  if (!IsFullPath(path)) {
    cwd = session.platform.CurrentDirectory();
  }
  return ResolveFullPathIn(cwd, path);
}

void LoadSettings(Session& session, const char* argument) {
  RunSettings& s = session.settings;
  ProfileCache::RunScope snapshot(session.profiles);
  session.profiles.ClearFailure();
  std::string path = argument != nullptr ? ResolveFullPath(session, argument)
                                         : DefaultSettingsPath(session.platform.ProgramPath());
  // A path that does not fit its buffer is not cut (that would name another file): the
  // tool then runs on the defaults, as it does without a settings file.
  s.SettingsPath = path.size() > kMaxPath ? std::string() : path;
  // When resolving the argument gave nothing, the raw argument is the only name left for error
  // lines; a path that was too long is kept here whole.
  s.SettingsNamed = path.empty() && argument != nullptr ? std::string(argument) : path;
  s.SettingsDirectory = DirectoryPart(s.SettingsPath);
  std::string result = ReadSettingString(session, "File", "Result", "check.tbl", kNameBuffer);
  std::string table = ReadSettingString(session, "File", "CheckTbl", "talven.tbl", kNameBuffer);
  s.ResultPath = JoinPath(s.SettingsDirectory, result);
  s.TablePath = JoinPath(s.SettingsDirectory, table);
  // SettingsDirectory ends in '/' unless empty, so plain joining gives the text to show when
  // JoinPath returned nothing.
  s.ResultNamed = s.ResultPath.empty() ? s.SettingsDirectory + result : s.ResultPath;
  s.TableNamed = s.TablePath.empty() ? s.SettingsDirectory + table : s.TablePath;
  int32_t width = ReadSettingInt(session, "File", "FilenameLength", 40);
  // Clamped before RecordLength is derived, so the two agree: 10 becomes 22 with records of 36
  // bytes, 300 becomes 255 with 269.
  if (width < kMinNameWidth) width = kMinNameWidth;
  if (width > kMaxNameWidth) width = kMaxNameWidth;
  s.NameWidth = width;
  s.RecordLength = width + kRecordFixedBytes;
  int32_t maxNumber = ReadSettingInt(session, "CheckFiles", "MaxNumber", 0);
  s.MaxNumber = maxNumber < 0 ? 0 : maxNumber;
  s.LocalFileTime = ReadSettingInt(session, "Mode", "LocalFileTime", 1);
  s.unreadValues = session.profiles.failed();
}

ErrorCode CheckSettingsFile(Session& session) {
  const std::string& path = session.settings.SettingsPath;
  // unreadValues refuses the run even if the file can be read by now, because the values already
  // taken may be defaults.
  if (path.empty() || session.settings.unreadValues) return kErrSettingsFile;
  return session.profiles.Probe(path) == Presence::kFound ? kOk : kErrSettingsFile;
}

void LoadDialogSettings(Session& session) {
  RunSettings& s = session.settings;
  ProfileCache::RunScope snapshot(session.profiles);
  session.profiles.ClearFailure();
  s.MakeTbl = ReadSettingInt(session, "Mode", "MakeTbl", 0);
  s.ProgramName = ReadSettingString(session, "Program", "Name", "", 80);
  s.ProgramVersion = ReadSettingString(session, "Program", "Version", "", 30);
  // Only raises the flag: ClearFailure above wiped the cache's own record, so assigning failed()
  // here would lose a failure that LoadSettings found.
  if (session.profiles.failed()) s.unreadValues = true;
}

int32_t ReadSettingInt(Session& session, const char* section, const char* key,
                       int32_t defaultValue) {
  const std::string* value = session.profiles.Get(session.settings.SettingsPath).Find(section, key);
  // The default covers a missing key only; text that is present goes to ParseProfileInt whatever
  // it holds.
  return value != nullptr ? ParseProfileInt(*value) : defaultValue;
}

size_t ReadSettingText(Session& session, const char* section, const char* key,
                       const char* defaultValue, char* buffer, size_t bufferSize) {
  const ProfileFile& profile = session.profiles.Get(session.settings.SettingsPath);
  return CopyProfileText(ReadText(profile, section, key, defaultValue, bufferSize), buffer,
                         bufferSize);
}

std::string ReadSettingString(Session& session, const char* section, const char* key,
                              const char* defaultValue, size_t bufferSize) {
  return ReadText(session.profiles.Get(session.settings.SettingsPath), section, key, defaultValue,
                  bufferSize);
}

std::string ReadProfileText(Session& session, const char* section, const char* key,
                            const std::string& path) {
  return ReadText(session.profiles.Get(path), section, key, "", 1024);
}

}  // namespace talven
