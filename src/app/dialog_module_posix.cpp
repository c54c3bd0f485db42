/*
 * Finds the dialog library on disk, checks it and forwards dialog and message box calls to it
 * through function pointers. Both calls go through Available, which searches once and remembers
 * the outcome, so a failed search is final for this object. The handle and the three pointers are
 * set together or stay null, so testing run_ alone answers for the whole module.
 */
#include <dlfcn.h>

#include <cstring>

#include "app/dialog_module.h"
#include "dialog/presentation.h"
#include "settings/paths.h"

namespace talven {

DialogModule::DialogModule(std::string programPath, std::string fixedPath, int& argc, char** argv)
    : programPath_(std::move(programPath)),
      fixedPath_(std::move(fixedPath)),
      argc_(argc),
      argv_(argv) {}

DialogModule::~DialogModule() {
  // The window system is taken down while the program still runs; the library itself stays
  // loaded, as unloading a GUI library is not safe.
  if (shutdown_ != nullptr) shutdown_();
}

bool DialogModule::Available() {
  if (tried_) return run_ != nullptr;
  tried_ = true;
  const std::string beside = DirectoryPart(programPath_) + kDialogModuleFile;
  for (const std::string& path : {beside, fixedPath_}) {
    // Only absolute paths: a bare name would be looked up along the library search path.
    if (path.empty() || path[0] != '/') continue;
    // RTLD_NOW makes a module with unresolved symbols fail here, while the next path can still be
    // tried, instead of at a later call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) continue;
    auto buildId = reinterpret_cast<DialogBuildIdFn>(::dlsym(handle, kDialogBuildIdSymbol));
    auto run = reinterpret_cast<DialogRunFn>(::dlsym(handle, kDialogRunSymbol));
    auto box = reinterpret_cast<DialogMessageBoxFn>(::dlsym(handle, kDialogMessageBoxSymbol));
    auto shutdown = reinterpret_cast<DialogShutdownFn>(::dlsym(handle, kDialogShutdownSymbol));
    // The null tests must come first, since the last operand calls buildId. A module of another
    // build is dropped before its other functions are called.
    if (buildId == nullptr || run == nullptr || box == nullptr || shutdown == nullptr ||
        std::strcmp(buildId(), TALVEN_BUILD_ID) != 0) {
      ::dlclose(handle);
      continue;
    }
    handle_ = handle;
    run_ = run;
    messageBox_ = box;
    shutdown_ = shutdown;
    return true;
  }
  return false;
}

void DialogModule::RunDialog(AppContext& session, const std::string& settingsArgument) {
  if (Available()) {
    run_(&session, settingsArgument.c_str(), &argc_, argv_);
    return;
  }
  session.platform.WriteStdout("talven: the dialog module " + std::string(kDialogModuleFile) +
                               " of this build is neither beside the program nor at " +
                               fixedPath_ + "; use -MAKE or -VERIFY to run without a window.\n");
}

void DialogModule::ShowMessageBox(const std::string& utf8Text) {
  // Without the module the text is dropped silently; RunDialog reports that case on standard
  // output.
  if (Available()) messageBox_(utf8Text.c_str(), &argc_, argv_);
}

}  // namespace talven
