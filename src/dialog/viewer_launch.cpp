#include "dialog/viewer_launch.h"

#include "config/run_config.h"
#include "dialog/presentation.h"
#include "messages/messages.h"
#include "messages/window.h"
#include "resources/guard_names.h"
#include "resources/string_ids.h"
#include "settings/paths.h"

namespace talven {
namespace {

// What a start returns at least when it succeeded.
constexpr uint32_t kFirstSuccess = 32;

}  // namespace

std::string QuotedIfBlank(const std::string& path) {
  return path.find_first_of(" \t") != std::string::npos ? "\"" + path + "\"" : path;
}

std::string DefaultViewer(Platform& platform) {
  return QuotedIfBlank(DirectoryPart(platform.ProgramPath()) + kDefaultViewerName);
}

std::string ComposeViewerCommand(const std::string& viewer, const std::string& resultPath) {
  if (viewer.size() + 1 + resultPath.size() > kMaxViewerCommand) return {};
  return viewer + " " + resultPath;
}

void LaunchViewer(const MessageRoute& route, const RunConfig& config, Window* window,
                  ViewerLaunch* last) {
  Platform& platform = route.platform;
  // Without a result path (its join was too long to keep) there is no report to open: the
  // check-result error says so, where the viewer would have been started on nothing.
  if (config.resultPath.empty()) {
    ShowError(route, window, kErrOpenCheckResult);
    return;
  }
  if (GuardHeldElsewhere(platform, kViewerGuard)) {
    if (window != nullptr) {
      window->WarningBox(
          ToDisplay(route.language, LoadMessage(route.language, kStrAlreadyInvoked)));
    } else {
      ShowAppMessage(route, kStrAlreadyInvoked);
    }
    return;
  }

  std::string viewer = config.viewer.empty() ? DefaultViewer(platform) : config.viewer;

  std::string command = ComposeViewerCommand(viewer, config.resultPath);
  if (command.empty()) {
    // Too long to start as it is. Keep what fits (the viewer part, at most 305 bytes, as
    // the setting's buffer holds it) so that the message names the viewer.
    if (viewer.size() > kMaxViewerCommand) viewer.resize(kMaxViewerCommand);
    *last = {viewer, 0};
    ShowViewerStartError(route, window, *last);
    return;
  }

  // The report path is the program's last argument, one word whatever it holds (on Windows
  // the command line is the command as kept).
  uint32_t result = platform.StartProgram(viewer, config.resultPath);
  *last = {command, static_cast<uint16_t>(result & 0xFFFFu)};
  if (last->result < kFirstSuccess) ShowViewerStartError(route, window, *last);
}

void ShowViewerStartError(const MessageRoute& route, Window* window, const ViewerLaunch& launch) {
  // The viewer's first word and the launch result follow the arrow directly.
  std::string program = launch.command.substr(0, launch.command.find(' '));
  std::string result = " (" + std::to_string(launch.result) + ")";
  size_t fixed =
      LoadMessage(route.language, kStrErrorBase + kErrViewerStart).size() + result.size();
  CutInsert(program, kMaxMessage > fixed ? kMaxMessage - fixed : 0);
  ShowError(route, window, kErrViewerStart, program + result);
}

}  // namespace talven
