// Opening the check-result report in the viewer program.
//
// Plain C++ over the platform layer: the dialog calls it on its own thread, a test calls it
// with a recording window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace talven {

class Platform;
class Window;
struct MessageRoute;
struct RunConfig;

// The project's own report viewer, installed beside the program.
#ifdef _WIN32
inline constexpr char kDefaultViewerName[] = "talven-view.exe";
#else
inline constexpr char kDefaultViewerName[] = "talven-view";
#endif
// The most the viewer command may hold.
constexpr size_t kMaxViewerCommand = 305;

// The viewer command of the last launch and its result, kept for the code-9 message.
struct ViewerLaunch {
  std::string command;
  uint16_t result = 0;
};

// The viewer used where [File] Notepad is empty: talven-view in the running program's own
// directory, quoted when that path holds a blank or a tab so that the command splits right.
std::string DefaultViewer(Platform& platform);

// A path as one argument of a command line: in double quotation marks where it holds a
// blank or a tab, as it stands otherwise.
std::string QuotedIfBlank(const std::string& path);

// The viewer command for the viewer setting and the result path: the viewer, one blank and
// the path, unquoted. Empty when it would exceed kMaxViewerCommand bytes: the command is
// refused rather than cut, since a cut command would open another file.
std::string ComposeViewerCommand(const std::string& viewer, const std::string& resultPath);

// Starts the viewer on the check-result file of config without waiting for it.
//  - Without a ResultPath: message 7 (the check-result error) and nothing is started.
//  - While another process holds the viewer guard: message 102 (over the window, or as the
//    application's message) and nothing is started.
//  - The viewer setting ([File] Notepad, at most 305 bytes), or DefaultViewer where it is empty, then a blank
//    and ResultPath form the command; it is kept with the low 16 bits of the start's result
//    in *last. The program is started with the viewer setting split as a Windows command
//    line is, and ResultPath as its last argument, one word (on Windows: the command line
//    as kept).
//  - A result below 32 is a failed start: message 9, naming the viewer and the result.
//  - A command that would exceed 305 bytes is not started: *last keeps the viewer part
//    alone with result 0, and message 9 names that viewer.
void LaunchViewer(const MessageRoute& route, const RunConfig& config, Window* window,
                  ViewerLaunch* last);

// Message 9 for a launch: the message, then the viewer's first word and " (result)"; a long
// program name is shortened so that the message stays within its 255 bytes.
void ShowViewerStartError(const MessageRoute& route, Window* window, const ViewerLaunch& launch);

}  // namespace talven
