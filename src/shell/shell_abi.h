/* The boundary between talven and its dialog module (libtalven-dialog.so), in plain C.
 *
 * talven keeps the dialog's logic and everything it reads and writes; the module only
 * provides windows: the main dialog, the About box and the message boxes. They meet through
 * one struct, talven_shell_v1, that the program hands to the module's one entry point, and
 * through the plain function pointers and data reachable from it.
 *
 * Only C types cross: integers, UTF-8 bytes with their length, opaque handles and function
 * pointers. No C++ object, exception, allocator or container does, and nothing allocated on
 * one side is freed on the other. So the two sides need not share a C++ run-time: talven
 * links its own statically, while the module uses the shared one its window system needs.
 * A callback never lets an exception leave it.
 *
 * Texts are valid only during the call that passes them; a side that keeps one copies it.
 */
#ifndef TALVEN_SHELL_SHELL_ABI_H_
#define TALVEN_SHELL_SHELL_ABI_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The module's file name and the one symbol it exports, a talven_shell_entry_fn. */
#define TALVEN_SHELL_MODULE_FILE "libtalven-dialog.so"
#define TALVEN_SHELL_ENTRY_SYMBOL "talven_shell_entry"
#define TALVEN_SHELL_VERSION 1u

/* The languages of the windows, as the dialog templates have them. */
enum { TALVEN_SHELL_ENGLISH = 0, TALVEN_SHELL_JAPANESE = 1 };

/* A message box's icon: none (the dialog's own boxes) or an exclamation mark. */
enum { TALVEN_SHELL_ICON_NONE = 0, TALVEN_SHELL_ICON_EXCLAMATION = 1 };

/* The system command that opens the About box (the dialog's context menu sends it). */
#define TALVEN_SHELL_SYSCOMMAND_ABOUT 0x0010u

/* One open main dialog, the module's; the program only passes it back. */
typedef struct talven_window talven_window;

/* What the program may do with an open main dialog. Every operation but post is called on
 * the dialog's thread only; a work reaches the dialog through post. */
typedef struct talven_window_ops_v1 {
  /* Sets a control's text; a control the dialog does not have is ignored. */
  void (*set_item_text)(talven_window* window, int control, const char* utf8, size_t length);
  /* A modal box over the dialog with an OK button and the application's caption. */
  void (*message_box)(talven_window* window, const char* utf8, size_t length, int icon);
  void (*enable_item)(talven_window* window, int control, int enabled);
  void (*focus_item)(talven_window* window, int control);
  /* The About box, modal over the dialog. */
  void (*show_about)(talven_window* window);
  /* Runs work(context) on a thread of its own and returns at once; then, on the dialog's
   * thread, done(context, the result of work), after every call the work posted. One work
   * at a time. The dialog closes only when may_close allows. */
  void (*start_work)(talven_window* window, int (*work)(void* context),
                     void (*done)(void* context, int result), void* context);
  /* Callable from any thread: returns at once, and call(context) runs later on the dialog's
   * thread, the calls posted in the order they were posted. A call still to run when the
   * dialog closes is dropped. */
  void (*post)(talven_window* window, void (*call)(void* context), void* context);
} talven_window_ops_v1;

/* The dialog's commands, the program's; the module calls them on the dialog's thread. */
typedef struct talven_dialog_commands_v1 {
  void* host; /* passed back to each command */
  /* The dialog exists, with its controls; the program fills the texts. window stays valid
   * until run_dialog returns. */
  void (*init)(void* host, talven_window* window, const talven_window_ops_v1* ops);
  /* Execute and Enter. */
  void (*ok)(void* host);
  /* Control 1000: Make Table in make-table mode, Browse in check mode. */
  void (*make_table_or_browse)(void* host);
  /* Cancel, Esc and the close box: nonzero when the dialog may close; while a run goes on
   * zero, and the run is cancelled. */
  int (*may_close)(void* host);
  /* A system command; TALVEN_SHELL_SYSCOMMAND_ABOUT (and every one up to 31) opens the
   * About box. */
  void (*sys_command)(void* host, uint32_t command, intptr_t parameter);
} talven_dialog_commands_v1;

/* The one struct the entry point takes. The program zeroes it, sets version, size and the
 * fields marked "in"; the entry point checks version and size and fills the fields marked
 * "out". */
typedef struct talven_shell_v1 {
  uint32_t version; /* in: TALVEN_SHELL_VERSION */
  uint32_t size;    /* in: sizeof(talven_shell_v1) */
  /* in: the program's arguments, which the window system may read (and take its own from);
   * both stay valid while the module is loaded. */
  int* argc;
  char** argv;

  /* out: the build the module comes from; the program refuses a module of another build. */
  const char* build_id;
  /* out: shows the main dialog in a language modally and returns when it is closed. */
  void (*run_dialog)(int language, const talven_dialog_commands_v1* commands);
  /* out: the application's own box (exclamation mark, no owner). */
  void (*app_message_box)(const char* utf8, size_t length);
  /* out: takes the window system down; the module stays loaded, and is not called again. */
  void (*shutdown)(void);
} talven_shell_v1;

/* Returns 1 once it has filled the struct; 0 for a version or size it does not know. */
typedef int (*talven_shell_entry_fn)(talven_shell_v1* shell);

#ifdef __cplusplus
}
#endif

#endif /* TALVEN_SHELL_SHELL_ABI_H_ */
