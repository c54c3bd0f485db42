#include "ui/qt/report_view.h"

#include <algorithm>

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QStringList>

namespace talven {

ReportWindow::ReportWindow(const QString& fileName, const QString& text, QWidget* parent)
    : QMainWindow(parent), text_(new QPlainTextEdit(this)) {
  setWindowTitle(QFileInfo(fileName).fileName() + QStringLiteral(" - talven-view"));
  // A CJK monospace face keeps the report's columns: its half-width characters take one
  // column and its full-width ones two, as their bytes do in the file.
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setFamilies(QStringList{QStringLiteral("Noto Sans Mono CJK JP"),
                               QStringLiteral("DejaVu Sans Mono"), font.family()});
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  text_->setFont(font);
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setPlainText(text);
  setCentralWidget(text_);

  // Wide enough for the longest line and tall enough for the text, within reason.
  QFontMetrics metrics(font);
  int columns = 20;
  int lines = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    columns = std::max(columns, static_cast<int>(metrics.horizontalAdvance(line)) /
                                    std::max(1, metrics.horizontalAdvance(QLatin1Char('M'))));
    ++lines;
  }
  int width = metrics.horizontalAdvance(QLatin1Char('M')) * std::min(columns + 4, 160);
  int height = metrics.lineSpacing() * std::min(std::max(lines + 2, 10), 50);
  resize(width, height);
}

}  // namespace talven
