// The application: start-up, the command line, the run mode and the exit code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config/run_config.h"
#include "dialog/presentation.h"
#include "platform/platform.h"
#include "runs/run_outcome.h"
#include "settings/paths.h"
#include "shell/shell.h"

namespace talven {

// The process exit codes.
constexpr int kExitNoCheck = 0;
constexpr int kExitPassed = -1;
constexpr int kExitDiffers = -2;
// A check that stopped on an error before any file differed (in the dialog or without a
// window), a window-less making run that stopped, a window-less run refused because another
// instance runs, or a start that asks for the dialog where none can be shown.
constexpr int kExitRunError = -3;

// Turns text into a JSON string, quotes included. Valid UTF-8 passes as it is (control
// characters, '"' and '\\' escaped); each byte that is not part of a valid UTF-8 character
// becomes \uDCxx, xx its value (the lone low surrogates U+DC80 to U+DCFF), so that a name of
// any bytes can be told and taken back.
std::string JsonString(const std::string& text);

// The exit code a process ends with: what its last check found (kExitNoCheck where none
// ran), where a window-less run stopped on an error kExitRunError. A check that stopped
// after a file differed still tells the difference; one stopped before tells kExitRunError,
// in the dialog as without a window.
int ExitCodeFor(const std::optional<RunOutcome>& lastCheck, bool windowless, bool stopped);

// The name of the guard that marks a running instance.
inline constexpr char kInstanceGuard[] = "VESTORIA_PROGRAM_CHECK";

// Reads the command line one argument at a time.
class CTALVENCommandLineInfo {
 public:
  // What the next plain parameter is.
  enum Pending { kPlain = 0, kChkValue = 1, kIniValue = 2, kResultValue = 3 };

  // One argument: a flag (its name without the leading '-' or '/') or a plain parameter.
  void ParseParam(const std::string& text, bool isFlag, bool isLast);

  std::string plainParameter;
  bool makeFlag = false;
  bool verifyFlag = false;
  bool jsonFlag = false;
  std::string settingsArgument;
  // The value of RESULT, trimmed as INI's is: where a window-less check writes its report.
  std::string resultArgument;
  int pendingValue = kPlain;
};

// Feeds every argument to ParseParam. An argument starting with '-' is a flag; so is one
// starting with '/': on Windows always, on POSIX unless another '/' comes before any '=', so
// that "/MAKE" and "/INI=s.ini" are flags while an absolute path such as
// "/srv/app/talven.ini" stays a plain parameter. Right after INI or CHK every argument but a
// known flag is the value, whatever its first character ("-INI /talven.ini").
void ParseCommandLine(CTALVENCommandLineInfo& info, const std::vector<std::string>& arguments,
                      PathStyle style = kNativePathStyle);

class CTALVENApp {
 public:
  // dialog may be nullptr where the program has no dialog to show.
  CTALVENApp(AppContext& app, Shell* dialog) : app_(app), dialog_(dialog) {}

  // Does the whole run: instance guard, command line, then the making run, the window-less
  // check or the dialog. Always returns false, like the framework call it stands for.
  bool InitInstance(const std::vector<std::string>& arguments);
  // Releases the instance guard and returns the exit code.
  int ExitInstance();
  // What the last check of this run found (nothing where none ran).
  const std::optional<RunOutcome>& LastCheck() const { return app_.lastCheck; }

 private:
  void MakingRun(const RunConfig& config, bool thenCheck);
  // afterMaking: a making run of this process came first (and warned about the list).
  void WindowlessCheck(const RunConfig& config, bool afterMaking);
  // Shows the error a window-less run stopped on: the path concerned, then the message.
  void ShowStop(const RunOutcome& outcome);
  // Says on standard error what may help with a run's outcome; changes nothing.
  // unreadKeys: also name the list's keys that no making run reads.
  void ShowWarnings(const RunConfig& config, const RunOutcome& outcome, bool unreadKeys);
  // With -JSON: the outcome of a window-less check (or of the making run before it) as one
  // JSON object on standard output, in place of the text lines.
  void PrintJson(const RunConfig& config, const std::optional<RunOutcome>& check,
                 const RunOutcome& stop);

  AppContext& app_;
  Shell* dialog_;
  std::unique_ptr<NamedGuard> instanceGuard_;
  bool windowless_ = false;
  bool json_ = false;
  std::string resultArgument_;
  // A window-less run was refused or stopped before its check could tell anything.
  bool stopped_ = false;
};

}  // namespace talven
