/*
 * Sounds Qt's beep and counts each call for BeepCount.
 */
#include "ui/platform/beep.h"
#include <QApplication>
namespace zet::ui {
static int beeps = 0;
void Beep() {
  ++beeps;
  QApplication::beep();
}
int BeepCount() { return beeps; }
}  // namespace zet::ui
