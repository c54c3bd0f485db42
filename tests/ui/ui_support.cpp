/*
 * Records message boxes as data for tests, names the built programs, and polls a condition while
 * Qt events keep flowing.
 */
#include "ui_support.h"

#include <chrono>
#include <thread>

#include <QCoreApplication>

namespace talven::testing {

void RecordingPresenter::Show(QWidget* owner, const QString& text, MessageIcon icon) {
  boxes.push_back({owner, text.toStdString(), icon});
  // The box is stored first, so onShow already finds it last in boxes.
  if (onShow) onShow();
}

std::vector<std::string> RecordingPresenter::Texts() const {
  std::vector<std::string> texts;
  for (const Box& box : boxes) texts.push_back(box.text);
  return texts;
}

std::string TalvenProgram() { return BuiltProgram("talven"); }
std::string ViewProgram() { return BuiltProgram("talven-view"); }

bool WaitUntil(const std::function<bool()>& pred, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!pred()) {
    // Reached only after pred fails, so pred runs at least once, even with seconds at 0.
    if (std::chrono::steady_clock::now() > deadline) return false;
    // The sleeping loop blocks this thread, so its posted events and timers are delivered here.
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace talven::testing
