// The application's own records, and how it shows a run's texts to a person: over a window
// (its status line and message boxes), or without one on standard output and in the
// application's message box. The runs themselves show nothing; these show what they report.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "messages/messages.h"
#include "platform/platform.h"
#include "resources/string_table.h"
#include "runs/run_outcome.h"

namespace talven {

class Window;

// Shows the application's own message box (exclamation icon, OK button); text is in
// the platform's text encoding (messages/text_encoding.h).
using AppMessageBox = std::function<void(const std::string&)>;

// What the application keeps for the whole process: the program makes one, a test makes a
// fresh one for each case.
struct AppContext {
  explicit AppContext(Platform& p, AppMessageBox box = {})
      : platform(p),
        language(p.JapaneseUser() ? Language::kJapanese : Language::kEnglish),
        appMessageBox(std::move(box)) {}

  Platform& platform;
  Language language;
  // Where the application's message box appears; empty where no display is available.
  AppMessageBox appMessageBox;
  // Whether a message without a window also appears in the application's message box
  // (after standard output). A run made for scripts shows none, so nothing waits on a click.
  bool windowlessBoxes = true;
  // How the runs go about their work: the threads that measure files, and whether the
  // outside component brackets a check (a plain parameter was given).
  RunOptions runOptions;
  // The outcome of the last check the process ran, which the exit code tells.
  std::optional<RunOutcome> lastCheck;
};

// Shows the message of a nonzero code, followed directly by detail (shown text, already within
// the message's limit): with a window, a message box over it; without one, the message and a
// line feed on standard output, then the application's message box.
void ShowError(AppContext& app, Window* window, ErrorCode code, const std::string& detail = {});

// The path line of an error, naming the file it concerns: with a window, the status line
// shows the path; without one, "Error :", the path and a line feed go to standard output.
void ShowErrorPath(AppContext& app, Window* window, const std::string& path);

// Shows string id without a window: on standard output with a line feed, then in the
// application's message box where a display is available.
void ShowAppMessage(AppContext& app, int id);

// Formats a string with an optional insert and shows it in a control of the window;
// without a window the text is composed and dropped.
void SetStatusText(Language language, Window* window, int control, int textId,
                   const std::string* insert);

// The closing text of a finished check: "Check is finished. " and the verdict, a line
// break and the report sentence, at most 305 bytes (a long result path is shortened).
// Bytes of the string table's code page, and the text a person is shown.
ComposedText ClosingText(Language language, const std::string& resultPath, int16_t runState);

// A run's status texts in the status line of a window (none: nothing is shown).
class StatusLineObserver : public RunObserver {
 public:
  StatusLineObserver(Language language, Window* window) : language_(language), window_(window) {}
  void OnStatus(int textId, const std::string* insert) override;

 private:
  Language language_;
  Window* window_;
};

}  // namespace talven
