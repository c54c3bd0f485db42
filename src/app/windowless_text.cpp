#include "app/windowless_text.h"

#include <algorithm>
#include <vector>

#include "dialog/viewer_launch.h"
#include "messages/messages.h"
#include "resources/string_ids.h"
#include "settings/paths.h"

namespace talven {
namespace {

// The text of a differing file's state beside its columns; 0 for a file measured in full.
int StateTextId(FileState state) {
  switch (state) {
    case FileState::kGone:
      return kStrSummaryGone;
    case FileState::kPastBlockLimit:
      return kStrSummaryPastBlockLimit;
    case FileState::kLengthUnknown:
      return kStrSummaryLengthUnknown;
    case FileState::kNotAFile:
      return kStrSummaryNotAFile;
    case FileState::kMeasured:
      break;
  }
  return 0;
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

}  // namespace

std::string DiffersLines(const RunConfig& config, const RunOutcome& summary) {
  const Language language = config.language;
  std::string text;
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
    // The seal's facts by the seal's own names, in every language; a digest by name only.
    for (size_t i = 0; i < file.sealChanges.size(); ++i) {
      const SealChange& change = file.sealChanges[i];
      what += i == 0 ? "; " : ", ";
      what += change.what;
      if (change.what != "digest") what += " " + change.sealed + " -> " + change.found;
    }
    std::string insert = file.name + " (" + what + ")";
    text += FormatString(language, kStrSummaryDiffers, &insert, kMaxStatusText).display + "\n";
  }
  for (const std::string& name : summary.added) {
    text += FormatString(language, kStrSummaryAdded, &name, kMaxStatusText).display + "\n";
  }
  return text;
}

std::string CheckSummaryText(Platform& platform, const RunConfig& config,
                             const RunOutcome& summary) {
  const Language language = config.language;
  std::string text =
      ToDisplay(language,
                LoadMessage(language, kStrCheckFinished) +
                    LoadMessage(language, summary.total == Total::Passed() ? kStrPassed : kStrFailed)) +
      "\n";
  text += DiffersLines(config, summary);
  std::string count = std::to_string(summary.checked);
  text += FormatString(language, kStrSummaryChecked, &count, kMaxStatusText).display + "\n";
  const std::string report = ShownPath(platform, config.resultPath);
  text += FormatString(language, kStrSummaryReport, &report, kMaxStatusText).display + "\n";
  // A command to copy as it stands: a path with blanks is quoted, as the viewer's is.
  std::string show = DefaultViewer(platform) + " " + QuotedIfBlank(report);
  text += FormatString(language, kStrSummaryShow, &show, kMaxStatusText).display + "\n";
  return text;
}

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

void ShowStop(const MessageRoute& route, const RunConfig& config, const RunOutcome& outcome) {
  // A check that went through its table but could not read some files: each one's error;
  // then that of the listed names the table does not hold, naming the settings file.
  if (!outcome.unchecked.empty() || !outcome.unlisted.empty()) {
    for (const UncheckedFile& file : outcome.unchecked) {
      ShowErrorPath(route, nullptr, file.path);
      ShowError(route, nullptr, file.code);
    }
    if (!outcome.unlisted.empty()) {
      ShowErrorPath(route, nullptr, config.settingsNamed);
      ShowError(route, nullptr, kErrNotInTable);
    }
    return;
  }
  if (!outcome.path.empty()) ShowErrorPath(route, nullptr, outcome.path);
  ShowError(route, nullptr, outcome.code);
}

std::vector<std::string> WarningLines(const RunConfig& config, const RunOutcome& outcome,
                                      bool unreadKeys) {
  const Language language = config.language;
  std::vector<std::string> lines;
  auto warn = [&](int id, const std::string* insert) {
    lines.push_back(FormatString(language, id, insert, kMaxStatusText).display);
  };
  if (outcome.code == kErrSettingsFile && config.digest == DigestSetting::kUnknown) {
    warn(kStrWarnUnknownDigest, &config.digestName);
  }
  if (outcome.neededNameWidth > 0) {
    std::string width = std::to_string(outcome.neededNameWidth);
    warn(kStrWarnNameWidth, &width);
  }
  // The largest block size any file needs, once.
  int64_t band = outcome.neededBlockSize;
  for (const CheckedFile& file : outcome.differing) band = std::max(band, file.neededBlockSize);
  if (band > 0) {
    std::string value = std::to_string(band);
    warn(kStrWarnBand, &value);
  }
  // The first key past MaxNumber, and how many more: a list of millions cut short is told
  // in two lines.
  if (unreadKeys && config.unreadCount > 0) {
    std::string key = std::to_string(config.firstUnread);
    warn(kStrWarnUnreadKey, &key);
    if (config.unreadCount > 1) {
      std::string more = std::to_string(config.unreadCount - 1);
      warn(kStrWarnMoreUnreadKeys, &more);
    }
  }
  // A folder of [Folders] that a check does not search.
  if (unreadKeys && config.haveFolders && !config.unwalkedFolderKey.empty()) {
    warn(kStrWarnUnwalkedFolder, &config.unwalkedFolderKey);
  }
  return lines;
}

void ShowWarnings(Platform& platform, const RunConfig& config, const RunOutcome& outcome,
                  bool unreadKeys) {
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
  if (outcome.foldersUnwalkable) Warn(platform, language, kStrReasonNoFolderWalk, nullptr);
  // The key the list never reads, as a reason is told.
  if (outcome.code == kErrUnreadListKey) {
    platform.WriteStderr(UnreadKeyLine(language, outcome.unreadKey) + "\n");
  }
  for (const std::string& line : WarningLines(config, outcome, unreadKeys)) {
    platform.WriteStderr(line + "\n");
  }
  for (const std::string& name : outcome.unlisted) {
    Warn(platform, language, kStrNotInTable, &name);
  }
  // A check that was to be bracketed by the outside component but ran without it.
  if (const ComposedText note = ComponentNote(language, outcome); !note.display.empty()) {
    platform.WriteStderr(note.display + "\n");
  }
}

}  // namespace talven
