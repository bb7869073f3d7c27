// A deadline for a test that waits in a modal window or an event loop. When it passes, every
// modal window and popup is hidden, which ends its loop (with none, the event loops are told to
// return), and the test fails saying what it waited for, instead of hanging until ctest's
// time-out.
#pragma once
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace zet::ui::testing {

class Deadline {
 public:
  explicit Deadline(const char* waitingFor, int milliseconds = 20000) : waitingFor_(waitingFor) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      expired_ = true;
      bool hid = false;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && (w->isModal() || w->windowType() == Qt::Popup)) {
          w->hide();
          hid = true;
        }
      }
      if (!hid) QCoreApplication::exit(1);
    });
    timer_.start(milliseconds);
  }
  ~Deadline() {
    if (expired_) {
      QTest::qFail(qPrintable(QStringLiteral("still waiting for %1 at the deadline")
                                  .arg(QLatin1String(waitingFor_))),
                   __FILE__, __LINE__);
    }
  }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

 private:
  const char* waitingFor_;
  QTimer timer_;
  bool expired_ = false;
};

}  // namespace zet::ui::testing
