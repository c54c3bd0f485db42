// The application's own records, kept for the whole process. The rooms below take only the
// narrower parts it hands down: the route of its messages, and what the dialog runs in.
#pragma once

#include <optional>
#include <utility>

#include "dialog/main_dialog_logic.h"
#include "dialog/presentation.h"
#include "platform/platform.h"
#include "runs/run_outcome.h"

namespace talven {

// What the application keeps for the whole process: the program makes one, a test makes a
// fresh one for each case.
struct AppContext {
  explicit AppContext(Platform& p, AppMessageBox box = {})
      : platform(p),
        language(p.JapaneseUser() ? Language::kJapanese : Language::kEnglish),
        appMessageBox(std::move(box)) {}

  Platform& platform;
  Language language;
  // Where the application's message box appears; empty where no display is available.
  AppMessageBox appMessageBox;
  // Whether a message without a window also appears in the application's message box
  // (after standard output). A run made for scripts shows none, so nothing waits on a click.
  bool windowlessBoxes = true;
  // How the runs go about their work: the threads that measure files, and whether the
  // outside component brackets a check (a plain parameter was given).
  RunOptions runOptions;
  // The outcome of the last check the process ran, which the exit code tells.
  std::optional<RunOutcome> lastCheck;

  // Where the application's messages go as its records stand now.
  MessageRoute Route() const { return {platform, language, appMessageBox, windowlessBoxes}; }
  // What a dialog opened now runs in: the route and the run options as they stand, and this
  // record's last check, where each of the dialog's checks leaves its outcome.
  DialogContext Dialog() { return {Route(), runOptions, lastCheck}; }
};

}  // namespace talven
