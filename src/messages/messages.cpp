#include "messages/messages.h"

#include "messages/text_encoding.h"
#include "messages/window.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"
#include "settings/session.h"

namespace talven {
namespace {

void ShowWithoutWindow(Session& session, const std::string& display) {
  session.platform.WriteStdout(display + "\n");
  if (session.windowlessBoxes && session.appMessageBox) session.appMessageBox(display);
}

}  // namespace

void CutInsert(std::string& text, size_t n) {
  static const char kMark[] = "...";
  constexpr size_t kMarkBytes = sizeof kMark - 1;
  if (text.size() <= n) return;
  size_t keep = n >= kMarkBytes ? n - kMarkBytes : 0;
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  text.resize(keep);
  text.append(kMark, n >= kMarkBytes ? kMarkBytes : n);
}

std::string LoadMessage(Session& session, int id, size_t limit) {
  const char* text = LoadText(session.language, id);
  if (text == nullptr) return {};
  std::string loaded(text);
  if (loaded.size() > limit) loaded.resize(limit);
  return loaded;
}

std::string ToDisplay(Session& session, const std::string& bytes) {
  return session.language == Language::kJapanese ? Cp932ToUtf8(bytes) : bytes;
}

ComposedText FormatString(Session& session, int id, const std::string* insert, size_t limit) {
  std::string format = LoadMessage(session, id);
  // Without an insert nothing is formatted: the loaded text stands as it is.
  if (insert == nullptr) {
    if (format.size() > limit) format.resize(limit);
    return {format, ToDisplay(session, format)};
  }
  // Split the format around its %s; "%%" stands for one percent sign.
  std::string before, after;
  bool placed = false;
  for (size_t i = 0; i < format.size(); ++i) {
    std::string& out = placed ? after : before;
    if (format[i] == '%' && i + 1 < format.size()) {
      char next = format[i + 1];
      if (next == 's' && !placed) {
        placed = true;
        ++i;
        continue;
      }
      if (next == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  std::string middle = placed ? *insert : std::string();
  size_t fixed = before.size() + after.size();
  if (fixed > limit) {
    std::string all = (before + after).substr(0, limit);
    return {all, ToDisplay(session, all)};
  }
  CutInsert(middle, limit - fixed);
  return {before + middle + after, ToDisplay(session, before) + middle + ToDisplay(session, after)};
}

void ShowError(Session& session, Window* window, ErrorCode code, const std::string& detail) {
  std::string display = ToDisplay(session, LoadMessage(session, kStrErrorBase + code)) + detail;
  if (window != nullptr) {
    window->ShowMessageBox(display);
  } else {
    ShowWithoutWindow(session, display);
  }
}

void ShowErrorPath(Session& session, Window* window, const std::string& path) {
  if (window != nullptr) {
    window->SetItemText(kIdStatusLine, path);
  } else {
    session.platform.WriteStdout("Error :" + path + "\n");
  }
}

void ShowAppMessage(Session& session, int id) {
  ShowWithoutWindow(session, ToDisplay(session, LoadMessage(session, id)));
}

std::string ErrorText(Session& session, ErrorCode code) {
  return LoadMessage(session, kStrErrorBase + code, kMaxStatusText);
}

void SetStatusText(Session& session, Window* window, int control, int textId,
                   const std::string* insert) {
  ComposedText text = FormatString(session, textId, insert, kMaxStatusText);
  if (window != nullptr) window->SetItemText(control, text.display);
}

}  // namespace talven
