// What the application needs of a window system: its main dialog, its own message box, and
// whether anything can be shown at all. The application itself has no window-system code;
// each system's shell is one implementation of this, made by CreateNativeShell.
#pragma once

#include <memory>
#include <string>

namespace talven {

struct DialogContext;

class Shell {
 public:
  virtual ~Shell() = default;
  // True where a dialog can be shown (a display answers); the dialog run asks first, as the
  // window system may end the process when it cannot reach its display.
  virtual bool DisplayAvailable() = 0;
  // True where a person can see a box; the window-less runs show theirs only there.
  virtual bool BoxesVisible() = 0;
  // Shows the main dialog modally in context on the settings-file argument (empty: the
  // default settings file) and returns when it is closed: true. Says why on standard error and
  // returns false when it cannot show it.
  virtual bool RunDialog(const DialogContext& context, const std::string& settingsArgument) = 0;
  // The application's own box (an exclamation mark, no owner); text is in the platform's
  // text encoding (text/text_encoding.h).
  virtual void ShowMessageBox(const std::string& text) = 0;
};

// The shell of this build's system. programPath: the running program (on Linux the dialog
// module is looked for beside it first). argc and argv stay valid while the shell lives.
std::unique_ptr<Shell> CreateNativeShell(const std::string& programPath, int& argc, char** argv);

}  // namespace talven
