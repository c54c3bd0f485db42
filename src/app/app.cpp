#include "app/app.h"

#include <algorithm>
#include <string_view>

#include "dialog/viewer_launch.h"
#include "messages/messages.h"
#include "text/text_encoding.h"
#include "resources/string_ids.h"
#include "runs/make_run.h"
#include "runs/run_check.h"
#include "text/utf8.h"
#include "settings/profile.h"

namespace talven {
namespace {

// The flags that the command line knows. One of them after INI or CHK is that flag, not the
// value: "-INI -MAKE" gives INI no value.
bool KnownFlag(const std::string& arg) {
  if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) return false;
  std::string name = arg.substr(1);
  for (const char* flag : {"CHK", "INI", "RESULT", "MAKE", "VERIFY", "JSON", "AUTO", "PROJECT"}) {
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

// The text of a differing file's state beside its columns; 0 for a file measured in full.
int StateTextId(FileState state) {
  switch (state) {
    case FileState::kGone:
      return kStrSummaryGone;
    case FileState::kPastBlockLimit:
      return kStrSummaryPastBlockLimit;
    case FileState::kLengthUnknown:
      return kStrSummaryLengthUnknown;
    case FileState::kMeasured:
      break;
  }
  return 0;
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
    if (int id = StateTextId(file.state); id != 0) {
      what += "; " + ToDisplay(language, LoadMessage(language, id));
    }
    std::string insert = file.name + " (" + what + ")";
    text += FormatString(language, kStrSummaryDiffers, &insert, kMaxStatusText).display + "\n";
  }
  std::string count = std::to_string(summary.checked);
  text += FormatString(language, kStrSummaryChecked, &count, kMaxStatusText).display + "\n";
  const std::string& report = config.resultPath;
  text += FormatString(language, kStrSummaryReport, &report, kMaxStatusText).display + "\n";
  // A command to copy as it stands: a path with blanks is quoted, as the viewer's is.
  std::string show = DefaultViewer(platform) + " " + QuotedIfBlank(report);
  text += FormatString(language, kStrSummaryShow, &show, kMaxStatusText).display + "\n";
  return text;
}

// One line of text id with insert on standard error, in the run's language.
void Warn(Platform& platform, Language language, int id, const std::string* insert) {
  platform.WriteStderr(FormatString(language, id, insert, kMaxStatusText).display + "\n");
}

// The text of the system's reason why a listed file could not be opened.
int ReasonId(Failure failure) {
  switch (failure) {
    case Failure::kNotFound:
      return kStrReasonNotFound;
    case Failure::kNotAFolder:
      return kStrReasonNotAFolder;
    case Failure::kNameTooLong:
      return kStrReasonTooLong;
    case Failure::kDenied:
      return kStrReasonDenied;
    case Failure::kNotRegular:
      return kStrReasonNotAFile;
    default:
      return kStrReasonOther;
  }
}

// The text of why a run refused a file beside its error code; 0 where none is known.
int RefusalId(Refusal refusal) {
  switch (refusal) {
    case Refusal::kForeignOwner:
      return kStrReasonForeignOwner;
    case Refusal::kOthersWrite:
      return kStrReasonOthersWrite;
    case Refusal::kSymbolicLink:
      return kStrReasonSymbolicLink;
    case Refusal::kPlaceUnknown:
      return kStrReasonPlaceUnknown;
    case Refusal::kListedFile:
      return kStrReasonListedFile;
    case Refusal::kLengthUnknown:
      return kStrReasonLengthUnknown;
    case Refusal::kNone:
      break;
  }
  return 0;
}

const char* VerdictName(Verdict verdict) {
  switch (verdict) {
    case Verdict::kPassed:
      return "passed";
    case Verdict::kFailed:
      return "failed";
    case Verdict::kNone:
      break;
  }
  return "none";
}

const char* StateName(FileState state) {
  switch (state) {
    case FileState::kGone:
      return "gone";
    case FileState::kPastBlockLimit:
      return "past-block-limit";
    case FileState::kLengthUnknown:
      return "length-unknown";
    case FileState::kMeasured:
      break;
  }
  return "measured";
}

const char* JsonBool(bool value) { return value ? "true" : "false"; }

// The settings file named on the command line, or none for the default one.
const char* SettingsArgument(const std::string& argument) {
  return argument.empty() ? nullptr : argument.c_str();
}

}  // namespace

std::string JsonString(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      Utf8Character c = DecodeUtf8Character(std::string_view(text).substr(i));
      if (c.length > 0) {
        out.append(text, i, c.length);
        i += c.length;
      } else {
        out += "\\udc";
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
        ++i;
      }
      continue;
    }
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += static_cast<char>(byte);
    }
    ++i;
  }
  return out + "\"";
}

void CTALVENCommandLineInfo::ParseParam(const std::string& text, bool isFlag, bool /*isLast*/) {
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
  // A caller must tell "passed" from "could not check", after the dialog as after a
  // window-less check.
  if (lastCheck->code != kOk) return kExitRunError;
  return kExitPassed;
}

bool CTALVENApp::InitInstance(const std::vector<std::string>& arguments) {
  CTALVENCommandLineInfo info;
  ParseCommandLine(info, arguments);
  windowless_ = info.makeFlag || info.verifyFlag;
  json_ = info.jsonFlag && info.verifyFlag;
  resultArgument_ = info.resultArgument;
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
    RunConfig config = LoadRunConfig(app_.platform, app_.language,
                                     SettingsArgument(info.settingsArgument));
    if (!resultArgument_.empty()) UseResultArgument(app_.platform, config, resultArgument_);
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
    if (dialog_ == nullptr || !dialog_->RunDialog(app_, info.settingsArgument)) {
      windowless_ = true;
      stopped_ = true;
    }
  }
  return false;
}

void CTALVENApp::ShowStop(const RunOutcome& outcome) {
  if (!outcome.path.empty()) ShowErrorPath(app_, nullptr, outcome.path);
  ShowError(app_, nullptr, outcome.code);
}

void CTALVENApp::ShowWarnings(const RunConfig& config, const RunOutcome& outcome,
                              bool unreadKeys) {
  Platform& platform = app_.platform;
  const Language language = config.language;
  // "Settings file not found." stands for every settings file that could not be read; one
  // that was there but too large to read is told apart.
  if (outcome.code == kErrSettingsFile && config.settingsTooLarge) {
    std::string mebibytes = std::to_string(kMaxSettingsBytes >> 20);
    Warn(platform, language, kStrReasonSettingsTooLarge, &mebibytes);
  }
  if (outcome.code == kErrOpenExe && outcome.openError.kind != Failure::kNone) {
    std::string number = std::to_string(outcome.openError.code);
    Warn(platform, language, ReasonId(outcome.openError.kind), &number);
  }
  if (int id = RefusalId(outcome.refusal); id != 0) {
    std::string number = std::to_string(outcome.placeError.code);
    Warn(platform, language, id, &number);
  }
  if (outcome.neededNameWidth > 0) {
    std::string width = std::to_string(outcome.neededNameWidth);
    Warn(platform, language, kStrWarnNameWidth, &width);
  }
  // The largest block size any file needs, once.
  int64_t band = outcome.neededBlockSize;
  for (const CheckedFile& file : outcome.differing) band = std::max(band, file.neededBlockSize);
  if (band > 0) {
    std::string value = std::to_string(band);
    Warn(platform, language, kStrWarnBand, &value);
  }
  // The first key never read, and how many more: a list of millions after a gap is told in
  // two lines.
  if (unreadKeys && config.unreadCount > 0) {
    std::string key = std::to_string(config.firstUnread);
    Warn(platform, language, kStrWarnUnreadKey, &key);
    if (config.unreadCount > 1) {
      std::string more = std::to_string(config.unreadCount - 1);
      Warn(platform, language, kStrWarnMoreUnreadKeys, &more);
    }
  }
  for (const std::string& name : outcome.unlisted) {
    Warn(platform, language, kStrWarnUnlisted, &name);
  }
}

void CTALVENApp::PrintJson(const RunConfig& config, const std::optional<RunOutcome>& check,
                           const RunOutcome& stop) {
  const Language language = config.language;
  const RunOutcome& outcome = check ? *check : stop;
  const int exitCode = ExitCodeFor(check, true, !check.has_value());
  std::string json = "{\"verdict\": \"" + std::string(VerdictName(outcome.verdict)) +
                     "\", \"exitCode\": " + std::to_string(exitCode) +
                     ", \"filesChecked\": " + std::to_string(outcome.checked) +
                     ", \"filesNotChecked\": " + std::to_string(outcome.notChecked) +
                     ", \"differing\": [";
  for (size_t i = 0; i < outcome.differing.size(); ++i) {
    const CheckedFile& file = outcome.differing[i];
    if (i > 0) json += ", ";
    json += "{\"name\": " + JsonString(ShownToUtf8(file.name)) +
            ", \"size\": " + JsonBool(file.size) + ", \"time\": " + JsonBool(file.time) +
            ", \"sums\": " + JsonBool(file.sums) + ", \"state\": \"" + StateName(file.state) +
            "\"}";
  }
  json += "], \"error\": ";
  if (outcome.code == kOk) {
    json += "null";
  } else {
    json +=
        "{\"code\": " + std::to_string(outcome.code) + ", \"message\": " +
        JsonString(
            ShownToUtf8(ToDisplay(language, LoadMessage(language, kStrErrorBase + outcome.code)))) +
        ", \"path\": " + (outcome.path.empty() ? "null" : JsonString(ShownToUtf8(outcome.path)));
    // Why the file was refused, where the run knows a reason beside the code.
    if (int id = RefusalId(outcome.refusal); id != 0) {
      std::string number = std::to_string(outcome.placeError.code);
      json += ", \"reason\": " +
              JsonString(ShownToUtf8(FormatString(language, id, &number, kMaxStatusText).display));
    }
    json += "}";
  }
  json += ", \"report\": " +
          (outcome.reportPath.empty() ? "null" : JsonString(ShownToUtf8(outcome.reportPath)));
  json += "}\n";
  // UTF-8 on every system, as JSON is read.
  app_.platform.WriteStdoutUtf8(json);
}

void CTALVENApp::MakingRun(const RunConfig& config, bool thenCheck) {
  TerminalProgressObserver progress(app_.platform);
  RunOutcome outcome = RunMakeTable(app_.platform, config, app_.runOptions, progress);
  progress.Clear();
  if (outcome.code != kOk) {
    if (json_) {
      PrintJson(config, std::nullopt, outcome);
    } else {
      ShowStop(outcome);
    }
    ShowWarnings(config, outcome, true);
    // A script must tell a table made from one that was not.
    stopped_ = true;
    return;
  }
  ShowWarnings(config, outcome, true);
  if (thenCheck) WindowlessCheck(config, true);
}

void CTALVENApp::WindowlessCheck(const RunConfig& config, bool afterMaking) {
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
  if (json_) {
    PrintJson(config, outcome, outcome);
  } else if (outcome.code == kOk) {
    app_.platform.WriteStdout(CheckSummaryText(app_.platform, config, outcome));
  } else {
    ShowStop(outcome);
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
  ShowWarnings(config, outcome, !afterMaking);
  app_.lastCheck = std::move(outcome);
}

int CTALVENApp::ExitInstance() {
  instanceGuard_.reset();
  return ExitCodeFor(app_.lastCheck, windowless_, stopped_);
}

}  // namespace talven
