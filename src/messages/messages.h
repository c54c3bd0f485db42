// Messages: the error codes' texts, the status texts, and where each is shown.
#pragma once

#include <cstddef>
#include <string>

#include "messages/error_code.h"

namespace talven {

struct Session;
class Window;

constexpr size_t kMaxMessage = 255;     // a ShowError message, a loaded status text
constexpr size_t kMaxStatusText = 305;  // a formatted status text, an ErrorText text

// A text in two forms: the bytes of the string table's code page (what files hold and
// what the limits count) and the UTF-8 a person is shown.
struct ComposedText {
  std::string bytes;
  std::string display;
};

// The text of a string id in the session's language, cut to limit bytes; empty for an id
// the table does not hold.
std::string LoadMessage(Session& session, int id, size_t limit = kMaxMessage);

// String bytes of the session's language as UTF-8.
std::string ToDisplay(Session& session, const std::string& bytes);

// Formats string id by the rules of wsprintf with at most one %s: the insert (taken as it
// is, a path or name) replaces %s, "%%" becomes "%". The insert is shortened so that the
// result holds at most limit bytes.
// Without an insert (nullptr) the loaded text comes out unchanged.
ComposedText FormatString(Session& session, int id, const std::string* insert, size_t limit);

// Shows the message of a nonzero code: with a window, a message box over it; without one,
// the message and a line feed on standard output, then the application's message box.
// Code 9 names the viewer of the last launch and its launch result.
void ShowError(Session& session, Window* window, ErrorCode code);

// The path line of an error, naming the file it concerns: with a window, the status line
// shows the path; without one, "Error :", the path and a line feed go to standard output.
void ShowErrorPath(Session& session, Window* window, const std::string& path);

// Shows string id without a window: on standard output with a line feed, then in the
// application's message box where a display is available.
void ShowAppMessage(Session& session, int id);

// The message of a code, at most 305 bytes, for the check-result report.
std::string ErrorText(Session& session, ErrorCode code);

// Formats a string with an optional insert and shows it in a control of the window;
// without a window the text is composed and dropped.
void SetStatusText(Session& session, Window* window, int control, int textId,
                   const std::string* insert);

}  // namespace talven
