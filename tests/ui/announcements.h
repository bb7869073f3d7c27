// What the program hands to a screen reader to say at once: the name of each notification it
// shows, in order, while an instance lives. Seen from the widgets: the offscreen platform sends
// no accessibility events.
#pragma once
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

namespace zet::ui::testing {

class Announcements : public QObject {
 public:
  Announcements() { QApplication::instance()->installEventFilter(this); }
  ~Announcements() override { QApplication::instance()->removeEventFilter(this); }

  QStringList said;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(watched);
      if (iface && iface->role() == QAccessible::Notification)
        said << static_cast<QWidget*>(watched)->accessibleName();
    }
    return false;
  }
};

}  // namespace zet::ui::testing
