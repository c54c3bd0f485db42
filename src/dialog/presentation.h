// How a run's texts reach a person: over a window (its status line and message boxes), or
// without one on standard output and in the application's message box. The runs themselves
// show nothing; these show what they report.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "messages/messages.h"
#include "platform/platform.h"
#include "resources/string_table.h"
#include "runs/run_outcome.h"

namespace talven {

class Window;

// Shows the application's own message box (exclamation icon, OK button); text is in
// the platform's text encoding (text/text_encoding.h).
using AppMessageBox = std::function<void(const std::string&)>;

// Where the messages of the application and of its runs go, and in what language: over a
// window when one is given; without one on the platform's standard output, then in the
// application's message box. The application hands one down as its records stand.
struct MessageRoute {
  Platform& platform;
  Language language;
  // Where the application's message box appears; empty where no display is available.
  AppMessageBox appMessageBox;
  // Whether a message without a window also appears in the application's message box
  // (after standard output).
  bool windowlessBoxes = true;
};

// Shows the message of a nonzero code, followed directly by detail (shown text, already within
// the message's limit): with a window, a message box over it; without one, the message and a
// line feed on standard output, then the application's message box.
void ShowError(const MessageRoute& route, Window* window, ErrorCode code,
               const std::string& detail = {});

// The line that names a key the list never reads, as shown: "Entry 3 is never read: the
// list ends at 1.", "Key 02 is not an entry number." and the like; empty for none.
std::string UnreadKeyLine(Language language, const UnreadListKey& key);

// What the box of a run's stop shows below its message, each line after a line feed: the
// key the list never reads, or the first listed name the table does not hold and how many
// files were not checked; empty where the stop has none of these.
std::string StopDetail(Language language, const RunOutcome& outcome);

// The path line of an error, naming the file it concerns: with a window, the status line
// shows the path; without one, "Error :", the path and a line feed go to standard output.
void ShowErrorPath(const MessageRoute& route, Window* window, const std::string& path);

// Shows string id without a window: on standard output with a line feed, then in the
// application's message box where a display is available.
void ShowAppMessage(const MessageRoute& route, int id);

// Formats a string with an optional insert and shows it in a control of the window;
// without a window the text is composed and dropped.
void SetStatusText(Language language, Window* window, int control, int textId,
                   const std::string* insert);

// The closing text of a finished check: "Check is finished. " and the verdict, a line
// break and the report sentence, at most 305 bytes (a long result path is shortened).
// The sentence asks for a press of Browse only where browseShown (check mode); where control
// 1000 is the make-table button it tells only where the report is.
// Bytes of the string table's code page, and the text a person is shown.
ComposedText ClosingText(Language language, const std::string& resultPath, const Total& total,
                         bool browseShown = true);

// The count "n/N " that stands before a status text while a run goes through its files.
std::string ProgressPrefix(int32_t number, int32_t total);

// The status text of a run's step; 0 for one that has none of its own (a check's files
// each have theirs).
int PhaseTextId(Phase phase);

// A run's status texts in the status line of a window (none: nothing is shown): each
// step's text, and for a check each file's "Check the file. -> %s". counted: while the run
// goes through its files, its text is preceded by the file's count "n/N ", the whole within
// the status line's limit; a step's text clears the count.
class StatusLineObserver : public RunObserver {
 public:
  StatusLineObserver(Language language, Window* window, bool counted = false)
      : language_(language), window_(window), counted_(counted) {}
  void OnPhase(Phase phase) override;
  // A check's file shows its own text with its count; the making run's step text is shown
  // again with the new count.
  void OnFile(int32_t number, int32_t total, std::string_view path) override;

 protected:
  // Whether the run's files show their own texts (a check's), not the step's.
  bool naming() const { return naming_; }

 private:
  void Show();

  Language language_;
  Window* window_;
  bool counted_;
  bool naming_ = true;  // the files of the run show their paths (a check's)
  int textId_ = 0;
  bool hasInsert_ = false;
  std::string insert_;
  int32_t number_ = 0;
  int32_t total_ = 0;
};

// A window-less run's progress on standard error where that is a terminal: one line,
// "n/N " and the file's name (a check's; a making run's count only), rewritten in place
// for the first file, the last one, and between them at most every kRewriteInterval, and
// cleared when the run ends (Clear, or at the latest when the observer goes). Nothing
// where standard error is a file or a pipe.
class TerminalProgressObserver : public RunObserver {
 public:
  explicit TerminalProgressObserver(Platform& platform)
      : platform_(platform), active_(platform.StderrIsTerminal()) {}
  ~TerminalProgressObserver() override { Clear(); }
  TerminalProgressObserver(const TerminalProgressObserver&) = delete;
  TerminalProgressObserver& operator=(const TerminalProgressObserver&) = delete;

  void OnPhase(Phase phase) override;
  void OnFile(int32_t number, int32_t total, std::string_view path) override;
  // Removes the line, so that what the program writes next starts on a clean line.
  void Clear();

  // The widest line it writes, in characters: within the 80 columns of the narrowest
  // terminal, so that a carriage return always goes back to the line's start.
  static constexpr size_t kLineColumns = 79;
  // The shortest time between two rewrites of the line: about ten a second, not one per
  // file (32,767 files would send megabytes to the terminal).
  static constexpr std::chrono::milliseconds kRewriteInterval{100};

 private:
  void Write(std::string line);

  Platform& platform_;
  bool active_;
  bool naming_ = true;  // the files of the run are named on the line (a check's)
  int32_t number_ = 0;
  int32_t total_ = 0;
  size_t shown_ = 0;  // the characters of the line now on the terminal
  bool written_ = false;
  std::chrono::steady_clock::time_point lastWrite_;
};

}  // namespace talven
