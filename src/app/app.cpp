#include "app/app.h"

#include "dialog/viewer_launch.h"
#include "messages/messages.h"
#include "resources/string_ids.h"
#include "runs/make_run.h"
#include "runs/run_check.h"
#include "settings/profile.h"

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
std::string CheckSummaryText(Platform& platform, const RunConfig& config,
                             const RunOutcome& summary) {
  const Language language = config.language;
  std::string text =
      ToDisplay(language,
                LoadMessage(language, kStrCheckFinished) +
                    LoadMessage(language, summary.runState == 0 ? kStrPassed : kStrFailed)) +
      "\n";
  for (const CheckedFile& file : summary.differing) {
    std::string what;
    for (auto [differs, id] : {std::pair{file.size, kStrSummarySize},
                               {file.time, kStrSummaryTime},
                               {file.sums, kStrSummarySums}}) {
      if (!differs) continue;
      if (!what.empty()) what += ", ";
      what += ToDisplay(language, LoadMessage(language, id));
    }
    std::string insert = file.name + " (" + what + ")";
    text += FormatString(language, kStrSummaryDiffers, &insert, kMaxStatusText).display + "\n";
  }
  std::string count = std::to_string(summary.checked);
  text += FormatString(language, kStrSummaryChecked, &count, kMaxStatusText).display + "\n";
  const std::string& report = config.resultPath;
  text += FormatString(language, kStrSummaryReport, &report, kMaxStatusText).display + "\n";
  std::string show = DefaultViewer(platform) + " " + report;
  text += FormatString(language, kStrSummaryShow, &show, kMaxStatusText).display + "\n";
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

int ExitCodeFor(const std::optional<RunOutcome>& lastCheck, bool windowless, bool stopped) {
  if (windowless && stopped) return kExitRunError;
  if (!lastCheck) return kExitNoCheck;
  if (lastCheck->verdict == Verdict::kFailed) return kExitDiffers;
  // A script must tell "passed" from "could not check".
  if (lastCheck->code != kOk && windowless) return kExitRunError;
  return kExitPassed;
}

bool CTALVENApp::InitInstance(const std::vector<std::string>& arguments) {
  CTALVENCommandLineInfo info;
  ParseCommandLine(info, arguments);
  windowless_ = info.makeFlag || info.verifyFlag;
  // A check run for a script never waits on a message box that someone has to click.
  if (info.verifyFlag) app_.windowlessBoxes = false;

  bool alreadyHeld = false;
  instanceGuard_ = app_.platform.TakeGuard(kInstanceGuard, &alreadyHeld);
  if (alreadyHeld) {
    ShowAppMessage(app_, kStrAlreadyInvoked);
    // A script must tell "refused" from "nothing to check".
    stopped_ = true;
    return false;
  }
  std::string plain = info.plainParameter;
  if (!plain.empty() && plain.back() == '"') plain.pop_back();
  app_.runOptions.checkRunComponent = !plain.empty();

  if (windowless_) {
    // A run without a window reads its settings file once: its values, its list and the
    // settings copy come from one version of the file.
    const RunConfig config = LoadRunConfig(app_.platform, app_.language,
                                           SettingsArgument(info.settingsArgument));
    if (info.makeFlag) {
      MakingRun(config, info.verifyFlag);
    } else {
      WindowlessCheck(config);
    }
  } else if (dialog_ != nullptr) {
    dialog_->RunDialog(app_, info.settingsArgument);
  } else {
    app_.platform.WriteStdout(
        "talven: the dialog cannot be shown here; use -MAKE or -VERIFY to run without a "
        "window.\n");
  }
  return false;
}

void CTALVENApp::ShowStop(const RunOutcome& outcome) {
  if (!outcome.path.empty()) ShowErrorPath(app_, nullptr, outcome.path);
  ShowError(app_, nullptr, outcome.code);
}

void CTALVENApp::MakingRun(const RunConfig& config, bool thenCheck) {
  TerminalProgressObserver progress(app_.platform);
  RunOutcome outcome = RunMakeTable(app_.platform, config, app_.runOptions, progress);
  progress.Clear();
  if (outcome.code != kOk) {
    ShowStop(outcome);
    // A script must tell a table made from one that was not.
    stopped_ = true;
    return;
  }
  if (thenCheck) WindowlessCheck(config);
}

void CTALVENApp::WindowlessCheck(const RunConfig& config) {
  app_.windowlessBoxes = false;
  RunOutcome outcome;
  if (ErrorCode code = SettingsFileStatus(config); code != kOk) {
    outcome.code = code;
    outcome.path = config.settingsNamed;
  } else {
    TerminalProgressObserver progress(app_.platform);
    outcome = RunCheck(app_.platform, config, app_.runOptions, progress);
    progress.Clear();
  }
  if (outcome.code == kOk) {
    app_.platform.WriteStdout(CheckSummaryText(app_.platform, config, outcome));
  } else {
    ShowStop(outcome);
  }
  app_.lastCheck = std::move(outcome);
}

int CTALVENApp::ExitInstance() {
  instanceGuard_.reset();
  return ExitCodeFor(app_.lastCheck, windowless_, stopped_);
}

}  // namespace talven
