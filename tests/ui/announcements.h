// What the program hands to a screen reader to say at once: the name of each notification it
// shows, in order, while an instance lives.
#pragma once
#include <QAccessible>
#include <QStringList>

namespace zet::ui::testing {

class Announcements {
 public:
  Announcements() : wasActive_(QAccessible::isActive()) {
    Current() = this;
    previous_ = QAccessible::installUpdateHandler(&Record);
    QAccessible::setActive(true);
  }
  ~Announcements() {
    QAccessible::installUpdateHandler(previous_);
    QAccessible::setActive(wasActive_);
    Current() = nullptr;
  }
  Announcements(const Announcements&) = delete;
  Announcements& operator=(const Announcements&) = delete;

  QStringList said;

 private:
  static Announcements*& Current() {
    static Announcements* current = nullptr;
    return current;
  }
  static void Record(QAccessibleEvent* event) {
    if (event->type() != QAccessible::ObjectShow || !Current()) return;
    QAccessibleInterface* iface = event->accessibleInterface();
    if (iface && iface->role() == QAccessible::Notification)
      Current()->said << iface->text(QAccessible::Name);
  }

  bool wasActive_;
  QAccessible::UpdateHandler previous_ = nullptr;
};

}  // namespace zet::ui::testing
