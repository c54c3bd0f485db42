#include "app/app.h"

#include "checktable/make_run.h"
#include "dialog/viewer_launch.h"
#include "messages/messages.h"
#include "resources/string_ids.h"
#include "settings/profile.h"
#include "settings/session.h"
#include "verify/run_check.h"

namespace talven {
namespace {

// The flags that the command line knows. One of them after INI or CHK is that flag, not the
// value: "-INI -MAKE" gives INI no value.
bool KnownFlag(const std::string& arg) {
  if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) return false;
  std::string name = arg.substr(1);
  for (const char* flag : {"CHK", "INI", "MAKE", "VERIFY", "AUTO", "PROJECT"}) {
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

// What a check for a script prints once it went through: the verdict, each file that
// differs and what differs, how many files were checked, where the report is and the
// command that shows it (there is no button to press).
std::string CheckSummaryText(Session& session, const CheckSummary& summary) {
  std::string text =
      ToDisplay(session,
                LoadMessage(session, kStrCheckFinished) +
                    LoadMessage(session, summary.runState == 0 ? kStrPassed : kStrFailed)) +
      "\n";
  for (const CheckedFile& file : summary.differing) {
    std::string what;
    for (auto [differs, id] : {std::pair{file.size, kStrSummarySize},
                               {file.time, kStrSummaryTime},
                               {file.sums, kStrSummarySums}}) {
      if (!differs) continue;
      if (!what.empty()) what += ", ";
      what += ToDisplay(session, LoadMessage(session, id));
    }
    std::string insert = file.name + " (" + what + ")";
    text += FormatString(session, kStrSummaryDiffers, &insert, kMaxStatusText).display + "\n";
  }
  std::string count = std::to_string(summary.checked);
  text += FormatString(session, kStrSummaryChecked, &count, kMaxStatusText).display + "\n";
  const std::string& report = session.settings.ResultPath;
  text += FormatString(session, kStrSummaryReport, &report, kMaxStatusText).display + "\n";
  std::string show = DefaultViewer(session) + " " + report;
  text += FormatString(session, kStrSummaryShow, &show, kMaxStatusText).display + "\n";
  return text;
}

// The settings file named on the command line, or none for the default one.
const char* SettingsArgument(const std::string& argument) {
  return argument.empty() ? nullptr : argument.c_str();
}

}  // namespace

void CTALVENCommandLineInfo::ParseParam(const std::string& text, bool isFlag, bool /*isLast*/) {
  if (isFlag) {
    pendingValue = kPlain;
    if (EqualsIgnoringCase(text, "CHK")) {
      pendingValue = kChkValue;
    } else if (EqualsIgnoringCase(text, "INI")) {
      pendingValue = kIniValue;
    } else if (EqualsIgnoringCase(text, "MAKE")) {
      makeFlag = true;
    } else if (EqualsIgnoringCase(text, "VERIFY")) {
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

void ParseCommandLine(CTALVENCommandLineInfo& info, const std::vector<std::string>& arguments,
                      PathStyle style) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // The value after INI or CHK is taken whatever its first character ("-INI /opt/app",
    // a file named "-x.ini"), unless it is one of the known flags.
    bool isFlag = info.pendingValue != CTALVENCommandLineInfo::kPlain ? KnownFlag(arg)
                                                                      : LooksLikeFlag(arg, style);
    info.ParseParam(isFlag ? arg.substr(1) : arg, isFlag, i + 1 == arguments.size());
  }
}

bool CTALVENApp::InitInstance(const std::vector<std::string>& arguments) {
  CTALVENCommandLineInfo info;
  ParseCommandLine(info, arguments);
  const bool windowless = info.makeFlag || info.verifyFlag;
  // A check run for a script never waits on a message box that someone has to click.
  if (info.verifyFlag) session_.windowlessBoxes = false;

  bool alreadyHeld = false;
  instanceGuard_ = session_.platform.TakeGuard(kInstanceGuard, &alreadyHeld);
  if (alreadyHeld) {
    ShowAppMessage(session_, kStrAlreadyInvoked);
    // A script must tell "refused" from "nothing to check".
    if (windowless) session_.exitCode = kExitRunError;
    return false;
  }
  std::string plain = info.plainParameter;
  if (!plain.empty() && plain.back() == '"') plain.pop_back();
  session_.plainParameter = plain;

  if (windowless) {
    // A run without a window reads its settings file once: its values, its list and the
    // settings copy come from one version of the file.
    ProfileCache::RunScope snapshot(session_.profiles);
    if (info.makeFlag) {
      MakingRun(info.settingsArgument, info.verifyFlag);
    } else {
      LoadSettings(session_, SettingsArgument(info.settingsArgument));
      WindowlessCheck();
    }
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
  ErrorCode code = RequireSettingsFile(session_, nullptr);
  if (code == kOk) code = CreateCheckIni(session_);
  if (code == kOk) code = MakeCheckTable(session_, nullptr);
  if (code != kOk) {
    ShowError(session_, nullptr, code);
    // A script must tell a table made from one that was not.
    session_.exitCode = kExitRunError;
    return;
  }
  if (thenCheck) WindowlessCheck();
}

void CTALVENApp::WindowlessCheck() {
  session_.windowlessBoxes = false;
  // The report names the program and its version, which the dialog reads when it opens.
  // They are read first, so that a failed read of them stops the run as well.
  LoadDialogSettings(session_);
  ErrorCode code = RequireSettingsFile(session_, nullptr);
  if (code == kOk) {
    session_.exitCode = kExitPassed;
    code = RunWindowlessCheck(session_, &lastCheck_);
    if (code == kOk) session_.platform.WriteStdout(CheckSummaryText(session_, lastCheck_));
  }
  if (code != kOk) {
    ShowError(session_, nullptr, code);
    // A script must tell "passed" from "could not check".
    if (session_.exitCode != kExitDiffers) session_.exitCode = kExitRunError;
  }
}

int CTALVENApp::ExitInstance() {
  instanceGuard_.reset();
  return session_.exitCode;
}

}  // namespace talven
