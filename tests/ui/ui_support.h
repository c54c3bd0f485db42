// What the dialog and viewer tests share: a message presenter that records, the dialog
// over a scratch directory with listed files, and the programs under test.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "test_support.h"
#include "ui/qt/message_presenter.h"

namespace talven::testing {

// Records every box instead of showing it; onShow runs inside the box, while it would be
// open.
class RecordingPresenter : public MessagePresenter {
 public:
  void Show(QWidget* owner, const QString& text, MessageIcon icon) override;

  struct Box {
    QWidget* owner;
    std::string text;
    MessageIcon icon;
  };
  std::vector<Box> boxes;
  std::function<void()> onShow;

  std::vector<std::string> Texts() const;
};

// Runs a program to its end (RunProcess of test_support.h), with these changes to the
// environment.
inline ProcessResult RunProcess(const std::vector<std::string>& argv, const EnvChanges& env) {
  RunOptions options;
  options.environment = env;
  options.timeoutSeconds = 30;
  return RunProcess(argv, options);
}

// The programs under test, from the build directory.
std::string TalvenProgram();
std::string ViewProgram();

// Runs pred until it holds; the bound only keeps a broken test from hanging.
bool WaitUntil(const std::function<bool()>& pred, int seconds = 30);

}  // namespace talven::testing
