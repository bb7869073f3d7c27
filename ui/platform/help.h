// F1 in any window opens the registered help file in our own viewer.
#pragma once
#include <QString>

class QApplication;
class QWidget;

namespace zet::ui {

void RegisterHelpFile(const QString& path);  // not tested for existence here
void InstallHelpKey(QApplication& app);      // F1 anywhere, also over a modal box or dialog
void ShowHelp();
QWidget* HelpWindow();  // the viewer, null before the first F1

}  // namespace zet::ui
