#include "app/application.h"

#include <cstdint>

#include "app/command_line.h"
#include "app/exit_code.h"
#include "app/outcome_json.h"
#include "app/windowless_text.h"
#include "messages/messages.h"
#include "resources/string_ids.h"
#include "runs/make_run.h"
#include "runs/run_check.h"

namespace talven {
namespace {

// The settings file named on the command line, or none for the default one.
const char* SettingsArgument(const std::string& argument) {
  return argument.empty() ? nullptr : argument.c_str();
}

}  // namespace

std::string TableGuardName(const std::string& tablePath) {
  // FNV-1a over the path; on Windows, whose names are matched in any case, over its ASCII
  // letters in upper case.
  uint64_t hash = 14695981039346656037ull;
  for (char c : tablePath) {
    unsigned char b = static_cast<unsigned char>(c);
    if (kNativePathStyle == PathStyle::kWindows && b >= 'a' && b <= 'z') b -= 'a' - 'A';
    hash = (hash ^ b) * 1099511628211ull;
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string name = std::string(kInstanceGuard) + "_TABLE_";
  for (int shift = 60; shift >= 0; shift -= 4) name += kHex[(hash >> shift) & 0xF];
  return name;
}

bool Application::TakeTableGuard(const RunConfig& config) {
  const std::string& table = config.tablePath.empty() ? config.tableNamed : config.tablePath;
  bool alreadyHeld = false;
  tableGuard_ = app_.platform.TakeGuard(TableGuardName(table), &alreadyHeld);
  if (!alreadyHeld) return true;
  app_.platform.WriteStdout(
      FormatString(app_.language, kStrTableInUse, &table, kMaxStatusText).display + "\n");
  stopped_ = true;
  return false;
}

void Application::Run(const std::vector<std::string>& arguments) {
  CommandLine info;
  ParseCommandLine(info, arguments);
  for (const std::string& flag : info.unknownFlags) {
    app_.platform.WriteStderr(
        FormatString(app_.language, kStrWarnUnknownFlag, &flag, kMaxStatusText).display + "\n");
  }
  windowless_ = info.makeFlag || info.verifyFlag;
  json_ = info.jsonFlag && info.verifyFlag;
  status_ = info.statusFlag;
  resultArgument_ = info.resultArgument;
  // A check run for a script never waits on a message box that someone has to click.
  if (info.verifyFlag) app_.windowlessBoxes = false;

  // One instance at a time for the dialog and the making run; a window-less check takes
  // only its table's guard, so that checks of different settings run side by side.
  const bool checkOnly = info.verifyFlag && !info.makeFlag;
  bool alreadyHeld = false;
  if (!checkOnly) instanceGuard_ = app_.platform.TakeGuard(kInstanceGuard, &alreadyHeld);
  if (alreadyHeld) {
    ShowAppMessage(app_.Route(), kStrAlreadyInvoked);
    // A script must tell "refused" from "nothing to check".
    stopped_ = true;
    return;
  }
  std::string plain = info.plainParameter;
  if (!plain.empty() && plain.back() == '"') plain.pop_back();
  app_.runOptions.checkRunComponent = !plain.empty();

  if (windowless_) {
    // A run without a window reads its settings file once: its values, its list and the
    // settings copy come from one version of the file.
    RunConfig config = LoadRunConfig(app_.platform, app_.language,
                                     SettingsArgument(info.settingsArgument));
    if (!resultArgument_.empty()) UseResultArgument(app_.platform, config, resultArgument_);
    if (!TakeTableGuard(config)) return;
    if (info.makeFlag) {
      MakingRun(config, info.verifyFlag);
    } else {
      WindowlessCheck(config, false);
    }
  } else {
    // A start that asks for the dialog where none can be shown checked nothing; a script
    // that misspelt a flag must not take that for a run that went well.
    if (dialog_ == nullptr) {
      app_.platform.WriteStderr(
          "talven: the dialog cannot be shown here; use -MAKE or -VERIFY to run without a "
          "window.\n");
    }
    if (dialog_ == nullptr || !dialog_->RunDialog(app_.Dialog(), info.settingsArgument)) {
      windowless_ = true;
      stopped_ = true;
    }
  }
}

void Application::PrintJson(const RunConfig& config, const std::optional<RunOutcome>& check,
                            const RunOutcome& stop) {
  // UTF-8 on every system, as JSON is read.
  app_.platform.WriteStdoutUtf8(OutcomeJson(config, check, stop));
}

void Application::MakingRun(const RunConfig& config, bool thenCheck) {
  TerminalProgressObserver progress(app_.platform);
  RunOutcome outcome = RunMakeTable(app_.platform, config, app_.runOptions, progress);
  progress.Clear();
  if (outcome.code != kOk) {
    if (json_) {
      PrintJson(config, std::nullopt, outcome);
    } else {
      ShowStop(app_.Route(), config, outcome);
    }
    ShowWarnings(app_.platform, config, outcome, true);
    // A script must tell a table made from one that was not.
    stopped_ = true;
    return;
  }
  ShowWarnings(app_.platform, config, outcome, true);
  if (thenCheck) WindowlessCheck(config, true);
}

void Application::WindowlessCheck(const RunConfig& config, bool afterMaking) {
  app_.windowlessBoxes = false;
  RunOutcome outcome;
  if (ErrorCode code = SettingsFileStatus(config); code != kOk) {
    outcome.code = code;
    outcome.path = config.settingsNamed;
    if (code == kErrUnreadListKey) outcome.unreadKey = config.unreadKey;
  } else {
    TerminalProgressObserver progress(app_.platform);
    outcome = RunCheck(app_.platform, config, app_.runOptions, progress);
    progress.Clear();
  }
  if (json_) {
    PrintJson(config, outcome, outcome);
  } else if (outcome.code == kOk) {
    app_.platform.WriteStdout(CheckSummaryText(app_.platform, config, outcome));
  } else {
    // The differences found come first, then the errors.
    app_.platform.WriteStdout(DiffersLines(config, outcome));
    ShowStop(app_.Route(), config, outcome);
    // A user who may read the files but not write beside root's settings can still check.
    if (outcome.code == kErrOpenCheckResult && resultArgument_.empty() &&
        outcome.refusal == Refusal::kNone) {
      app_.platform.WriteStderr(
          FormatString(app_.language, kStrHintResultFlag, nullptr, kMaxStatusText).display + "\n");
    }
    // The files after the one the check stopped on went unchecked: a reader must not take
    // the lines before the error for the whole list.
    if (outcome.notChecked > 0) {
      std::string count = std::to_string(outcome.notChecked);
      app_.platform.WriteStdout(
          FormatString(config.language, kStrSummaryNotChecked, &count, kMaxStatusText).display +
          "\n");
    }
  }
  // A making run before this check warned about the list's keys already.
  ShowWarnings(app_.platform, config, outcome, !afterMaking);
  app_.lastCheck = std::move(outcome);
}

int Application::Finish() {
  tableGuard_.reset();
  instanceGuard_.reset();
  int code = ExitCodeFor(app_.lastCheck, windowless_, stopped_);
  return status_ && windowless_ ? ScriptStatusFor(code) : code;
}

}  // namespace talven
