#include "dialog/presentation.h"

#include <string_view>

#include "messages/window.h"
#include "text/display_width.h"
#include "resources/dialog_templates.h"
#include "resources/string_ids.h"

namespace talven {
namespace {

void ShowWithoutWindow(const MessageRoute& route, const std::string& display) {
  route.platform.WriteStdout(display + "\n");
  if (route.windowlessBoxes && route.appMessageBox) route.appMessageBox(display);
}

}  // namespace

void ShowError(const MessageRoute& route, Window* window, ErrorCode code,
               const std::string& detail) {
  std::string display =
      ToDisplay(route.language, LoadMessage(route.language, kStrErrorBase + code)) + detail;
  if (window != nullptr) {
    window->ShowMessageBox(display);
  } else {
    ShowWithoutWindow(route, display);
  }
}

std::string UnreadKeyLine(Language language, const UnreadListKey& key) {
  auto text = [language](int id, const std::string* insert) {
    return FormatString(language, id, insert, kMaxStatusText).display;
  };
  switch (key.kind) {
    case UnreadListKey::Kind::kNone:
      break;
    case UnreadListKey::Kind::kAfterEnd: {
      const std::string end = std::to_string(key.listEnd);
      return text(kStrKeyNeverRead, &key.key) +
             (key.listEnd > 0 ? text(kStrKeyListEndsAt, &end) : text(kStrKeyNoFirstEntry, nullptr));
    }
    case UnreadListKey::Kind::kRepeatedNumber:
      return text(kStrKeyNeverRead, &key.key) + text(kStrKeyGivenBefore, nullptr);
    case UnreadListKey::Kind::kNotANumber:
      return text(kStrKeyNotANumber, &key.key);
    case UnreadListKey::Kind::kRepeatedSection:
      return text(kStrKeyInSecondSection, &key.key);
  }
  return {};
}

std::string StopDetail(Language language, const RunOutcome& outcome) {
  if (outcome.code == kErrUnreadListKey) return "\n" + UnreadKeyLine(language, outcome.unreadKey);
  if (outcome.unlisted.empty()) return {};
  std::string count = std::to_string(outcome.notChecked);
  return "\n" + FormatString(language, kStrNotInTable, &outcome.unlisted.front(), kMaxStatusText).display +
         "\n" + FormatString(language, kStrSummaryNotChecked, &count, kMaxStatusText).display;
}

void ShowErrorPath(const MessageRoute& route, Window* window, const std::string& path) {
  if (window != nullptr) {
    window->SetItemText(kIdStatusLine, path);
  } else {
    route.platform.WriteStdout("Error :" + path + "\n");
  }
}

void ShowAppMessage(const MessageRoute& route, int id) {
  ShowWithoutWindow(route, ToDisplay(route.language, LoadMessage(route.language, id)));
}

void SetStatusText(Language language, Window* window, int control, int textId,
                   const std::string* insert) {
  ComposedText text = FormatString(language, textId, insert, kMaxStatusText);
  if (window != nullptr) window->SetItemText(control, text.display);
}

ComposedText ClosingText(Language language, const std::string& resultPath, const Total& total,
                         bool browseShown) {
  std::string head = LoadMessage(language, kStrCheckFinished) +
                     LoadMessage(language, total == Total::Passed() ? kStrPassed : kStrFailed) + "\n";
  size_t room = kMaxStatusText > head.size() ? kMaxStatusText - head.size() : 0;
  ComposedText tail = FormatString(language, browseShown ? kStrReportIsIn : kStrReportIsInNoBrowse,
                                   &resultPath, room);
  return {head + tail.bytes, ToDisplay(language, head) + tail.display};
}

std::string ProgressPrefix(int32_t number, int32_t total) {
  return std::to_string(number) + "/" + std::to_string(total) + " ";
}

int PhaseTextId(Phase phase) {
  switch (phase) {
    case Phase::kCopyingSettings:
      return kStrCreatingIni;
    case Phase::kMakingTable:
      return kStrMakingTable;
    case Phase::kTableMade:
      return kStrTableMade;
    case Phase::kChecking:
      break;
  }
  return 0;
}

void StatusLineObserver::OnPhase(Phase phase) {
  naming_ = phase == Phase::kChecking;
  const int textId = PhaseTextId(phase);
  // A step without a text of its own leaves the line to its files' texts.
  if (textId == 0) return;
  textId_ = textId;
  hasInsert_ = false;
  insert_.clear();
  // A step's text names no file: no file is counted until the run comes to its next one.
  number_ = total_ = 0;
  Show();
}

void StatusLineObserver::OnFile(int32_t number, int32_t total, std::string_view path) {
  number_ = number;
  total_ = total;
  if (naming_) {
    textId_ = kStrChecking;
    hasInsert_ = true;
    insert_.assign(path);
    Show();
  } else if (counted_ && textId_ != 0) {
    Show();
  }
}

void StatusLineObserver::Show() {
  if (!counted_ || total_ == 0) {
    SetStatusText(language_, window_, kIdStatusLine, textId_, hasInsert_ ? &insert_ : nullptr);
    return;
  }
  // The count is ASCII, the same bytes in either code page; the text after it gets what is
  // left of the limit, so a long path is shortened rather than the line overrun.
  const std::string prefix = ProgressPrefix(number_, total_);
  const size_t room = kMaxStatusText > prefix.size() ? kMaxStatusText - prefix.size() : 0;
  ComposedText text =
      FormatString(language_, textId_, hasInsert_ ? &insert_ : nullptr, room);
  if (window_ != nullptr) window_->SetItemText(kIdStatusLine, prefix + text.display);
}

namespace {

// The end of text that fits in room columns, from a character's start.
std::string TailWithin(const std::string& text, size_t room) {
  size_t columns = MostColumnsOf(text);
  size_t i = 0;
  while (columns > room && i < text.size()) {
    size_t n = 0;
    columns -= MostColumns(std::string_view(text).substr(i), &n);
    i += n;
  }
  return text.substr(i);
}

}  // namespace

void TerminalProgressObserver::OnPhase(Phase phase) {
  // The steps' own texts are the dialog's; only a check names its files.
  naming_ = phase == Phase::kChecking;
}

void TerminalProgressObserver::OnFile(int32_t number, int32_t total, std::string_view path) {
  if (!active_) return;
  number_ = number;
  total_ = total;
  const auto now = std::chrono::steady_clock::now();
  if (written_ && number != total && now - lastWrite_ < kRewriteInterval) return;
  written_ = true;
  lastWrite_ = now;
  const std::string prefix = ProgressPrefix(number_, total_);
  // A check names each file after its count; the making run names none.
  Write(naming_ && total_ != 0 ? prefix + std::string(path) : prefix);
}

void TerminalProgressObserver::Write(std::string line) {
  const std::string prefix = ProgressPrefix(number_, total_);
  if (line.size() > prefix.size()) {
    // A long name keeps its end, which tells the file, behind "...".
    const std::string name = line.substr(prefix.size());
    const size_t room = kLineColumns > prefix.size() ? kLineColumns - prefix.size() : 0;
    if (MostColumnsOf(name) > room) {
      line = prefix + "..." + TailWithin(name, room > 3 ? room - 3 : 0);
    }
  }
  const size_t columns = MostColumnsOf(line);
  // What is left of a longer line before is overwritten with blanks.
  std::string text = "\r" + line;
  if (shown_ > columns) text += std::string(shown_ - columns, ' ') + "\r" + line;
  platform_.WriteStderr(text);
  shown_ = columns;
}

void TerminalProgressObserver::Clear() {
  if (!active_ || shown_ == 0) return;
  platform_.WriteStderr("\r" + std::string(shown_, ' ') + "\r");
  shown_ = 0;
}

}  // namespace talven
