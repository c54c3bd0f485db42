#include "dialog/viewer_launch.h"

#include "messages/messages.h"
#include "messages/window.h"
#include "resources/string_ids.h"
#include "settings/paths.h"
#include "settings/run_settings.h"
#include "settings/session.h"

namespace talven {
namespace {

// [File] Notepad is read into a buffer of this many bytes.
constexpr size_t kViewerSettingBuffer = kMaxViewerCommand + 1;
// The string of the refusal when the viewer is already open.
// What a start returns at least when it succeeded.
constexpr uint32_t kFirstSuccess = 32;

}  // namespace

std::string DefaultViewer(Session& session) {
  std::string viewer = DirectoryPart(session.platform.ProgramPath()) + kDefaultViewerName;
  if (viewer.find_first_of(" \t") != std::string::npos) viewer = "\"" + viewer + "\"";
  return viewer;
}

std::string ComposeViewerCommand(const std::string& viewer, const std::string& resultPath) {
  if (viewer.size() + 1 + resultPath.size() > kMaxViewerCommand) return {};
  return viewer + " " + resultPath;
}

void LaunchViewer(Session& session, Window* window, ViewerLaunch* last) {
  // Without a result path (its join was too long to keep) there is no report to open: the
  // check-result error says so, where the viewer would have been started on nothing.
  if (session.settings.ResultPath.empty()) {
    ShowError(session, window, kErrOpenCheckResult);
    return;
  }
  if (session.platform.GuardHeldElsewhere(kViewerGuard)) {
    if (window != nullptr) {
      window->WarningBox(ToDisplay(session, LoadMessage(session, kStrAlreadyInvoked)));
    } else {
      ShowAppMessage(session, kStrAlreadyInvoked);
    }
    return;
  }

  char setting[kViewerSettingBuffer];
  size_t stored = ReadSettingText(session, "File", "Notepad", "", setting, sizeof setting);
  std::string viewer = stored == 0 ? DefaultViewer(session) : std::string(setting, stored);

  std::string command = ComposeViewerCommand(viewer, session.settings.ResultPath);
  if (command.empty()) {
    // Too long to start as it is. Keep what fits (the viewer part, at most 305 bytes, as
    // the setting's buffer holds it) so that the message names the viewer.
    if (viewer.size() > kMaxViewerCommand) viewer.resize(kMaxViewerCommand);
    *last = {viewer, 0};
    ShowViewerStartError(session, window, *last);
    return;
  }

  // The report path is the program's last argument, one word whatever it holds (on Windows
  // the command line is the command as kept).
  uint32_t result = session.platform.StartProgram(viewer, session.settings.ResultPath);
  *last = {command, static_cast<uint16_t>(result & 0xFFFFu)};
  if (last->result < kFirstSuccess) ShowViewerStartError(session, window, *last);
}

void ShowViewerStartError(Session& session, Window* window, const ViewerLaunch& launch) {
  // The viewer's first word and the launch result follow the arrow directly.
  std::string program = launch.command.substr(0, launch.command.find(' '));
  std::string result = " (" + std::to_string(launch.result) + ")";
  size_t fixed = LoadMessage(session, kStrErrorBase + kErrViewerStart).size() + result.size();
  CutInsert(program, kMaxMessage > fixed ? kMaxMessage - fixed : 0);
  ShowError(session, window, kErrViewerStart, program + result);
}

}  // namespace talven
