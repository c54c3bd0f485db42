// What the dialog module exports to the program that loads it: the dialog and the
// application's message boxes, in a library loaded only when a window is to be shown.
#pragma once

namespace talven {

struct AppContext;

// The functions the module exports, by these names, with C linkage.
inline constexpr char kDialogModuleFile[] = "libtalven-dialog.so";
inline constexpr char kDialogBuildIdSymbol[] = "talven_dialog_build_id";
inline constexpr char kDialogRunSymbol[] = "talven_dialog_run";
inline constexpr char kDialogMessageBoxSymbol[] = "talven_dialog_message_box";
inline constexpr char kDialogShutdownSymbol[] = "talven_dialog_shutdown";

// The module's entry points. A module of another build (its build id differs) is refused:
// it would read the session with another layout.
using DialogBuildIdFn = const char* (*)();
using DialogRunFn = void (*)(AppContext* session, const char* settingsArgument, int* argc,
                             char** argv);
using DialogMessageBoxFn = void (*)(const char* utf8Text, int* argc, char** argv);
using DialogShutdownFn = void (*)();

}  // namespace talven
