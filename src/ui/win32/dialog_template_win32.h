// The dialog templates of resources/dialog_templates.h as in-memory DLGTEMPLATEs, the form
// DialogBoxIndirectParamW takes: one source of truth for the Qt and the Win32 dialogs.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/dialog_templates.h"

namespace talven {

// The template's bytes, DWORD-aligned as the system requires: a DLGTEMPLATE with
// DS_SETFONT (the template's face and points), its caption, then one DLGITEMTEMPLATE per
// control in tab order, texts in UTF-16. Styles:
//  - the dialog: pop-up, caption, modal frame, centred, system menu where the template has one, no
//    minimise or maximise box; visible and shown in the taskbar where the template says so;
//  - push buttons (the default one BS_DEFPUSHBUTTON), the group box, left-aligned static
//    texts (SS_NOPREFIX where asked) and icons (SS_ICON naming the icon resource);
//  - WS_TABSTOP and WS_GROUP as the template gives them; no identifier is 0xFFFF.
std::vector<uint32_t> BuildDialogTemplate(const DialogTemplate& dialog);

}  // namespace talven
