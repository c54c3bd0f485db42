// The report viewer: a check-result file read, decoded and made readable.
#pragma once

#include <string>

#include <QMainWindow>

class QPlainTextEdit;

namespace talven {

// The largest file taken for a check result; a table of 65535 files at the widest names
// gives a report of under 20 MB.
constexpr size_t kMaxReportFile = 64u * 1024u * 1024u;

// Reads and decodes a check-result file into text for a person (UTF-8): a report that is
// valid UTF-8 (an English one is ASCII) is shown as it is, any other is taken as code page
// 932. Returns false with a one-line reason in *error when the file cannot be read or is
// not a check result.
bool LoadReportForDisplay(const std::string& path, std::string* display, std::string* error);

// A window that shows a report in a fixed-width font, read-only.
class ReportWindow : public QMainWindow {
  Q_OBJECT

 public:
  ReportWindow(const QString& fileName, const QString& text, QWidget* parent = nullptr);
  QPlainTextEdit* Text() const { return text_; }

 private:
  QPlainTextEdit* text_;
};

}  // namespace talven
