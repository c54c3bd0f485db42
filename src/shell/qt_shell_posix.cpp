// The Linux shell: the dialog and the application's message boxes live in a module of their
// own (libtalven-dialog.so, src/ui/qt), loaded only when a window is to be shown, so that
// the window-less runs never load a GUI library. The module is taken from beside the
// running program (the build tree, or a relocated install), else from the one place fixed
// when the program was built; never from a search path or the current directory.
#include <dlfcn.h>

#include <cstring>

#include "platform/display.h"
#include "settings/paths.h"
#include "shell/dialog_host.h"
#include "shell/shell.h"
#include "shell/shell_abi.h"

namespace talven {
namespace {

class QtShell : public Shell {
 public:
  QtShell(std::string programPath, std::string fixedPath, int& argc, char** argv)
      : programPath_(std::move(programPath)),
        fixedPath_(std::move(fixedPath)),
        argc_(argc),
        argv_(argv) {}
  // The window system is taken down while the program still runs; the library itself stays
  // loaded, as unloading a GUI library is not safe.
  ~QtShell() override {
    if (loaded_) module_.shutdown();
  }

  bool DisplayAvailable() override { return talven::DisplayAvailable(); }
  bool BoxesVisible() override { return VisibleDisplayAvailable(); }

  bool RunDialog(const DialogContext& context, const std::string& settingsArgument) override {
    if (!Load()) {
      context.route.platform.WriteStderr("talven: the dialog module " TALVEN_SHELL_MODULE_FILE
                                         " of this build is neither beside the program nor at " +
                                         fixedPath_ +
                                         "; use -MAKE or -VERIFY to run without a window.\n");
      return false;
    }
    DialogHost host(context);
    host.settingsPath = settingsArgument;
    module_.run_dialog(ShellLanguage(context.route.language), &host.Commands());
    return true;
  }

  void ShowMessageBox(const std::string& utf8Text) override {
    if (Load()) module_.app_message_box(utf8Text.data(), utf8Text.size());
  }

 private:
  // True once the module is loaded and of this build; loads it on first use.
  bool Load() {
    if (tried_) return loaded_;
    tried_ = true;
    const std::string beside = DirectoryPart(programPath_) + TALVEN_SHELL_MODULE_FILE;
    for (const std::string& path : {beside, fixedPath_}) {
      // Only absolute paths: a bare name would be looked up along the library search path.
      if (path.empty() || path[0] != '/') continue;
      void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) continue;
      auto entry =
          reinterpret_cast<talven_shell_entry_fn>(::dlsym(handle, TALVEN_SHELL_ENTRY_SYMBOL));
      talven_shell_v1 shell{};
      shell.version = TALVEN_SHELL_VERSION;
      shell.size = sizeof shell;
      shell.argc = &argc_;
      shell.argv = argv_;
      // A module of another build is refused, even one whose boundary would fit: the two
      // are installed, and replaced, together.
      if (entry == nullptr || entry(&shell) != 1 || shell.build_id == nullptr ||
          std::strcmp(shell.build_id, TALVEN_BUILD_ID) != 0 || shell.run_dialog == nullptr ||
          shell.app_message_box == nullptr || shell.shutdown == nullptr) {
        ::dlclose(handle);
        continue;
      }
      module_ = shell;
      loaded_ = true;
      return true;
    }
    return false;
  }

  std::string programPath_;
  std::string fixedPath_;
  int& argc_;
  char** argv_;
  bool tried_ = false;
  bool loaded_ = false;
  talven_shell_v1 module_{};
};

}  // namespace

std::unique_ptr<Shell> CreateNativeShell(const std::string& programPath, int& argc, char** argv) {
  return std::make_unique<QtShell>(programPath, TALVEN_DIALOG_MODULE_PATH, argc, argv);
}

}  // namespace talven
