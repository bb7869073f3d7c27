// Start-up (the main window's load) and the About box.
#pragma once
#include <QString>

#include "engine/message.h"

class QWidget;

namespace zet::ui {

// Runs the whole program; returns the exit status: 1 after a start-up failure box, else 0.
int ZetMain(int argc, char** argv);

// The program folder: the folder of the real executable (symlinks resolved), ending in "/".
QString ProgramFolder();

MessageBoxData AboutBox();
void ShowInfo(QWidget* parent);

}  // namespace zet::ui
