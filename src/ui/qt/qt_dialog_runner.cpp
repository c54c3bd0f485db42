#include "ui/qt/qt_dialog_runner.h"

#include "ui/qt/talven_dialog.h"

namespace talven {

void QtDialogRunner::RunDialog(AppContext& session, const std::string& settingsArgument) {
  QtTalvenDialog dialog(session, presenter_);
  dialog.settingsPath = settingsArgument;
  dialog.DoModal();  // its result is not used: the exit code is the application's
}

}  // namespace talven
