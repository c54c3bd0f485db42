/*
 * Turns a dialog template into live Qt widgets. BuildDialog picks the font first, derives pixel
 * base units from that same font, then sizes the dialog and places each control with those units,
 * so layout and text scale together. The widgets are children of the dialog, which owns them; the
 * returned map only points at them and must not be used after the dialog is gone.
 */
#include "ui/qt/dialog_builder.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>

namespace talven {
namespace {

// The letters whose average width is the horizontal base unit.
constexpr char kBaseUnitLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kIconPixels = 32;

}  // namespace

QFont TemplateFont(const DialogTemplate& dialog) {
  QFont font;
  // Order is preference: the template's own face, then the Japanese faces where needed, then
  // general ones. Qt takes a later family when an earlier one is not installed.
  QStringList families{QString::fromUtf8(dialog.fontFace)};
  if (dialog.language == Language::kJapanese) {
    families << QStringLiteral("Noto Sans CJK JP") << QStringLiteral("IPAPGothic");
  }
  families << QStringLiteral("DejaVu Sans") << QStringLiteral("Sans Serif");
  font.setFamilies(families);
  font.setPointSize(dialog.fontPoints);
  return font;
}

DialogUnits::DialogUnits(const QFont& font) {
  QFontMetrics metrics(font);
  // sizeof counts the terminating zero, so one is taken off to leave 52.
  int letters = static_cast<int>(sizeof kBaseUnitLetters) - 1;
  int width = metrics.horizontalAdvance(QString::fromLatin1(kBaseUnitLetters));
  // Rounded average width over the 52 letters.
  baseX_ = (width / (letters / 2) + 1) / 2;
  // A base unit of at least 1 keeps controls from collapsing to nothing when the font reports no
  // width. As an example of the rounding above, a width of 390 gives 390 / 26 = 15, then (15 + 1)
  // / 2 = 8, for an average of 7.5.
  if (baseX_ < 1) baseX_ = 1;
  baseY_ = metrics.height();
  if (baseY_ < 1) baseY_ = 1;
}

QIcon ApplicationIcon(Language language) {
  QString code = language == Language::kJapanese ? QStringLiteral("ja") : QStringLiteral("en");
  QIcon icon;
  for (int size : {32, 16}) {
    icon.addFile(QStringLiteral(":/icons/icon128_%1_%2.png").arg(code).arg(size),
                 QSize(size, size));
  }
  return icon;
}

std::map<int, QWidget*> BuildDialog(QDialog& dialog, const DialogTemplate& layout,
                                    Language language) {
  QFont font = TemplateFont(layout);
  dialog.setFont(font);
  DialogUnits units(font);
  dialog.setWindowTitle(QString::fromUtf8(layout.caption));
  // CustomizeWindowHint turns off the default frame buttons, so just the ones the template asks
  // for are added below.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (layout.systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (layout.minimizeBox) flags |= Qt::WindowMinimizeButtonHint;
  if (layout.maximizeBox) flags |= Qt::WindowMaximizeButtonHint;
  dialog.setWindowFlags(flags);
  dialog.setFixedSize(units.Size(layout.width, layout.height));

  std::map<int, QWidget*> controls;
  QWidget* previousTabStop = nullptr;
  for (size_t i = 0; i < layout.controlCount; ++i) {
    const ControlTemplate& control = layout.controls[i];
    QString text = QString::fromUtf8(control.text);
    QRect rect = units.Rect(control.rect);
    QWidget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::kPushButton:
      case ControlKind::kDefaultPushButton: {
        auto* button = new QPushButton(text, &dialog);
        button->setAutoDefault(true);
        // The default button is chosen by identifier, not by its kind: a kDefaultPushButton whose
        // identifier differs from defaultButton is not made the default.
        button->setDefault(control.id == layout.defaultButton);
        widget = button;
        break;
      }
      case ControlKind::kGroupBox:
        widget = new QGroupBox(text, &dialog);
        break;
      case ControlKind::kStaticText: {
        auto* label = new QLabel(text, &dialog);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        widget = label;
        break;
      }
      case ControlKind::kIcon: {
        auto* label = new QLabel(&dialog);
        label->setPixmap(ApplicationIcon(language).pixmap(kIconPixels, kIconPixels));
        // An icon control takes the icon's own size, as the window system draws it.
        rect.setSize(QSize(kIconPixels, kIconPixels));
        widget = label;
        break;
      }
    }
    // Applied after the switch because the icon case replaces the size in rect.
    widget->setGeometry(rect);
    widget->setFocusPolicy(control.tabStop ? Qt::StrongFocus : Qt::NoFocus);
    if (control.tabStop) {
      // Links each tab stop to the one before it: stops A, B and C give A to B, then B to C.
      // Controls that are not stops leave previousTabStop alone.
      if (previousTabStop != nullptr) QWidget::setTabOrder(previousTabStop, widget);
      previousTabStop = widget;
    }
    // Controls without an identifier still appear in the dialog but not in the map. If two share
    // an identifier, the later one is returned.
    if (control.id != kNoControlId) {
      widget->setObjectName(QStringLiteral("control%1").arg(control.id));
      controls[control.id] = widget;
    }
  }
  return controls;
}

}  // namespace talven
