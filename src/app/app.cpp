#include "app/app.h"

#include <strings.h>

#include "app/session.h"
#include "checktable/make_run.h"
#include "messages/messages.h"
#include "settings/profile.h"
#include "verify/run_check.h"

namespace talven {
namespace {

// The settings file named on the command line, or none for the default one.
const char* SettingsArgument(const std::string& argument) {
  return argument.empty() ? nullptr : argument.c_str();
}

}  // namespace

void CTALVENCommandLineInfo::ParseParam(const std::string& text, bool isFlag, bool /*isLast*/) {
  if (isFlag) {
    pendingValue = kPlain;
    const char* name = text.c_str();
    if (strcasecmp(name, "CHK") == 0) {
      pendingValue = kChkValue;
    } else if (strcasecmp(name, "INI") == 0) {
      pendingValue = kIniValue;
    } else if (strcasecmp(name, "MAKE") == 0) {
      makeFlag = true;
    } else if (strcasecmp(name, "VERIFY") == 0) {
      verifyFlag = true;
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
  }
  pendingValue = kPlain;
}

void ParseCommandLine(CTALVENCommandLineInfo& info, const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // No flag name holds a '/' or a '.', so "/talven.ini" at the root is a path too.
    bool isFlag = !arg.empty() && (arg[0] == '-' ||
                                   (arg[0] == '/' && arg.find_first_of("/.", 1) == std::string::npos));
    info.ParseParam(isFlag ? arg.substr(1) : arg, isFlag, i + 1 == arguments.size());
  }
}

bool CTALVENApp::InitInstance(const std::vector<std::string>& arguments) {
  bool alreadyHeld = false;
  instanceGuard_ = session_.platform.TakeGuard(kInstanceGuard, &alreadyHeld);
  if (alreadyHeld) {
    ShowAppMessage(session_, 102);
    return false;
  }
  CTALVENCommandLineInfo info;
  ParseCommandLine(info, arguments);
  std::string plain = info.plainParameter;
  if (!plain.empty() && plain.back() == '"') plain.pop_back();
  session_.plainParameter = plain;

  if (info.makeFlag) {
    MakingRun(info.settingsArgument, info.verifyFlag);
  } else if (info.verifyFlag) {
    LoadSettings(session_, SettingsArgument(info.settingsArgument));
    WindowlessCheck();
  } else if (dialog_ != nullptr) {
    dialog_->RunDialog(session_, info.settingsArgument);
  } else {
    session_.platform.WriteStdout(
        "talven: the dialog cannot be shown here; use -MAKE or -VERIFY to run without a "
        "window.\n");
  }
  return false;
}

void CTALVENApp::MakingRun(const std::string& settingsArgument, bool thenCheck) {
  LoadSettings(session_, SettingsArgument(settingsArgument));
  ErrorCode code = CreateCheckIni(session_);
  if (code == kOk) code = MakeCheckTable(session_, nullptr);
  if (code != kOk) {
    ShowError(session_, nullptr, code);
    return;
  }
  if (thenCheck) WindowlessCheck();
}

void CTALVENApp::WindowlessCheck() {
  // The report names the program and its version, which the dialog reads when it opens.
  LoadDialogSettings(session_);
  session_.exitCode = kExitPassed;
  ErrorCode code = RunWindowlessCheck(session_);
  if (code != kOk) {
    ShowError(session_, nullptr, code);
    // A script must tell "passed" from "could not check".
    if (session_.exitCode != kExitDiffers) session_.exitCode = kExitCheckError;
  }
}

int CTALVENApp::ExitInstance() {
  instanceGuard_.reset();
  return session_.exitCode;
}

}  // namespace talven
