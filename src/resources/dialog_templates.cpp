/*
 * Holds the layouts of both dialogs in both languages as constant tables and finds them by linear
 * search. A row of kTemplates ties a dialog id and a language to a control array and its length,
 * so a caller first picks a template and then passes it to FindControl. The lookups return
 * pointers or references into these static tables, which stay valid for the whole run and must not
 * be freed.
 */
#include "resources/dialog_templates.h"

#include <iterator>

namespace talven {
namespace {

constexpr ControlKind kButton = ControlKind::kPushButton;
constexpr ControlKind kDefault = ControlKind::kDefaultPushButton;
constexpr ControlKind kGroup = ControlKind::kGroupBox;
constexpr ControlKind kText = ControlKind::kStaticText;
constexpr ControlKind kIconKind = ControlKind::kIcon;

// id, kind, text, {x, y, width, height}, tab stop, group, no prefix, icon
constexpr ControlTemplate kMainEnglish[] = {
    {kIdExecute, kDefault, "Execute", {222, 7, 50, 14}, true, false, false, 0},
    {kIdCancel, kButton, "Cancel", {222, 23, 50, 14}, true, false, false, 0},
    // The make-table mode's text; check mode sets "Browse..." when the dialog opens.
    {kIdButton1000, kButton, "Make Table", {222, 40, 50, 14}, true, false, false, 0},
    {kNoControlId, kGroup, "", {7, 3, 207, 59}, false, false, false, 0},
    {kIdIntroText, kText, "Static", {13, 13, 195, 44}, false, false, false, 0},
    {kIdStatusLine, kText, "", {7, 68, 259, 34}, false, false, false, 0},
};

// The Japanese dialog is 52 units narrower (227 against 279), so the button column moves left by
// the same 52, from x 222 to 170, and keeps its right margin: 170 + 50 + 7 = 227.
constexpr ControlTemplate kMainJapanese[] = {
    {kIdExecute, kDefault, "実行", {170, 7, 50, 14}, true, false, false, 0},
    {kIdCancel, kButton, "キャンセル", {170, 23, 50, 14}, true, false, false, 0},
    {kIdButton1000, kButton, "ﾃｰﾌﾞﾙ作成", {170, 40, 50, 14}, true, false, false, 0},
    {kNoControlId, kGroup, "", {7, 3, 157, 59}, false, false, false, 0},
    {kIdIntroText, kText, "Static", {13, 13, 144, 44}, false, false, false, 0},
    {kIdStatusLine, kText, "", {9, 68, 211, 34}, false, false, false, 0},
};

// TALVEN_VERSION must expand to a string literal, as literal concatenation joins it to the text.
constexpr const char kAboutLine1[] = "TALVEN Version " TALVEN_VERSION;
constexpr const char kAboutLine2[] = "File integrity checker";
constexpr const char kAboutLine1Japanese[] = "TALVEN バージョン " TALVEN_VERSION;
constexpr const char kAboutLine2Japanese[] = "ファイル改ざんチェッカー";

constexpr ControlTemplate kAboutEnglish[] = {
    {kNoControlId, kIconKind, "", {11, 17, 20, 20}, false, false, false, kIconApplication},
    {kNoControlId, kText, kAboutLine1, {40, 10, 119, 8}, false, false, true, 0},
    {kNoControlId, kText, kAboutLine2, {40, 25, 119, 8}, false, false, false, 0},
    {kIdExecute, kDefault, "OK", {178, 7, 32, 14}, true, true, false, 0},
};

constexpr ControlTemplate kAboutJapanese[] = {
    {kNoControlId, kIconKind, "", {11, 11, 20, 20}, false, false, false, kIconApplication},
    {kNoControlId, kText, kAboutLine1Japanese, {40, 10, 119, 8}, false, false, true, 0},
    {kNoControlId, kText, kAboutLine2Japanese, {40, 25, 119, 8}, false, false, false, 0},
    {kIdExecute, kDefault, "OK", {178, 7, 32, 14}, true, true, false, 0},
};

// Values go by position, in DialogTemplate's field order. The two numbers before the control array
// are the Enter and Esc buttons: 1 and 2 in the main dialog, but 1 and 1 in the About box, whose
// single button answers both.
constexpr DialogTemplate kTemplates[] = {
    {kDialogMain, Language::kEnglish, "Check the CheckData Files", "MS Sans Serif", 8, 279, 109,
     true, false, false, true, 1, 2, kMainEnglish, std::size(kMainEnglish)},
    {kDialogMain, Language::kJapanese, "CheckDataの改ざんﾁｪｯｸ", "ＭＳ Ｐゴシック", 9, 227, 109,
     true, false, false, true, 1, 2, kMainJapanese, std::size(kMainJapanese)},
    {kDialogAbout, Language::kEnglish, "About TALVEN", "MS Sans Serif", 8, 217, 55, true,
     false, false, false, 1, 1, kAboutEnglish, std::size(kAboutEnglish)},
    {kDialogAbout, Language::kJapanese, "TALVEN のバージョン情報", "ＭＳ Ｐゴシック", 9, 217, 48,
     true, false, false, false, 1, 1, kAboutJapanese, std::size(kAboutJapanese)},
};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id, Language language) {
  for (const DialogTemplate& dialog : kTemplates) {
    if (dialog.id == id && dialog.language == language) return &dialog;
  }
  return nullptr;
}

// The id must have an English row, because the fallback's result is dereferenced as it is.
const DialogTemplate& DialogTemplateFor(int id, Language language) {
  const DialogTemplate* layout = FindDialogTemplate(id, language);
  if (layout == nullptr) layout = FindDialogTemplate(id, Language::kEnglish);
  return *layout;
}

const char* AboutMenuText(Language language) {
  return language == Language::kJapanese ? "バージョン情報(&A)..." : "About TALVEN...";
}

// The first match in tab order wins. Controls may share kNoControlId, so a search for -1 finds
// just the first of them, in the main dialog the group box.
const ControlTemplate* FindControl(const DialogTemplate& dialog, int id) {
  for (size_t i = 0; i < dialog.controlCount; ++i) {
    if (dialog.controls[i].id == id) return &dialog.controls[i];
  }
  return nullptr;
}

}  // namespace talven
