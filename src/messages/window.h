// What the logic needs of the main dialog: a control's text and a message box over it.
// The logic passes nullptr where it runs without a window.
#pragma once

#include <string>

namespace talven {

enum ControlId : int {
  kIdExecute = 1,
  kIdCancel = 2,
  kIdButton1000 = 1000,
  kIdIntroText = 1001,
  kIdStatusLine = 1002,
};

class Window {
 public:
  virtual ~Window() = default;
  // Sets the text of a control; text is UTF-8.
  virtual void SetItemText(int control, const std::string& text) = 0;
  // A modal message box owned by the window: the platform's default caption, an OK
  // button, no icon; text is UTF-8.
  virtual void ShowMessageBox(const std::string& text) = 0;
  // The same box with an exclamation icon, as the application's own boxes have (the refusal
  // of a second viewer). A window without such a box shows the plain one.
  virtual void WarningBox(const std::string& text) { ShowMessageBox(text); }
};

}  // namespace talven
