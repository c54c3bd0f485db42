#include "ui/viewer_launch.h"

#include "app/session.h"
#include "messages/messages.h"
#include "messages/window.h"
#include "settings/paths.h"
#include "settings/run_settings.h"

namespace talven {
namespace {

// [File] Notepad is read into a buffer of this many bytes.
constexpr size_t kViewerSettingBuffer = kMaxViewerCommand + 1;
// The string of the refusal when the viewer is already open.
constexpr int kAlreadyInvoked = 102;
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

void LaunchViewer(Session& session, Window* window) {
  // Without a result path (its join was too long to keep) there is no report to open: the
  // check-result error says so, where the viewer would have been started on nothing.
  if (session.settings.ResultPath.empty()) {
    ShowError(session, window, kErrOpenCheckResult);
    return;
  }
  if (session.platform.GuardHeldElsewhere(kViewerGuard)) {
    if (window != nullptr) {
      window->WarningBox(ToDisplay(session, LoadMessage(session, kAlreadyInvoked)));
    } else {
      ShowAppMessage(session, kAlreadyInvoked);
    }
    return;
  }

  char setting[kViewerSettingBuffer];
  size_t stored =
      ReadSettingText(session, "File", "Notepad", "", setting, sizeof setting);
  std::string viewer = stored == 0 ? DefaultViewer(session) : std::string(setting, stored);

  std::string command = ComposeViewerCommand(viewer, session.settings.ResultPath);
  if (command.empty()) {
    // Too long to start as it is. Keep what fits (the viewer part, at most 305 bytes, as
    // the setting's buffer holds it) so that the message names the viewer.
    if (viewer.size() > kMaxViewerCommand) viewer.resize(kMaxViewerCommand);
    session.lastLaunch = {viewer, 0};
    ShowError(session, window, kErrViewerStart);
    return;
  }

  uint32_t result = session.platform.StartProgram(command);
  session.lastLaunch = {command, static_cast<uint16_t>(result & 0xFFFFu)};
  if (session.lastLaunch.result < kFirstSuccess) ShowError(session, window, kErrViewerStart);
}

}  // namespace talven
