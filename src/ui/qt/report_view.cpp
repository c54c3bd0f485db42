#include "ui/qt/report_view.h"

#include <algorithm>

#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QStringList>
#include <QToolBar>

namespace talven {

ReportWindow::ReportWindow(const QString& fileName, const QString& text, QWidget* parent)
    : QMainWindow(parent), text_(new QPlainTextEdit(this)), fullText_(text) {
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
  // A wide name column (FilenameLength up to 255) makes lines wider than most screens:
  // the window stays within the screen's free area, frame included, and the text scrolls
  // sideways to the verdict columns at the lines' end.
  QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  if (screen != nullptr) {
    const QRect available = screen->availableGeometry();
    // The frame is not known before the window is shown; a title bar and borders of this
    // size are allowed for.
    constexpr int kFrameAllowance = 64;
    width = std::min(width, std::max(1, available.width() - kFrameAllowance));
    height = std::min(height, std::max(1, available.height() - kFrameAllowance));
  }
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  resize(width, height);

  // Two shortcuts of one key would cancel each other out, so each key is named once.
  for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &QWidget::close);
  }
}

void ReportWindow::OfferFailedOnly(const QString& failedText, const QString& label,
                                   bool checked) {
  failedText_ = failedText;
  QToolBar* bar = addToolBar(label);
  bar->setMovable(false);
  failedOnly_ = new QCheckBox(label, bar);
  bar->addWidget(failedOnly_);
  failedOnly_->setChecked(checked);
  if (checked) text_->setPlainText(failedText_);
  connect(failedOnly_, &QCheckBox::toggled, this,
          [this](bool on) { text_->setPlainText(on ? failedText_ : fullText_); });
}

}  // namespace talven
