// The dialog templates: the main dialog (102) and the About box (100), in English and
// Japanese. Plain data, so that any window system can build the dialogs from it; positions
// and sizes are in dialog units of the template's font (x in quarters of the font's
// average character width, y in eighths of its height). Texts are UTF-8.
#pragma once

#include <cstddef>

#include "resources/string_table.h"

namespace talven {

constexpr int kDialogAbout = 100;
constexpr int kDialogMain = 102;
constexpr int kIconApplication = 128;
// The identifiers of the controls that the program addresses.
enum ControlId : int {
  kIdExecute = 1,  // also the About box's OK
  kIdCancel = 2,
  kIdButton1000 = 1000,
  kIdIntroText = 1001,
  kIdStatusLine = 1002,
};
// The identifier of a control that the program never addresses.
constexpr int kNoControlId = -1;

enum class ControlKind {
  kPushButton,
  kDefaultPushButton,
  kGroupBox,
  kStaticText,  // left-aligned, wraps at word boundaries
  kIcon,        // shows the icon resource named by `icon`
};

struct DialogUnitsRect {
  int x;
  int y;
  int width;
  int height;
};

struct ControlTemplate {
  int id;  // kNoControlId where none
  ControlKind kind;
  const char* text;
  DialogUnitsRect rect;
  bool tabStop;
  bool group;     // starts a group
  bool noPrefix;  // '&' is shown as it is, not as a mnemonic
  int icon;       // the icon resource of a kIcon control, else 0
};

struct DialogTemplate {
  int id;
  Language language;
  const char* caption;
  const char* fontFace;
  int fontPoints;
  int width;
  int height;
  bool systemMenu;
  bool minimizeBox;
  bool maximizeBox;
  bool applicationWindow;  // shown in the taskbar
  int defaultButton;       // the control Enter triggers
  int cancelButton;        // the control Esc and the close box trigger
  const ControlTemplate* controls;  // in tab order
  size_t controlCount;
};

// The template of a dialog in a language; nullptr for an id that has none.
const DialogTemplate* FindDialogTemplate(int id, Language language);
// The template of one of the dialogs in a language, the English one where the language has
// none.
const DialogTemplate& DialogTemplateFor(int id, Language language);

// The text of the context-menu entry that opens the About box ('&' marks the mnemonic).
const char* AboutMenuText(Language language);

// A control of a template by its identifier; nullptr where the template has none.
const ControlTemplate* FindControl(const DialogTemplate& dialog, int id);

}  // namespace talven
