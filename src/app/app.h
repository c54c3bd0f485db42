// The application: start-up, the command line, the run mode and the exit code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "settings/paths.h"
#include "shell/shell.h"
#include "verify/run_check.h"

namespace talven {

struct Session;

// The name of the guard that marks a running instance.
inline constexpr char kInstanceGuard[] = "VESTORIA_PROGRAM_CHECK";

// Reads the command line one argument at a time.
class CTALVENCommandLineInfo {
 public:
  // What the next plain parameter is.
  enum Pending { kPlain = 0, kChkValue = 1, kIniValue = 2 };

  // One argument: a flag (its name without the leading '-' or '/') or a plain parameter.
  void ParseParam(const std::string& text, bool isFlag, bool isLast);

  std::string plainParameter;
  bool makeFlag = false;
  bool verifyFlag = false;
  std::string settingsArgument;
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
  CTALVENApp(Session& session, Shell* dialog) : session_(session), dialog_(dialog) {}

  // Does the whole run: instance guard, command line, then the making run, the window-less
  // check or the dialog. Always returns false, like the framework call it stands for.
  bool InitInstance(const std::vector<std::string>& arguments);
  // Releases the instance guard and returns the exit code.
  int ExitInstance();
  // What the window-less check of this run found (nothing where none ran).
  const CheckSummary& LastCheck() const { return lastCheck_; }

 private:
  void MakingRun(const std::string& settingsArgument, bool thenCheck);
  void WindowlessCheck();

  Session& session_;
  Shell* dialog_;
  std::unique_ptr<NamedGuard> instanceGuard_;
  CheckSummary lastCheck_;
};

}  // namespace talven
