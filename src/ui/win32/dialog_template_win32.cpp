#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "ui/win32/dialog_template_win32.h"

#include <cstring>
#include <string>

#include "text/wide_text.h"

namespace talven {
namespace {

// Appends WORDs to a byte buffer that starts DWORD-aligned.
class TemplateWriter {
 public:
  void Word(uint16_t value) { words_.push_back(value); }
  void Dword(uint32_t value) {
    Word(static_cast<uint16_t>(value & 0xFFFF));
    Word(static_cast<uint16_t>(value >> 16));
  }
  void Short(int value) { Word(static_cast<uint16_t>(static_cast<int16_t>(value))); }
  // A text, zero-terminated UTF-16.
  void Text(const char* utf8) {
    for (wchar_t c : Utf8ToWide(utf8 != nullptr ? utf8 : "")) Word(static_cast<uint16_t>(c));
    Word(0);
  }
  // A resource named by number: 0xFFFF then the number.
  void Ordinal(uint16_t value) {
    Word(0xFFFF);
    Word(value);
  }
  void AlignDword() {
    if (words_.size() % 2 != 0) Word(0);
  }
  void SetWord(size_t index, uint16_t value) { words_[index] = value; }
  size_t Size() const { return words_.size(); }

  std::vector<uint32_t> Take() {
    AlignDword();
    std::vector<uint32_t> out(words_.size() / 2);
    std::memcpy(out.data(), words_.data(), words_.size() * sizeof(uint16_t));
    return out;
  }

 private:
  std::vector<uint16_t> words_;
};

// The predefined window classes of dialog items, by their atoms.
constexpr uint16_t kButtonClass = 0x0080;
constexpr uint16_t kStaticClass = 0x0082;

}  // namespace

std::vector<uint32_t> BuildDialogTemplate(const DialogTemplate& dialog) {
  TemplateWriter w;
  DWORD style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  if (dialog.systemMenu) style |= WS_SYSMENU;
  if (dialog.minimizeBox) style |= WS_MINIMIZEBOX;
  if (dialog.maximizeBox) style |= WS_MAXIMIZEBOX;
  // The main dialog is visible from its creation, as its resource was; the About box too,
  // which DialogBox shows anyway.
  style |= WS_VISIBLE;
  DWORD exStyle = dialog.applicationWindow ? WS_EX_APPWINDOW : 0;
  w.Dword(style);
  w.Dword(exStyle);
  w.Word(static_cast<uint16_t>(dialog.controlCount));
  w.Short(0);  // x, y: DS_CENTER places it in the middle of the screen (or of its owner)
  w.Short(0);
  w.Short(dialog.width);
  w.Short(dialog.height);
  w.Word(0);  // no menu
  w.Word(0);  // the predefined dialog class
  w.Text(dialog.caption);
  w.Word(static_cast<uint16_t>(dialog.fontPoints));
  w.Text(dialog.fontFace);

  for (size_t i = 0; i < dialog.controlCount; ++i) {
    const ControlTemplate& control = dialog.controls[i];
    w.AlignDword();
    DWORD itemStyle = WS_CHILD | WS_VISIBLE;
    if (control.tabStop) itemStyle |= WS_TABSTOP;
    if (control.group) itemStyle |= WS_GROUP;
    uint16_t windowClass = kStaticClass;
    switch (control.kind) {
      case ControlKind::kPushButton:
        itemStyle |= BS_PUSHBUTTON;
        windowClass = kButtonClass;
        break;
      case ControlKind::kDefaultPushButton:
        itemStyle |= BS_DEFPUSHBUTTON;
        windowClass = kButtonClass;
        break;
      case ControlKind::kGroupBox:
        itemStyle |= BS_GROUPBOX;
        windowClass = kButtonClass;
        break;
      case ControlKind::kStaticText:
        itemStyle |= SS_LEFT;
        if (control.noPrefix) itemStyle |= SS_NOPREFIX;
        break;
      case ControlKind::kIcon:
        itemStyle |= SS_ICON;
        break;
    }
    w.Dword(itemStyle);
    w.Dword(0);
    w.Short(control.rect.x);
    w.Short(control.rect.y);
    w.Short(control.rect.width);
    w.Short(control.rect.height);
    // A control the program never addresses has the static identifier, 0xFFFF.
    w.Word(control.id == kNoControlId ? 0xFFFF : static_cast<uint16_t>(control.id));
    w.Ordinal(windowClass);
    if (control.kind == ControlKind::kIcon) {
      w.Ordinal(static_cast<uint16_t>(control.icon));
    } else {
      w.Text(control.text);
    }
    w.Word(0);  // no creation data
  }
  return w.Take();
}

}  // namespace talven
