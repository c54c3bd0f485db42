// The process-wide records of the tool, in one object: the program makes one, a test makes
// a fresh one for each case.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "checktable/check_record.h"
#include "checktable/check_table.h"
#include "platform/platform.h"
#include "resources/string_table.h"
#include "settings/profile.h"
#include "settings/run_settings.h"
#include "verify/report.h"
#include "verify/run_check.h"

namespace talven {

// The process exit codes of a check.
constexpr int kExitNoCheck = 0;
constexpr int kExitPassed = -1;
constexpr int kExitDiffers = -2;
// A window-less run that stopped on an error (a check before any file differed), or that
// was refused because another instance runs.
constexpr int kExitRunError = -3;

// The viewer command of the last launch and its result, kept for the code-9 message.
struct ViewerLaunch {
  std::string command;
  uint16_t result = 0;
};

// Shows the application's own message box (exclamation icon, OK button); text is UTF-8.
using AppMessageBox = std::function<void(const std::string&)>;

struct Session {
  explicit Session(Platform& p, AppMessageBox box = {})
      : platform(p),
        language(p.JapaneseUser() ? Language::kJapanese : Language::kEnglish),
        profiles(p),
        appMessageBox(std::move(box)) {}

  Platform& platform;
  Language language;
  ProfileCache profiles;
  RunSettings settings;

  // The application's members that the runs read and write.
  std::string plainParameter;
  int exitCode = kExitNoCheck;
  // Where the application's message box appears; empty where no display is available.
  AppMessageBox appMessageBox;
  // Whether a message without a window also appears in the application's message box
  // (after standard output). A run made for scripts shows none, so nothing waits on a click.
  bool windowlessBoxes = true;
  // How many threads open and measure the listed files of a run. 1: the run's own thread
  // measures each file when it comes to it. More: files are measured ahead of the run, which
  // still takes every result, and does everything else, in list order.
  int fingerprintWorkers = 1;

  // The making run's record and writer.
  CheckRecord makingRecord;
  CheckTableFile writer;
  // The checking run's records, reader, context and report.
  CheckRecord storedRecord;
  CheckRecord currentRecord;
  CheckTableFile reader;
  RunContext runContext;
  std::optional<ReportBuffer> report;

  ViewerLaunch lastLaunch;
};

}  // namespace talven
