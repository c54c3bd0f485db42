// Where the dialogs' message boxes go: a real QMessageBox in the program, a recorder in
// the tests. Always called on the GUI thread.
#pragma once

#include <QString>

class QWidget;

namespace talven {

enum class MessageIcon { kNone, kExclamation };

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // Shows a modal box with an OK button over owner (none: an application box) and returns
  // when it is closed.
  virtual void Show(QWidget* owner, const QString& text, MessageIcon icon) = 0;
};

// Modal QMessageBox with the application's name as its caption.
class QtMessagePresenter : public MessagePresenter {
 public:
  void Show(QWidget* owner, const QString& text, MessageIcon icon) override;
};

}  // namespace talven
