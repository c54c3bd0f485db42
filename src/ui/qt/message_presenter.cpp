#include "ui/qt/message_presenter.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace talven {

void QtMessagePresenter::Show(QWidget* owner, const QString& text, MessageIcon icon) {
  // No caption of the box's own: the application's name, "talven", stands there.
  QMessageBox box(icon == MessageIcon::kExclamation ? QMessageBox::Warning
                                                    : QMessageBox::NoIcon,
                  QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace talven
