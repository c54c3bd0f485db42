/*
 * Drives the make and check runs for tests through one RunHarness, which carries the platform, the
 * loaded config, the app options and the exit code. LoadSettings must come first, since the other
 * calls work from the config it stores. Each wrapper passes pieces of the harness to the function
 * of the same name, so the overload is picked by the first argument and nothing recurses. Stops go
 * through ShowStop, or are returned as a code beside the summary. The setting readers parse the
 * settings file again on each call.
 */
#include "run_harness.h"

#include "platform/file_io.h"
#include "settings/profile.h"

namespace talven::testing {
namespace {

// Shows where a run stopped as the dialog (window) or the window-less program shows it.
ErrorCode ShowStop(RunHarness& h, Window* window, const RunOutcome& outcome, bool message) {
  if (outcome.code == kOk) return kOk;
  // The path goes out before the message, and also when `message` is false.
  if (!outcome.path.empty()) ShowErrorPath(h.app.Route(), window, outcome.path);
  if (message) {
    ShowError(h.app.Route(), window, outcome.code,
              window != nullptr ? StopDetail(h.app.language, outcome) : std::string());
  }
  return outcome.code;
}

}  // namespace

void LoadSettings(RunHarness& h, const char* argument) {
  h.config = LoadRunConfig(h.platform, h.app.language, argument);
}

RunConfig ConfigNow(RunHarness& h) { return RefreshRunConfig(h.platform, h.config); }

ErrorCode CreateCheckIni(RunHarness& h) { return CreateCheckIni(h.platform, ConfigNow(h)); }

ErrorCode MakeCheckTable(RunHarness& h, Window* window) {
  StatusLineObserver observer(h.app.language, window);
  return ShowStop(h, window,
                  MakeCheckTable(h.platform, ConfigNow(h), h.app.runOptions, observer), false);
}

ErrorCode RunMakeTable(RunHarness& h, Window* window) {
  StatusLineObserver observer(h.app.language, window);
  return ShowStop(h, window, RunMakeTable(h.platform, ConfigNow(h), h.app.runOptions, observer),
                  true);
}

// Runs on h.config as last loaded, without the refresh that the make runs get.
ErrorCode RunCheck(RunHarness& h, Window* window, CheckSummary* summary) {
  StatusLineObserver observer(h.app.language, window);
  RunOutcome outcome = RunCheck(h.platform, h.config, h.app.runOptions, observer);
  // Tests the verdict, not the code: with one file differing and another unreadable, the run
  // returns an error yet still counts as failed. No other value is set here, so the caller presets
  // the exit code.
  if (outcome.verdict == Verdict::kFailed) h.exitCode = kExitDiffers;
  if (outcome.code == kOk && window != nullptr) {
    window->SetItemText(kIdStatusLine,
                        ClosingText(h.app.language, h.config.resultPath, outcome.total).display);
  }
  // Saved first, because the move below empties the outcome.
  ErrorCode code = outcome.code;
  if (summary != nullptr) *summary = std::move(outcome);
  return code;
}

ErrorCode RunWindowlessCheck(RunHarness& h, CheckSummary* summary) {
  QuietObserver quiet;
  RunOutcome outcome = RunCheck(h.platform, h.config, h.app.runOptions, quiet);
  ShowStop(h, nullptr, outcome, false);
  ErrorCode code = outcome.code;
  if (summary != nullptr) *summary = std::move(outcome);
  return code;
}

// A failure at any record gives an empty list, never the records read so far.
std::vector<Fingerprint> ReadTable(RunHarness& h) {
  TableReader reader(h.platform, h.config.tablePath, h.config.format.nameWidth);
  if (reader.Open() != kOk) return {};
  std::vector<Fingerprint> records(reader.header().count);
  for (Fingerprint& record : records) {
    if (reader.Next(&record) != kOk) return {};
  }
  return records;
}

ErrorCode FingerprintFile(RunHarness& h, Measurement& file, int16_t blockSize) {
  ReadBuffer buffer;
  ErrorCode code = FingerprintFile(file, blockSize, buffer);
  // Shifted whatever the code above was.
  if (h.config.localFileTime) ToLocalTime(h.platform, file);
  return code;
}

void LaunchViewer(RunHarness& h, Window* window, ViewerLaunch* last) {
  LaunchViewer(h.app.Route(), ConfigNow(h), window, last);
}

namespace {

ProfileFile ProfileNow(RunHarness& h) {
  std::string text;
  FileStamp stamp;
  if (h.config.settingsPath.empty() ||
      ReadSnapshot(h.platform, h.config.settingsPath, &text, &stamp, kMaxSettingsBytes) !=
          Presence::kFound) {
    // An empty profile makes each lookup fall back to its default.
    return ProfileFile();
  }
  ProfileFile profile;
  ParseSettingsBytes(text, &profile);
  return profile;
}

}  // namespace

int32_t ReadSettingInt(RunHarness& h, const char* section, const char* key, int32_t defaultValue) {
  const ProfileFile profile = ProfileNow(h);
  const std::string* value = profile.Find(section, key);
  // The default stands in for a missing key only; a value that is present is parsed whatever its
  // text.
  return value != nullptr ? ParseProfileInt(*value) : defaultValue;
}

std::string ReadSettingString(RunHarness& h, const char* section, const char* key,
                              const char* defaultValue, size_t bufferSize) {
  const ProfileFile profile = ProfileNow(h);
  const std::string* value = profile.Find(section, key);
  std::string text = value != nullptr ? *value : std::string(defaultValue);
  // Must precede the subtraction below, where 0 - 1 would wrap to the largest size_t and cut
  // nothing.
  if (bufferSize == 0) return {};
  // Leaves room for the terminator: size 5 cuts "Sample" to "Samp". A default is cut the same way.
  if (text.size() > bufferSize - 1) text.resize(bufferSize - 1);
  return text;
}

size_t ReadSettingText(RunHarness& h, const char* section, const char* key,
                       const char* defaultValue, char* buffer, size_t bufferSize) {
  return CopyProfileText(ReadSettingString(h, section, key, defaultValue, bufferSize),
                         std::span<char>(buffer, bufferSize));
}

}  // namespace talven::testing
