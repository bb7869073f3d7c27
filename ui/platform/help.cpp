// Placeholder until the help viewer lands.
#include "ui/platform/help.h"
namespace zet::ui {
void RegisterHelpFile(const QString&) {}
void InstallHelpKey(QApplication&) {}
void ShowHelp() {}
}  // namespace zet::ui
