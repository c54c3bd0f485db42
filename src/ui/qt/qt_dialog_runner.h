// The dialog run of the program: the main dialog, modal, on a QApplication that already
// exists.
#pragma once

#include <string>

#include "dialog/dialog_runner.h"

namespace talven {

class MessagePresenter;

class QtDialogRunner : public DialogRunner {
 public:
  explicit QtDialogRunner(MessagePresenter& presenter) : presenter_(presenter) {}
  void RunDialog(AppContext& session, const std::string& settingsArgument) override;

 private:
  MessagePresenter& presenter_;
};

}  // namespace talven
