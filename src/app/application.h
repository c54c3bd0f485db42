// The application: start-up, the instance guard, the command line, the run mode (the making
// run, the window-less check or the dialog) and the exit code.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "config/run_config.h"
#include "platform/platform.h"
#include "runs/run_outcome.h"
#include "shell/shell.h"

namespace talven {

// The name of the guard that marks a running instance.
inline constexpr char kInstanceGuard[] = "VESTORIA_PROGRAM_CHECK";

// The name of the guard of one check table, made from its full path (tablePath): window-less
// checks of different tables run side by side, and a check never runs while its table is
// made (the making run holds it beside the instance guard).
std::string TableGuardName(const std::string& tablePath);

class Application {
 public:
  // dialog may be nullptr where the program has no dialog to show.
  Application(AppContext& app, Shell* dialog) : app_(app), dialog_(dialog) {}

  // Does the whole run: command line, the instance guard (the dialog and -MAKE) or the
  // table's guard (a window-less check), then the making run, the window-less
  // check or the dialog.
  void Run(const std::vector<std::string>& arguments);
  // Releases the guards and returns the exit code (with -STATUS, a window-less
  // run's the script status).
  int Finish();
  // What the last check of this run found (nothing where none ran).
  const std::optional<RunOutcome>& LastCheck() const { return app_.lastCheck; }

 private:
  // Takes the guard of the run's table; false (the run refused and told so) where another
  // run holds it.
  bool TakeTableGuard(const RunConfig& config);
  void MakingRun(const RunConfig& config, bool thenCheck);
  // afterMaking: a making run of this process came first (and warned about the list).
  void WindowlessCheck(const RunConfig& config, bool afterMaking);
  // With -JSON: the outcome of a window-less check (or of the making run before it) as one
  // JSON object on standard output, in place of the text lines.
  void PrintJson(const RunConfig& config, const std::optional<RunOutcome>& check,
                 const RunOutcome& stop);

  AppContext& app_;
  Shell* dialog_;
  std::unique_ptr<NamedGuard> instanceGuard_;
  std::unique_ptr<NamedGuard> tableGuard_;
  bool windowless_ = false;
  bool json_ = false;
  // -STATUS: a window-less run ends 0, 1 or 2 (ScriptStatusFor).
  bool status_ = false;
  std::string resultArgument_;
  // A window-less run was refused or stopped before its check could tell anything.
  bool stopped_ = false;
};

}  // namespace talven
