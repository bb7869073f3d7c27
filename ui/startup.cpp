#include "ui/startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QStyleFactory>
#include <QWindow>

#include "archive/archive.h"
#include "archive/user_archive.h"
#include "engine/text1252.h"
#include "ui/archivebox.h"
#include "ui/field.h"
#include "ui/frmzet.h"
#include "ui/icon.h"
#include "ui/platform/help.h"
#include "ui/platform/instance.h"
#include "ui/platform/messagebox.h"
#include "ui/platform/process.h"
#include "ui/platform/qttexts.h"
#include "ui/platform/signals.h"

namespace zet::ui {

namespace {

// The arguments after the program's name, as typed: taken before QApplication removes its
// options.
QStringList Arguments(int argc, char** argv) {
  QStringList parts;
  for (int i = 1; i < argc; ++i) parts << QString::fromLocal8Bit(argv[i]);
  return parts;
}

// The frame is known only once the window manager has framed the window.
void WaitUntilExposed(QWidget* window) {
  QElapsedTimer timer;
  timer.start();
  while (window->windowHandle() && !window->windowHandle()->isExposed() && timer.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::string Join(std::initializer_list<std::string> lines) {
  std::string text;
  bool first = true;
  for (const std::string& line : lines) {
    if (!first) text += CR;
    text += line;
    first = false;
  }
  return text;
}

}  // namespace

QString ProgramFolder() {
  QString folder = QFile::decodeName(QByteArray::fromStdString(zet::ProgramFolder()));
  if (folder.isEmpty()) folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
  return folder;
}

MessageBoxData AboutBox(const std::string& archiveText) {
  MessageBoxData box{Join({"Calcolo del Codice Fiscale per le persone fisiche.", "",
                "Calcoli in sequenza con il tasto <INVIO>",
                "Ricerca selettiva del comune o stato estero con finestra di dialogo",
                "Gestione automatica delle lettere finali accentate.",
                "Per il funzionamento deve essere presente il file " + std::string(kArchiveName),
                "Versione " ZET_VERSION "/32 bit", "",
                "Per ottenere una breve guida in linea dalla finestra principale",
                "\xE8 attivo il TASTO <F1>", "", "ZET per Linux, scritto in C++ con Qt 6."}),
          "ZET - Informazioni sul programma", MsgIcon::Information};
  if (!archiveText.empty()) box.text += std::string(1, CR) + CR + archiveText;
  return box;
}

MessageBoxData InstanceBox() {
  return {"Il programma ZET \xE8 gi\xE0 in esecuzione sul vostro sistema.",
          "ZET - tentativo di chiamata multipla", MsgIcon::Exclamation};
}

void ShowInfo(QWidget* parent, const std::string& archiveText) {
  MessageBox::showLast(parent, AboutBox(archiveText));
}

QString ListArgument(const QStringList& arguments) {
  const qsizetype at = arguments.indexOf(QStringLiteral("--lista"));
  if (at < 0 || at + 1 >= arguments.size()) return {};
  return arguments[at + 1];
}

Startup FormLoad(const QString& argumentText, const QString& programFolder,
                 SingleInstance& instance, const QString& listPath) {
  Startup result;
  if (argumentText.contains(QStringLiteral("/?"))) {
    ShowInfo(nullptr);
    result.status = 0;
    return result;
  }
  if (!instance.acquire()) {
    // A list for the program that runs opens there; this start ends without a word.
    if (!listPath.isEmpty() && instance.handOver(QFileInfo(listPath).absoluteFilePath())) {
      result.status = 0;
      return result;
    }
    MessageBox::showLast(nullptr, InstanceBox());
    result.status = 1;
    return result;
  }
  QString folder = programFolder;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  RegisterHelpFile(folder + QStringLiteral("ZET.HLP"));

  OpenResult opened = OpenArchive(QFile::encodeName(folder).toStdString());
  if (!opened.archive) {
    MessageBox::showLast(nullptr, OpenFailureBox(opened.failure));
    result.status = 1;
    return result;
  }
  // The user's updated archive, when it is whole and no older than the installed one; a damaged
  // one is named, and the installed one used.
  const ArchiveChoice choice = ChooseArchive(opened.archive->ArchivePath);
  if (!choice.damagedPath.empty()) {
    MessageBox::showLast(
        nullptr, {Utf8ToCp1252("L'archivio dei comuni aggiornato\r" + choice.damagedPath +
                               "\r\xC3\xA8 danneggiato o illeggibile: si usa quello installato."),
                  "ZET - archivio " + std::string(kArchiveName) + " aggiornato",
                  MsgIcon::Exclamation});
    if (ProgramEnding()) return result;
  }
  opened.archive->ArchivePath = choice.path;
  auto window = std::make_unique<FrmZet>(*opened.archive);
  // Centred once from the inner size so that the window manager places it about right, and
  // again once the frame is known.
  window->CentreOnScreen();
  window->show();
  WaitUntilExposed(window.get());
  window->CentreOnScreen();
  window->activateWindow();
  window->raise();
  window->Ready();
  if (!listPath.isEmpty()) window->OpenList(listPath);
  instance.listen([target = QPointer<FrmZet>(window.get())](const QString& path) {
    if (target && !ProgramEnding()) target->OpenList(path);
  });
  result.window = std::move(window);
  return result;
}

int ZetMain(int argc, char** argv) {
  const QStringList arguments = Arguments(argc, argv);
  QApplication app(argc, argv);
  BeginProgram();
  EndOnSessionSignals();
  InstallItalianQtTexts();
  // Dates and numbers in Qt's own dialogs (the file dialogs' dates) as the texts: Italian.
  QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
  // The window is laid out to the pixel: one style everywhere.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
    QApplication::setStyle(fusion);
  QApplication::setWindowIcon(ZetIcon());
  InstallHelpKey(app);

  SingleInstance instance;
  Startup started = FormLoad(arguments.join(QLatin1Char(' ')), ProgramFolder(), instance,
                              ListArgument(arguments));
  // A signal during the start-up closed its box, or the window before the event loop runs.
  if (ProgramEnding()) return 0;
  if (!started.window) return started.status;
  return QApplication::exec();
}

}  // namespace zet::ui
