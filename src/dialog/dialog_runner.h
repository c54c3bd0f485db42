// How the application shows its dialog: a window system's dialog run behind one call, so
// that the application itself needs no window system.
#pragma once

#include <string>

namespace talven {

struct AppContext;

// Runs the main dialog of the dialog run (the dialog lives outside the core).
class DialogRunner {
 public:
  virtual ~DialogRunner() = default;
  // Shows the dialog modally on the given settings-file argument (empty: the default
  // settings file) and returns when it is closed.
  virtual void RunDialog(AppContext& session, const std::string& settingsArgument) = 0;
};

}  // namespace talven
