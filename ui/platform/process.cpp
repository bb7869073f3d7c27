#include "ui/platform/process.h"
#include <QApplication>
namespace zet::ui {
static bool ending = false;
bool ProgramEnding() { return ending; }
void EndProgram(int status) {
  ending = true;
  QApplication::exit(status);
}
}  // namespace zet::ui
