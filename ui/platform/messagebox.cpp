/*
 * Routes every message box through show(). While a handler is set, show() passes the box data to
 * it and skips the dialog; otherwise it builds a modal QMessageBox with one OK button. Either way
 * it returns whether the program is still running. The handler lives in a function-local static,
 * so setHandler and clearHandler change what every later show() call does.
 */
#include "ui/platform/messagebox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "ui/platform/process.h"
#include "ui/textedge.h"

namespace zet::ui {

MessageBox::Handler& MessageBox::handler() {
  static Handler h;
  return h;
}

void MessageBox::setHandler(Handler h) { handler() = std::move(h); }
void MessageBox::clearHandler() { handler() = nullptr; }

void MessageBox::showLast(QWidget* parent, const MessageBoxData& box) {
  static_cast<void>(show(parent, box));
}

bool MessageBox::show(QWidget* parent, const MessageBoxData& box) {
  if (handler()) {
    handler()(box);
    // The handler is checked the same way as a real box, so a handler that ends the program also
    // makes show() return false.
    return !ProgramEnding();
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
  // A box sized to a short text would leave its title cut by the window manager.
  if (auto* grid = qobject_cast<QGridLayout*>(mb.layout())) {
    QFont titleFont = mb.font();
    titleFont.setBold(true);
    // For example, a 200-pixel title gives a spacer of 200*5/4+100 = 350 pixels. The spacer spans
    // every column in a new bottom row, which sets the box's minimum width.
    const int width = QFontMetrics(titleFont).horizontalAdvance(mb.windowTitle()) * 5 / 4 + 100;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  mb.exec();
  return !ProgramEnding();
}

}  // namespace zet::ui
