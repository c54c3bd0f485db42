/*
 * Loads a check-result file as UTF-8 text and shows text in a read-only window. Loading goes
 * through three steps, each of which can stop it: a bounded read of the raw bytes, decoding by
 * DecodeReport, and conversion from code page 932 when the result is not valid UTF-8. The window
 * does no loading itself: it takes text that is ready to show and uses the file name for its title
 * alone.
 */
#include "ui/report_view.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStringList>

#include "messages/text_encoding.h"
#include "verify/report.h"

namespace talven {
namespace {

bool ReadReportFile(const std::string& path, std::string* bytes, std::string* error) {
  int fd;
  do {
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer; the regular-file check
    // below then turns it away.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  struct stat st {};
  // Checks the descriptor rather than the path, so the file examined is the one that is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *error = "not a regular file";
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxReportFile) {
    ::close(fd);
    *error = "the file is too large to be a check result (" + std::to_string(st.st_size) +
             " bytes)";
    return false;
  }
  bytes->clear();
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // The error text is taken before close, which may change errno.
    if (n < 0) {
      *error = std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
    // The file can grow after fstat, so the limit is checked again as bytes arrive. Exactly
    // 67108864 bytes pass; one more is refused.
    if (bytes->size() > kMaxReportFile) {
      ::close(fd);
      *error = "the file is too large to be a check result";
      return false;
    }
  }
  ::close(fd);
  return true;
}

}  // namespace

// *display is written only on success and keeps its old value on failure.
bool LoadReportForDisplay(const std::string& path, std::string* display, std::string* error) {
  std::string bytes;
  if (!ReadReportFile(path, &bytes, error)) return false;
  std::string text;
  if (!DecodeReport(bytes, &text, error)) return false;
  *display = IsValidUtf8(text) ? text : Cp932ToUtf8(text);
  return true;
}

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
    // Measured in pixels and divided by the width of M, so full-width characters count for their
    // real width. The inner max prevents division by zero.
    columns = std::max(columns, static_cast<int>(metrics.horizontalAdvance(line)) /
                                    std::max(1, metrics.horizontalAdvance(QLatin1Char('M'))));
    ++lines;
  }
  // A longest line of 90 columns gives 94, and one of 200 is held to 160. Likewise 3 lines give
  // the minimum height of 10 lines, and 100 give 50.
  int width = metrics.horizontalAdvance(QLatin1Char('M')) * std::min(columns + 4, 160);
  int height = metrics.lineSpacing() * std::min(std::max(lines + 2, 10), 50);
  resize(width, height);
}

}  // namespace talven
