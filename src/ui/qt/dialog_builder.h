// Builds Qt widgets from the dialog templates of src/resources/dialog_templates.h.
#pragma once

#include <map>

#include <QFont>
#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "resources/dialog_templates.h"

class QDialog;
class QWidget;

namespace talven {

// The template's font, with fallbacks for a system that lacks the face it names.
QFont TemplateFont(const DialogTemplate& dialog);

// Converts dialog units into pixels with the base units of a font: the average width of
// its letters (x: a quarter of it per unit) and its height (y: an eighth per unit).
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  int X(int units) const { return (units * baseX_ + 2) / 4; }
  int Y(int units) const { return (units * baseY_ + 4) / 8; }
  QRect Rect(const DialogUnitsRect& r) const {
    return QRect(X(r.x), Y(r.y), X(r.width), Y(r.height));
  }
  QSize Size(int width, int height) const { return QSize(X(width), Y(height)); }

 private:
  int baseX_;
  int baseY_;
};

// Icon 128 in a language: its 32 x 32 and 16 x 16 images.
QIcon ApplicationIcon(Language language);

// Gives dialog the template's caption, font, fixed size and window frame, and creates its
// controls in tab order. Returns the controls that have an identifier, by identifier.
std::map<int, QWidget*> BuildDialog(QDialog& dialog, const DialogTemplate& layout,
                                    Language language);

}  // namespace talven
