// The settings file and the values derived from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/error_code.h"

namespace talven {

struct Session;

// Filled once per process by LoadSettings (and, in the dialog, by the three dialog-start
// reads); read-only afterwards. Every path holds at most 255 bytes.
struct RunSettings {
  std::string SettingsPath;
  std::string SettingsDirectory;  // ends in '/' unless empty
  std::string ResultPath;
  std::string TablePath;
  int32_t NameWidth = 0;     // 22..255
  int32_t RecordLength = 0;  // NameWidth + 14
  int32_t MaxNumber = 0;     // 0 or more
  int32_t LocalFileTime = 0;
  int32_t MakeTbl = 0;
  std::string ProgramName;     // at most 79 bytes
  std::string ProgramVersion;  // at most 29 bytes

  // The settings file, the table and the report as they were named, for error lines: the
  // same as the paths above, or, where a path was refused as too long (and is empty), the
  // text that would have been that path.
  std::string SettingsNamed;
  std::string TableNamed;
  std::string ResultNamed;

  // A read of the settings file failed while these values were taken (LoadSettings,
  // LoadDialogSettings): some of them may be defaults in place of the file's own, which
  // would send a run to another table, report or record layout. No run starts on them.
  bool unreadValues = false;
};

constexpr int32_t kMinNameWidth = 22;
constexpr int32_t kMaxNameWidth = 255;

// Locates the settings file and fills the RunSettings. argument is the settings file named
// on the command line, or nullptr for the program's default settings file.
void LoadSettings(Session& session, const char* argument);

// Whether the settings file is there as a readable regular file: 0, or kErrSettingsFile
// when it is missing, unreadable, not a regular file, its path could not be formed, or a
// read of it failed while the settings were loaded (unreadValues). A run that writes a
// table or checks one stops on it rather than work from the defaults.
ErrorCode CheckSettingsFile(Session& session);

// The three reads the dialog makes right after LoadSettings: MakeTbl, ProgramName,
// ProgramVersion.
void LoadDialogSettings(Session& session);

// The absolute form of a path against the process's current directory; empty when it
// cannot be resolved.
std::string ResolveFullPath(Session& session, const std::string& path);

// The integer value of a key of the settings file (SettingsPath), or the default.
int32_t ReadSettingInt(Session& session, const char* section, const char* key,
                       int32_t defaultValue);

// The text value of a key of the settings file, or the default, stored into a buffer of
// bufferSize bytes: at most bufferSize - 1 bytes and a NUL. Returns the count stored.
size_t ReadSettingText(Session& session, const char* section, const char* key,
                       const char* defaultValue, char* buffer, size_t bufferSize);

// The same as a string, for a buffer of bufferSize bytes.
std::string ReadSettingString(Session& session, const char* section, const char* key,
                              const char* defaultValue, size_t bufferSize);

// The text value of a key of the named file, at most 1023 bytes; empty when missing.
std::string ReadProfileText(Session& session, const char* section, const char* key,
                            const std::string& path);

}  // namespace talven
