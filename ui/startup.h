// Start-up (the main window's load) and the About box.
#pragma once
#include <QString>
#include <memory>
#include <string>

#include "engine/message.h"

class QWidget;

namespace zet::ui {

class FrmZet;
class SingleInstance;

// Runs the whole program; returns the exit status: 1 after a start-up failure box, else 0.
int ZetMain(int argc, char** argv);

// The program folder: the folder of the real executable (symlinks resolved), ending in "/".
QString ProgramFolder();

// The load of the main window, apart from the application object so that tests can run it
// with their own argument text, folder and lock. Either the window, shown, centred and ready,
// or the exit status after the box that ended the start-up (0 after "/?"). With `listPath`, the
// list window opens on that file over the main window; when another instance runs, it opens
// there instead (status 0, no box), and only when it cannot, the box says the program runs. The
// window takes the lists of later starts while `instance` lives.
struct Startup {
  std::unique_ptr<FrmZet> window;
  int status = 0;
};
Startup FormLoad(const QString& argumentText, const QString& programFolder,
                 SingleInstance& instance, const QString& listPath = QString());

// The file after "--lista" among the arguments; empty when there is none.
QString ListArgument(const QStringList& arguments);

// archiveText: which archive is in use (ArchiveInUseText), after the program's lines.
MessageBoxData AboutBox(const std::string& archiveText = {});
MessageBoxData InstanceBox();
void ShowInfo(QWidget* parent, const std::string& archiveText = {});

}  // namespace zet::ui
