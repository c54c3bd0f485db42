// What the logic needs of the main dialog: a control's text and a message box over it.
// The logic passes nullptr where it runs without a window.
#pragma once

#include <string>

#include "resources/dialog_templates.h"

namespace talven {

class Window {
 public:
  virtual ~Window() = default;
  // Sets the text of a control; text is in the platform's text encoding
  // (text/text_encoding.h).
  virtual void SetItemText(int control, const std::string& text) = 0;
  // A modal message box owned by the window: the platform's default caption, an OK
  // button, no icon; text is in the platform's text encoding
  // (text/text_encoding.h).
  virtual void ShowMessageBox(const std::string& text) = 0;
  // The same box with an exclamation icon, as the application's own boxes have (the refusal
  // of a second viewer). A window without such a box shows the plain one.
  virtual void WarningBox(const std::string& text) { ShowMessageBox(text); }
};

}  // namespace talven
