#include "app/command_line.h"

#include "messages/messages.h"
#include "settings/profile.h"

namespace talven {
namespace {

// The flags that the command line knows. One of them after INI or CHK is that flag, not the
// value: "-INI -MAKE" gives INI no value.
bool KnownFlag(const std::string& arg) {
  if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) return false;
  std::string name = arg.substr(1);
  for (const char* flag :
       {"CHK", "INI", "RESULT", "MAKE", "VERIFY", "JSON", "STATUS", "QUIET", "AUTO", "PROJECT"}) {
    if (EqualsIgnoringCase(name, flag)) return true;
  }
  return false;
}

// An argument starting with '-' is a flag. On Windows so is every one starting with '/'.
// On POSIX one starting with '/' is a flag unless its name (up to an '=') holds another
// '/': "/MAKE" and "/INI=s.ini" are flags, an absolute path such as "/srv/app/talven.ini"
// is a plain parameter.
bool LooksLikeFlag(const std::string& arg, PathStyle style) {
  if (arg.empty()) return false;
  if (arg[0] == '-') return true;
  if (arg[0] != '/') return false;
  if (style == PathStyle::kWindows) return true;
  size_t end = arg.find('=');
  return arg.find('/', 1) >= end;
}

}  // namespace

void CommandLine::TakeArgument(const std::string& text, bool isFlag) {
  if (isFlag) {
    pendingValue = kPlain;
    if (EqualsIgnoringCase(text, "CHK")) {
      pendingValue = kChkValue;
    } else if (EqualsIgnoringCase(text, "INI")) {
      pendingValue = kIniValue;
    } else if (EqualsIgnoringCase(text, "RESULT")) {
      pendingValue = kResultValue;
    } else if (EqualsIgnoringCase(text, "JSON")) {
      jsonFlag = true;
    } else if (EqualsIgnoringCase(text, "MAKE")) {
      makeFlag = true;
    } else if (EqualsIgnoringCase(text, "VERIFY")) {
      verifyFlag = true;
    } else if (EqualsIgnoringCase(text, "STATUS")) {
      statusFlag = true;
    } else if (EqualsIgnoringCase(text, "QUIET")) {
      quietFlag = true;
    }
    // AUTO, PROJECT and any other flag have no effect.
    return;
  }
  switch (pendingValue) {
    case kPlain:
      plainParameter = text;
      break;
    case kChkValue:
      break;  // consumed, not used
    case kIniValue:
      settingsArgument = TrimBlanks(text);
      break;
    case kResultValue:
      resultArgument = TrimBlanks(text);
      break;
  }
  pendingValue = kPlain;
}

void ParseCommandLine(CommandLine& info, const std::vector<std::string>& arguments,
                      PathStyle style) {
  for (const std::string& arg : arguments) {
    // The value after INI or CHK is taken whatever its first character ("-INI /opt/app",
    // a file named "-x.ini"), unless it is one of the known flags.
    bool isFlag =
        info.pendingValue != CommandLine::kPlain ? KnownFlag(arg) : LooksLikeFlag(arg, style);
    // An unknown flag has no effect, but a script that misspelt one is told.
    if (isFlag && !KnownFlag(arg)) info.unknownFlags.push_back(arg);
    info.TakeArgument(isFlag ? arg.substr(1) : arg, isFlag);
  }
}

}  // namespace talven
