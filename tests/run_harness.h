// The runs as the tests drive them: one object holding a platform, the application's
// records and the values read from the settings file, and calls that run a step on them and
// show what it reports in a recording window or on the platform's standard output, as the
// dialog and the window-less program do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/exit_code.h"
#include "checktable/measurement.h"
#include "checktable/check_table.h"
#include "config/run_config.h"
#include "dialog/presentation.h"
#include "dialog/viewer_launch.h"
#include "messages/window.h"
#include "runs/make_run.h"
#include "runs/run_check.h"
#include "verify/report.h"

namespace talven::testing {

// What a check found, as the runs report it.
using CheckSummary = RunOutcome;

struct RunHarness {
  explicit RunHarness(Platform& p, AppMessageBox box = {}) : platform(p), app(p, std::move(box)) {
    config.language = app.language;
  }

  // The language of the texts: the application's and the values'.
  void SetLanguage(Language language) {
    app.language = language;
    config.language = language;
  }

  Platform& platform;
  AppContext app;
  // The values LoadSettings read; each run takes the keys read at use anew, as the dialog's
  // runs do.
  RunConfig config;
  // As a dialog's Execute leaves it: kExitDiffers once a check found a difference.
  int exitCode = kExitNoCheck;
};

// The exit code a dialog run would end with now: what its last check found.
inline int DialogExitCode(const RunHarness& h) { return ExitCodeFor(h.app.lastCheck, false, false); }

// Reads the settings file named by argument (nullptr: the program's default one).
void LoadSettings(RunHarness& h, const char* argument);
// The values of config with the keys read at use taken from the settings file as it is now.
RunConfig ConfigNow(RunHarness& h);

// The making run's steps; errors are shown as the dialog shows them (path on the status
// line, message in a box) where a window is given, else as the window-less program does.
ErrorCode CreateCheckIni(RunHarness& h);
ErrorCode MakeCheckTable(RunHarness& h, Window* window);
ErrorCode RunMakeTable(RunHarness& h, Window* window);

// A check with the dialog's status texts in window (none: nothing shown); its closing text
// when it went through. The outcome goes into *summary.
ErrorCode RunCheck(RunHarness& h, Window* window, CheckSummary* summary = nullptr);
// A check as the window-less program makes it: an error's path on standard output.
ErrorCode RunWindowlessCheck(RunHarness& h, CheckSummary* summary);

// The fingerprints of the table the settings name, in table order; empty when it cannot be
// read whole.
std::vector<Fingerprint> ReadTable(RunHarness& h);

// The report over the harness's values.

// One file measured with the settings' local-time choice.
ErrorCode FingerprintFile(RunHarness& h, Measurement& file, int16_t blockSize);

// The viewer launched on the settings file's [File] Notepad as it is now.
void LaunchViewer(RunHarness& h, Window* window, ViewerLaunch* last);

// A key of the settings file as it is now, by the profile rules.
int32_t ReadSettingInt(RunHarness& h, const char* section, const char* key, int32_t defaultValue);
std::string ReadSettingString(RunHarness& h, const char* section, const char* key,
                              const char* defaultValue, size_t bufferSize);
// The same stored into a buffer of bufferSize bytes; returns the count stored.
size_t ReadSettingText(RunHarness& h, const char* section, const char* key,
                       const char* defaultValue, char* buffer, size_t bufferSize);

}  // namespace talven::testing
