#include "ui/platform/messagebox.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/textedge.h"

namespace zet::ui {

MessageBox::Handler& MessageBox::handler() {
  static Handler h;
  return h;
}

void MessageBox::setHandler(Handler h) { handler() = std::move(h); }
void MessageBox::clearHandler() { handler() = nullptr; }

void MessageBox::show(QWidget* parent, const MessageBoxData& box) {
  if (handler()) {
    handler()(box);
    return;
  }
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (box.icon) {
    case MsgIcon::Stop: icon = QMessageBox::Critical; break;
    case MsgIcon::Question: icon = QMessageBox::Question; break;
    case MsgIcon::Exclamation: icon = QMessageBox::Warning; break;
    case MsgIcon::Information: icon = QMessageBox::Information; break;
    case MsgIcon::None: break;
  }
  // A lone CR breaks no line in a QLabel.
  QString text = FromCp1252(box.text);
  text.replace(QChar('\r'), QChar('\n'));
  QMessageBox mb(icon, FromCp1252(box.title), text, QMessageBox::Ok, parent);
  mb.setTextFormat(Qt::PlainText);
  mb.exec();
}

}  // namespace zet::ui
