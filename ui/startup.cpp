// Placeholder until the start-up lands.
#include "ui/startup.h"
#include <QApplication>
namespace zet::ui {
int ZetMain(int argc, char** argv) {
  QApplication app(argc, argv);
  return 0;
}
QString ProgramFolder() { return QCoreApplication::applicationDirPath() + "/"; }
MessageBoxData AboutBox() { return {}; }
void ShowInfo(QWidget*) {}
}  // namespace zet::ui
