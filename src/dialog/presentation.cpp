#include "dialog/presentation.h"

#include "messages/window.h"
#include "resources/dialog_templates.h"
#include "resources/string_ids.h"

namespace talven {
namespace {

void ShowWithoutWindow(AppContext& app, const std::string& display) {
  app.platform.WriteStdout(display + "\n");
  if (app.windowlessBoxes && app.appMessageBox) app.appMessageBox(display);
}

}  // namespace

void ShowError(AppContext& app, Window* window, ErrorCode code, const std::string& detail) {
  std::string display = ToDisplay(app.language, LoadMessage(app.language, kStrErrorBase + code)) + detail;
  if (window != nullptr) {
    window->ShowMessageBox(display);
  } else {
    ShowWithoutWindow(app, display);
  }
}

void ShowErrorPath(AppContext& app, Window* window, const std::string& path) {
  if (window != nullptr) {
    window->SetItemText(kIdStatusLine, path);
  } else {
    app.platform.WriteStdout("Error :" + path + "\n");
  }
}

void ShowAppMessage(AppContext& app, int id) {
  ShowWithoutWindow(app, ToDisplay(app.language, LoadMessage(app.language, id)));
}

void SetStatusText(Language language, Window* window, int control, int textId,
                   const std::string* insert) {
  ComposedText text = FormatString(language, textId, insert, kMaxStatusText);
  if (window != nullptr) window->SetItemText(control, text.display);
}

ComposedText ClosingText(Language language, const std::string& resultPath, int16_t runState) {
  std::string head = LoadMessage(language, kStrCheckFinished) +
                     LoadMessage(language, runState == 0 ? kStrPassed : kStrFailed) + "\n";
  size_t room = kMaxStatusText > head.size() ? kMaxStatusText - head.size() : 0;
  ComposedText tail = FormatString(language, kStrReportIsIn, &resultPath, room);
  return {head + tail.bytes, ToDisplay(language, head) + tail.display};
}

void StatusLineObserver::OnStatus(int textId, const std::string* insert) {
  SetStatusText(language_, window_, kIdStatusLine, textId, insert);
}

}  // namespace talven
