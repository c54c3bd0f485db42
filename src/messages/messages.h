// Messages: the error codes' texts and the status texts, in a language.
#pragma once

#include <cstddef>
#include <string>

#include "resources/error_code.h"
#include "resources/string_table.h"

namespace talven {

constexpr size_t kMaxMessage = 255;     // a ShowError message, a loaded status text
constexpr size_t kMaxStatusText = 305;  // a formatted status text, an ErrorText text

// A text in two forms: the bytes of the string table's code page (what files hold and
// what the limits count) and the text a person is shown, in the platform's text encoding
// (UTF-8 on Linux, the ANSI code page on Windows: text/text_encoding.h).
struct ComposedText {
  std::string bytes;
  std::string display;
};

// The text of a string id in a language, cut to limit bytes; empty for an id
// the table does not hold.
std::string LoadMessage(Language language, int id, size_t limit = kMaxMessage);

// String bytes of a language in the platform's text encoding.
std::string ToDisplay(Language language, const std::string& bytes);

// Formats string id by the rules of wsprintf with at most one %s: the insert (taken as it
// is, a path or name) replaces %s, "%%" becomes "%". The insert is shortened so that the
// result holds at most limit bytes.
// Without an insert (nullptr) the loaded text comes out unchanged.
ComposedText FormatString(Language language, int id, const std::string* insert, size_t limit);

// Cuts a path or name (in the platform's text encoding, as the system gives names) to at
// most n bytes without splitting a character, so that what a person is shown stays valid
// text. A cut one ends in "...", so
// that it is not taken for the name of another file.
void CutInsert(std::string& text, size_t n);

// The message of a code, at most 305 bytes, for the check-result report.
std::string ErrorText(Language language, ErrorCode code);
}  // namespace talven
