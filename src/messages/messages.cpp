/*
 * Loads texts by language and id, and fits a path or name into them within a byte limit.
 * FormatString splits the loaded format at its %s and has CutInsert shorten the insert to the room
 * the fixed text leaves. Only the fixed text is converted for display, since the insert is already
 * in the platform's encoding.
 */
#include "messages/messages.h"

#include "text/text_encoding.h"
#include "resources/string_ids.h"
#include "resources/string_table.h"

namespace talven {

void CutInsert(std::string& text, size_t n) {
  static const char kMark[] = "...";
  constexpr size_t kMarkBytes = sizeof kMark - 1;
  if (text.size() <= n) return;
  // With n = 10 at most 7 bytes of text stay before the mark; with n = 2 the result is just "..".
  size_t keep = ShownCharacterBoundary(text, n >= kMarkBytes ? n - kMarkBytes : 0);
  text.resize(keep);
  text.append(kMark, n >= kMarkBytes ? kMarkBytes : n);
}

std::string LoadMessage(Language language, int id, size_t limit) {
  const char* text = LoadText(language, id);
  if (text == nullptr) return {};
  std::string loaded(text);
  if (loaded.size() > limit) loaded.resize(limit);
  return loaded;
}

std::string ToDisplay(Language language, const std::string& bytes) {
  return language == Language::kJapanese ? Cp932ToShown(bytes) : bytes;
}

ComposedText FormatString(Language language, int id, const std::string* insert, size_t limit) {
  std::string format = LoadMessage(language, id);
  // Without an insert nothing is formatted: the loaded text stands as it is.
  if (insert == nullptr) {
    if (format.size() > limit) format.resize(limit);
    return {format, ToDisplay(language, format)};
  }
  // Split the format around its %s; "%%" stands for one percent sign.
  std::string before, after;
  bool placed = false;
  for (size_t i = 0; i < format.size(); ++i) {
    std::string& out = placed ? after : before;
    if (format[i] == '%' && i + 1 < format.size()) {
      char next = format[i + 1];
      // Only the first %s takes the insert; a later one is copied literally.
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
    return {all, ToDisplay(language, all)};
  }
  // The check above keeps this subtraction from wrapping: limit 20 with 12 fixed bytes leaves 8
  // for the insert.
  CutInsert(middle, limit - fixed);
  return {before + middle + after, ToDisplay(language, before) + middle + ToDisplay(language, after)};
}

std::string ErrorText(Language language, ErrorCode code) {
  // Error texts sit in the table at kStrErrorBase plus the code's number, so renumbering a code
  // changes its text.
  return LoadMessage(language, kStrErrorBase + code, kMaxStatusText);
}

}  // namespace talven
