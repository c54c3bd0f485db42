// The Qt report viewer's window. What it shows and when: viewer/report_display.h.
#pragma once

#include <string>
#include <vector>

#include <QMainWindow>

#include "viewer/report_display.h"

class QCheckBox;
class QPlainTextEdit;

namespace talven {

// A window that shows a report in a fixed-width font, read-only. It opens within the screen
// it is on, scrolls sideways to the report's right-hand columns, and closes on Esc and
// Ctrl+W as well as on its close box.
class ReportWindow : public QMainWindow {
  Q_OBJECT

 public:
  ReportWindow(const QString& fileName, const QString& text, QWidget* parent = nullptr);
  QPlainTextEdit* Text() const { return text_; }
  // Adds a check box, labelled label, above the text that switches it between the whole
  // report and failedText (its failed lines only); checked: failedText shows first.
  void OfferFailedOnly(const QString& failedText, const QString& label, bool checked);
  QCheckBox* FailedOnly() const { return failedOnly_; }

 private:
  QPlainTextEdit* text_;
  QCheckBox* failedOnly_ = nullptr;
  QString fullText_;
  QString failedText_;
};

}  // namespace talven
