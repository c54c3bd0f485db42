// The dialog and the application's message boxes live in a module of their own, loaded
// only when a window is to be shown, so that the window-less runs never load a GUI
// library. The module is taken from beside the running program (the build tree, or a
// relocated install), else from the one place fixed when the program was built; never
// from a search path or the current directory.
#pragma once

#include <string>

#include "dialog/dialog_module_abi.h"
#include "dialog/dialog_runner.h"

namespace talven {

struct AppContext;

// Loads the module on first use and hands it the dialog run and the message boxes.
class DialogModule : public DialogRunner {
 public:
  // programPath: the running program, whose folder is looked in first; fixedPath: the
  // module's place fixed at build time.
  DialogModule(std::string programPath, std::string fixedPath, int& argc, char** argv);
  ~DialogModule() override;
  DialogModule(const DialogModule&) = delete;
  DialogModule& operator=(const DialogModule&) = delete;

  // True once the module is loaded and of this build; loads it if need be.
  bool Available();
  void RunDialog(AppContext& session, const std::string& settingsArgument) override;
  void ShowMessageBox(const std::string& utf8Text);

 private:
  std::string programPath_;
  std::string fixedPath_;
  int& argc_;
  char** argv_;
  bool tried_ = false;
  void* handle_ = nullptr;
  DialogRunFn run_ = nullptr;
  DialogMessageBoxFn messageBox_ = nullptr;
  DialogShutdownFn shutdown_ = nullptr;
};

}  // namespace talven
