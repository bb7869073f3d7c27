#include "ui/platform/process.h"

#include <QApplication>
#include <QWidget>

namespace zet::ui {

namespace {
bool ending = false;
}

bool ProgramEnding() { return ending; }

void BeginProgram() { ending = false; }

void EndProgram(int status) {
  if (ending) return;
  ending = true;
  // Hiding also ends the modal loop of any dialog or box that is open.
  for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
  QCoreApplication::exit(status);
}

}  // namespace zet::ui
