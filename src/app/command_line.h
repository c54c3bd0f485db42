// The command line of talven: which run it asks for, the settings file, the report's
// place and the plain parameter.
#pragma once

#include <string>
#include <vector>

#include "settings/paths.h"

namespace talven {

// What the command line says, read one argument at a time.
class CommandLine {
 public:
  // What the next plain parameter is.
  enum Pending { kPlain = 0, kChkValue = 1, kIniValue = 2, kResultValue = 3 };

  // One argument: a flag (its name without the leading '-' or '/') or a plain parameter.
  void TakeArgument(const std::string& text, bool isFlag);

  std::string plainParameter;
  bool makeFlag = false;
  bool verifyFlag = false;
  bool jsonFlag = false;
  // STATUS: a window-less run ends with the status shell scripts read (0, 1, 2).
  bool statusFlag = false;
  // QUIET: no message box at all, and no dialog (an installer's run that no one watches).
  bool quietFlag = false;
  std::string settingsArgument;
  // The value of RESULT, trimmed as INI's is: where a window-less check writes its report.
  std::string resultArgument;
  int pendingValue = kPlain;
  // The flags, as given, that are not the program's (ParseCommandLine): they have no effect.
  std::vector<std::string> unknownFlags;
};

// Feeds every argument to TakeArgument. An argument starting with '-' is a flag; so is one
// starting with '/': on Windows always, on POSIX unless another '/' comes before any '=', so
// that "/MAKE" and "/INI=s.ini" are flags while an absolute path such as
// "/srv/app/talven.ini" stays a plain parameter. Right after INI or CHK every argument but a
// known flag is the value, whatever its first character ("-INI /talven.ini"). Flags that are
// not the program's are kept in unknownFlags.
void ParseCommandLine(CommandLine& info, const std::vector<std::string>& arguments,
                      PathStyle style = kNativePathStyle);

}  // namespace talven
