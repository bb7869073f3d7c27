// The start-up: each way out with its box and exit status, the single-instance lock, the
// About text, a normal start and its end; and the real program on a virtual desktop.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLocalSocket>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "archive/archive.h"
#include "archive/writer.h"
#include "controls.h"
#include "deadline.h"
#include "engine/fiscal_code.h"
#include "ui/field.h"
#include "ui/frmzet.h"
#include "ui/platform/instance.h"
#include "ui/platform/messagebox.h"
#include "ui/platform/process.h"
#include "ui/startup.h"
#include "ui/textedge.h"

using namespace zet;
using namespace zet::ui;
using namespace zet::ui::testing;

namespace {

// What the message box handler records for each box: its text and title, turned from CP1252 to
// QString, and its icon.
struct Box {
  QString text, title;
  MsgIcon icon;
};

// Writes the bytes in binary mode with no line-end conversion; the temporary stream is flushed and
// closed at the end of the statement, and a failure to write is not reported.
void WriteFile(const QString& path, const std::string& bytes) {
  std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

// An archive built by WriteArchive holding only the ROMA record; the tests that need a valid start
// write it into their folder.
std::string ValidArchive() { return WriteArchive({{"H501", "00100", "RM", '#', "ROMA"}}); }

// Run as a child of the test: holds the lock until its input ends or it is killed.
int HoldLock(const char* path) {
  SingleInstance lock(QString::fromLocal8Bit(path));
  // Exit status 3 tells the parent that someone else already held the lock.
  if (!lock.acquire()) return 3;
  // The parent waits for this word; the flush is needed because stdout into a pipe is buffered and
  // would otherwise not reach the parent while the child waits.
  std::puts("locked");
  std::fflush(stdout);
  // Blocks until the parent closes the write channel, then returns, and the lock is released when
  // it goes out of scope.
  while (std::getchar() != EOF) {
  }
  return 0;
}

// Run as a child of the test: a later start that finds the lock taken and hands over a list.
int HandOver(const char* lockPath, const char* listPath) {
  SingleInstance instance(QString::fromLocal8Bit(lockPath));
  // Status 3 means the lock was free, so there was no running instance to hand the list to; 4
  // means the hand-over failed; 0 means it succeeded.
  if (instance.acquire()) return 3;
  return instance.handOver(QString::fromLocal8Bit(listPath)) ? 0 : 4;
}

}  // namespace

class TestStartup : public QObject {
  Q_OBJECT

  QTemporaryDir tmp_;
  QString lockPath_;
  QList<Box> boxes_;
  int folders_ = 0;

  // A fresh folder holding `archive` as COMUNI.ZET (none when null); its path without "/".
  QString folder(const std::string* archive) {
    // The counter makes each folder new within the run (prog1, prog2, and so on), so no test sees
    // another test's archive.
    const QString path = tmp_.filePath(QStringLiteral("prog%1").arg(++folders_));
    QDir().mkpath(path);
    if (archive) WriteFile(path + "/COMUNI.ZET", *archive);
    return path;
  }

  void expectOnlyBox(const QString& title, MsgIcon icon, const QString& text) {
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].title, title);
    QCOMPARE(boxes_[0].icon, icon);
    QCOMPARE(boxes_[0].text, text);
  }

  // Holds the lock from another process, as a running instance would.
  bool holdLockElsewhere(QProcess& holder) {
    // Starts this same test program with --hold-lock, which main sends to HoldLock, and waits up
    // to 10 seconds for its "locked" line.
    holder.start(QCoreApplication::applicationFilePath(), {"--hold-lock", lockPath_});
    return holder.waitForReadyRead(10000) && holder.readAll().startsWith("locked");
  }

 private slots:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    lockPath_ = tmp_.filePath("zet.lock");
  }
  void init() {
    boxes_.clear();
    BeginProgram();
    MessageBox::setHandler([this](const MessageBoxData& b) {
      boxes_.append({FromCp1252(b.text), FromCp1252(b.title), b.icon});
    });
  }
  void cleanup() { MessageBox::clearHandler(); }

  void aboutText() {
    const MessageBoxData about = AboutBox();
    QCOMPARE(about.icon, MsgIcon::Information);
    QCOMPARE(QByteArray::fromStdString(about.title),
             QByteArray("ZET - Informazioni sul programma"));
    // The text uses CR alone between lines, so splitting on CR gives the lines; 12 pieces means 11
    // line breaks.
    const QStringList lines = FromCp1252(about.text).split(QChar('\r'));
    QCOMPARE(lines.size(), 12);
    const QStringList expected = {
        "Calcolo del Codice Fiscale per le persone fisiche.",
        "",
        "Calcoli in sequenza con il tasto <INVIO>",
        "Ricerca selettiva del comune o stato estero con finestra di dialogo",
        "Gestione automatica delle lettere finali accentate.",
        "Per il funzionamento deve essere presente il file COMUNI.ZET",
        "Versione " ZET_VERSION "/32 bit",
        "",
        "Per ottenere una breve guida in linea dalla finestra principale",
        QString::fromUtf8("è attivo il TASTO <F1>"),
        ""};
    QCOMPARE(lines.mid(0, 11), expected);
    // The last piece is not blank, so the text does not end with a CR.
    QVERIFY(!lines[11].trimmed().isEmpty());  // the credit line; so no trailing CR either
    QVERIFY(!FromCp1252(about.text).contains('\n'));
  }

  // "/?" anywhere in the argument text answers before the instance test and the archive.
  void slashQuestion_data() {
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<bool>("about");
    QTest::newRow("alone") << "/?" << true;
    QTest::newRow("among others") << "-x /? y" << true;
    QTest::newRow("inside a word") << "ab/?cd" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("hyphen") << "-?" << false;
    QTest::newRow("slash and letter") << "/h" << false;
    QTest::newRow("question mark alone") << "?" << false;
    QTest::newRow("split by a blank") << "/ ?" << false;
  }
  void slashQuestion() {
    QFETCH(QString, arguments);
    QFETCH(bool, about);
    const std::string archive = ValidArchive();
    SingleInstance other(lockPath_);
    // With "/?": another instance running and no archive, neither of which may matter.
    if (about) QVERIFY(other.acquire());
    SingleInstance mine(lockPath_);
    Startup started = FormLoad(arguments, folder(about ? nullptr : &archive), mine);
    if (about) {
      QVERIFY(!started.window);
      QCOMPARE(started.status, 0);
      expectOnlyBox("ZET - Informazioni sul programma", MsgIcon::Information,
                    FromCp1252(AboutBox().text));
    } else {
      QVERIFY(started.window);
      QVERIFY(started.window->isVisible());
      QVERIFY(boxes_.isEmpty());
    }
  }

  void secondInstance() {
    QProcess holder;
    QVERIFY(holdLockElsewhere(holder));
    const std::string archive = ValidArchive();
    SingleInstance mine(lockPath_);
    Startup started = FormLoad("", folder(&archive), mine);
    QVERIFY(!started.window);
    // A second instance ends with status 1 and only the warning box.
    QCOMPARE(started.status, 1);
    expectOnlyBox("ZET - tentativo di chiamata multipla", MsgIcon::Exclamation,
                  QString::fromUtf8("Il programma ZET è già in esecuzione sul vostro sistema."));
    // Closing its input gives the holder EOF, so it returns and releases the lock before the next
    // test.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
  }

  void lockOfACrashedInstanceIsNoLock() {
    QProcess holder;
    QVERIFY(holdLockElsewhere(holder));
    // A lock kept for an hour is still a lock while its process runs.
    QFile lockFile(lockPath_);
    QVERIFY(lockFile.open(QIODevice::ReadWrite));
    // Makes the lock file an hour old; acquire still fails while the holder runs, so age alone
    // does not free a lock.
    QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    lockFile.close();
    QVERIFY(!SingleInstance(lockPath_).acquire());
    // Killed, the holder leaves its file behind; acquire still succeeds afterwards, so a file left
    // by a dead process does not count as a lock.
    holder.kill();  // no chance to remove its lock file
    QVERIFY(holder.waitForFinished(10000));
    QVERIFY(QFile::exists(lockPath_));
    SingleInstance next(lockPath_);
    QVERIFY(next.acquire());
  }

  // A later start with a list hands it to the program that runs, which opens it in a list window
  // of its own each time; the later start ends at once with status 0 and no box.
  void listHandedToTheRunningInstance() {
    const std::string archive = ValidArchive();
    SingleInstance mine(lockPath_);
    Startup started = FormLoad("", folder(&archive), mine);
    QVERIFY(started.window);
    // A blank and an accented letter in the name check that the path reaches the running program
    // intact.
    const QString list = tmp_.filePath(QStringLiteral("personale \u00e8 qui.csv"));
    WriteFile(list, "cognome;nome;data di nascita;sesso;comune\nRossi;Mario;01/01/1980;M;Roma\n");
    // Collects the ListPath of each visible list window owned by the main window, so windows
    // opened by other means do not count.
    const auto listWindows = [&started] {
      QStringList paths;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "FrmLista" && w->isVisible() && w->parent() == started.window.get())
          paths << w->property("ListPath").toString();
      return paths;
    };
    // Done twice: each hand-over must open a new list window rather than reuse the first.
    for (int time = 1; time <= 2; ++time) {
      QProcess later;
      later.start(QCoreApplication::applicationFilePath(), {"--hand-over", lockPath_, list});
      QVERIFY(later.waitForStarted());
      // The later start runs with a QCoreApplication; waits up to 15 seconds for it to end before
      // its status is read.
      QTRY_VERIFY_WITH_TIMEOUT(later.state() == QProcess::NotRunning, 15000);
      QCOMPARE(later.exitCode(), 0);
      QTRY_COMPARE(listWindows().size(), time);
    }
    QCOMPARE(listWindows(), QStringList({list, list}));
    QVERIFY(boxes_.isEmpty());
  }

  // What reaches the socket is a path to a regular file or nothing opens; a later start that
  // cannot hand its list over shows the box, as one without a list does.
  void handOverRefusesAllButARegularFile() {
    const std::string archive = ValidArchive();
    SingleInstance mine(lockPath_);
    Startup started = FormLoad("", folder(&archive), mine);
    QVERIFY(started.window);
    const QString fifo = tmp_.filePath(QStringLiteral("tubo.csv"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString file = tmp_.filePath(QStringLiteral("vera.csv"));
    WriteFile(file, "cognome;nome;data di nascita;sesso;comune\n");
    const struct {
      const char* what;
      QByteArray request;
    } cases[] = {
        {"a folder", QFile::encodeName(tmp_.path()).toPercentEncoding() + '\n'},
        {"a missing file", QFile::encodeName(tmp_.filePath("no.csv")).toPercentEncoding() + '\n'},
        {"a pipe", QFile::encodeName(fifo).toPercentEncoding() + '\n'},
        {"a device", "/dev/zero\n"},
        {"a relative path", "vera.csv\n"},
        {"a NUL inside", QFile::encodeName(file).toPercentEncoding() + "%00x\n"},
        {"no end of line", QFile::encodeName(file).toPercentEncoding()},
        {"a flood", QByteArray(64 * 1024, 'a') + '\n'},
    };
    for (const auto& c : cases) {
      // Each case uses a fresh connection, so a dropped connection does not affect the next case.
      QLocalSocket socket;
      socket.connectToServer(mine.socketPath());
      QVERIFY2(socket.waitForConnected(2000), c.what);
      socket.write(c.request);
      // Answered "0", or dropped without an answer.
      QTRY_VERIFY2_WITH_TIMEOUT(socket.canReadLine() ||
                                    socket.state() == QLocalSocket::UnconnectedState,
                                c.what, 10000);
      // When an answer does come, it must be "0".
      if (socket.canReadLine()) QCOMPARE(socket.readLine(), QByteArray("0\n"));
    }
    // Gives any list window a refused request might open time to appear before the check that none
    // did.
    QTest::qWait(50);
    for (QWidget* w : QApplication::topLevelWidgets())
      QVERIFY2(w->objectName() != "FrmLista" || !w->isVisible(), qPrintable(w->property("ListPath").toString()));

    SingleInstance later(lockPath_);
    // The temporary folder is handed over as the list; because a folder is refused, this start
    // ends with status 1 and the same box as a start without a list.
    Startup second = FormLoad("", folder(&archive), later, tmp_.path());
    QVERIFY(!second.window);
    QCOMPARE(second.status, 1);
    expectOnlyBox("ZET - tentativo di chiamata multipla", MsgIcon::Exclamation,
                  QString::fromUtf8("Il programma ZET è già in esecuzione sul vostro sistema."));
  }

  void archiveFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");  // %1: the folder with its "/", %2: the archive's path
    const QString notFound = "ZET - archivio COMUNI.ZET non trovato";
    const QString notRecognised = "ZET - archivio COMUNI.ZET non riconosciuto";
    // %1 becomes the folder with its "/"; the lines are joined with CR alone, like the About text.
    const QString missing =
        "Per operare correttamente questo programma richiede\r"
        "che il file di archivio COMUNI.ZET si trovi nella stessa\r"
        "cartella dove risiede il programma zet.\r"
        "(%1) Errore 53";
    const QString foreign = QString::fromUtf8(
        "%2\rQuesto file non è un file di archivio valido\r"
        "oppure è  un archivio corrotto.\rIl formato non è stato riconosciuto.");
    QTest::newRow("missing") << "missing" << notFound << missing;
    QTest::newRow("dangling link") << "dangling" << notFound << missing;
    QTest::newRow("unreadable")
        << "directory" << notFound
        << "%1\rDispositivo protetto in scrittura o accesso negato. Errore 75";
    QTest::newRow("foreign") << "foreign" << notRecognised << foreign;
    QTest::newRow("signature in lower case") << "lower" << notRecognised << foreign;
    QTest::newRow("signature without its last blank") << "short" << notRecognised << foreign;
    QTest::newRow("cut to half its length") << "half" << notRecognised << foreign;
    // A link that resolves to itself is neither missing nor refused, so the general message
    // applies, with the error number and the system's text for ELOOP.
    QTest::newRow("neither missing nor refused (a link to itself)")
        << "loop" << notFound
        << QString::fromUtf8("Si è verificato l'errore %1\r%2")
               .arg(ELOOP)
               .arg(QString::fromLocal8Bit(std::strerror(ELOOP)));
  }
  void archiveFailures() {
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    const QString dir = folder(nullptr);
    const QString path = dir + "/COMUNI.ZET";
    std::string bytes = ValidArchive();
    // A link to a file that does not exist counts as a missing archive.
    if (kind == "dangling") QVERIFY(QFile::link(dir + "/elsewhere", path));
    // A folder in the archive's place gives the access-denied message, Error 75.
    if (kind == "directory") QVERIFY(QDir().mkdir(path));
    if (kind == "foreign") WriteFile(path, "Ciao, non sono un archivio.\n");
    if (kind == "lower") {
      // Lowers the case of the first 24 bytes, which the row's name calls the signature; the rest
      // of the archive is left as it is.
      for (int i = 0; i < 24; ++i) bytes[i] = static_cast<char>(std::tolower(bytes[i]));
      WriteFile(path, bytes);
    }
    if (kind == "short") {
      bytes.erase(23, 1);  // "...98 " and the header moves up a byte
      WriteFile(path, bytes);
    }
    if (kind == "half") {
      const ComuneRecord roma{"H501", "00100", "RM", '#', "ROMA"};
      // Ten records, cut to half the file's size, so the header is there but the data runs short.
      const std::string ten = WriteArchive(std::vector<ComuneRecord>(10, roma));
      WriteFile(path, ten.substr(0, ten.size() / 2));
    }
    // A relative link named COMUNI.ZET pointing at COMUNI.ZET resolves to itself, so opening it
    // fails with ELOOP.
    if (kind == "loop") QVERIFY(QFile::link("COMUNI.ZET", path));
    SingleInstance mine(lockPath_);
    Startup started = FormLoad("", dir, mine);
    QVERIFY(!started.window);
    QCOMPARE(started.status, 1);
    // Fills the placeholders here because the folder is only known once the test runs.
    expectOnlyBox(title, MsgIcon::Stop, text.replace("%1", dir + "/").replace("%2", path));
  }

  void normalStartAndClose() {
    const std::string archive = ValidArchive();
    const QString dir = folder(&archive);
    SingleInstance mine(lockPath_);
    Startup started = FormLoad("", dir, mine);  // no "/" at the end: one is added
    QVERIFY(boxes_.isEmpty());
    QCOMPARE(started.status, 0);
    QVERIFY(started.window);
    FrmZet& w = *started.window;
    QCOMPARE(w.property("ArchivePath").toString(), dir + "/COMUNI.ZET");
    QVERIFY(w.isVisible());
    // A freshly started window is dirty, before anything has been typed.
    QVERIFY(Dirty(w));
    QCOMPARE(MainControls(&w).TxtSex->text(), QString("M"));
    QCOMPARE(MainControls(&w).FrmCap->title(), QString("CAP"));
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(MainControls(&w).TxtCgn));
    const QRect screen = w.screen()->geometry();
    const QRect outer = w.frameGeometry();
    // The frame, not the client area, is centred, with integer halves: on a screen 1920 wide, a
    // frame 1000 wide sits 460 from the left.
    QCOMPARE(outer.x() - screen.x(), (screen.width() - outer.width()) / 2);
    QCOMPARE(outer.y() - screen.y(), (screen.height() - outer.height()) / 2);

    // Closing the window ends the program with status 0, and no handler runs after it.
    QTimer::singleShot(0, &w, [&w] { w.close(); });
    // Guards the event loop below, so a window that never closes ends the test instead of hanging
    // it.
    const Deadline deadline("the program to end");
    QCOMPARE(QApplication::exec(), 0);
    // After the close, the program counts as ending; SetDirty and the edit below show that editing
    // a field no longer marks the window dirty.
    QVERIFY(ProgramEnding());
    QVERIFY(!w.isVisible());
    SetDirty(w, false);
    MainControls(&w).TxtNom->setFieldText("x");
    QVERIFY(!Dirty(w));
  }

  // The desktop's "Apri con" runs zet --lista %f; from the menu %f is nothing.
  void listArgument() {
    // --lista takes the next argument wherever it stands; --lista with nothing after it, or a file
    // name without --lista, gives no list.
    const struct {
      QStringList arguments;
      QString list;
    } cases[] = {
        {{}, {}},
        {{"--lista", "/home/a/personale con codici.xlsx"}, "/home/a/personale con codici.xlsx"},
        {{"--lista"}, {}},
        {{"/?", "--lista", "x.ods"}, "x.ods"},
        {{"lista.csv"}, {}},
    };
    for (const auto& c : cases)
      QCOMPARE(ListArgument(c.arguments), c.list);
  }

  void programFolder() {
    // The canonical path has symbolic links resolved, and the expected value ends with "/".
    const QString expected =
        QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath() + "/";
    QCOMPARE(zet::ui::ProgramFolder(), expected);
  }

  // The built program itself, on a desktop of its own: the exit status of each way out, the
  // program folder through a symbolic link, the real lock, a list handed to the program that
  // runs, and centring with the frame.
  void realProgram() {
    const QString zet = QStringLiteral(ZET_PROGRAM_DIR "/zet");
    // Skipped rather than failed when the program or its archive has not been built, or when the
    // desktop tools are not installed.
    if (!QFileInfo::exists(zet) || !QFileInfo::exists(ZET_PROGRAM_DIR "/COMUNI.ZET"))
      QSKIP("the program or its archive is not built");
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop"}) {
      if (QStandardPaths::findExecutable(tool).isEmpty()) QSKIP("no virtual desktop here");
    }
    // $1 is the source folder and $2 the program. The copy has no archive beside it and must exit
    // with 1; the link's folder has none either, so the main window appearing shows the program
    // looks for its archive beside the real file. Each echoed line is what the test looks for
    // afterwards.
    static const char script[] = R"sh(
set -u
source "$1/tests/e2e/lib.sh"
zet=$2
work=$E2E_SCRATCH/work
mkdir -p "$work/copy" "$work/link" "$work/run"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR=$work/run
e2e_start_desktop

expect_exit() {  # PID STATUS WHAT
  e2e_wait_exit "$1"
  [ "$E2E_STATUS" = "$2" ] || e2e_fail "$3: exit status $E2E_STATUS, expected $2"
  echo "$3: $E2E_STATUS"
}
answer_box() {  # TITLE: wait for the box, press OK with Enter
  e2e_wait_window "$1"
  e2e_wait_active "$E2E_WID"
  e2e_key Return
}

cp "$zet" "$work/copy/zet"
e2e_start_program -- "$work/copy/zet"
pid=$E2E_PID
answer_box '^ZET - archivio COMUNI\.ZET non trovato$'
[ -z "$(e2e_find_windows '^ZET - Codice Fiscale')" ] || e2e_fail "main window shown"
expect_exit "$pid" 1 "missing archive"

e2e_start_program -- "$work/copy/zet" "x/?"
pid=$E2E_PID
answer_box '^ZET - Informazioni sul programma$'
expect_exit "$pid" 0 "about"

ln -s "$zet" "$work/link/zet"
e2e_start_program -- "$work/link/zet"
first=$E2E_PID
e2e_wait_window '^ZET - Codice Fiscale per le persone fisiche$'
main=$E2E_WID
sleep 0.5
read -r w h x y < <(_e2e_framed_geometry "$main" | tr 'x+' '  ')
screen=($(xwininfo -root | awk -F: '/^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print w, h}'))
[ "$x" = $(((screen[0] - w) / 2)) ] && [ "$y" = $(((screen[1] - h) / 2)) ] ||
  e2e_fail "not centred: ${w}x${h}+${x}+${y} on ${screen[0]}x${screen[1]}"
echo "centred"

# "Apri con" while the program runs: the list opens in it, in a window of its own, and this
# start ends at once.
cp "$1/tests/ui/data/lista.xlsx" "$work/personale del 2026.xlsx"
e2e_start_program -- "$work/link/zet" --lista "$work/personale del 2026.xlsx"
expect_exit "$E2E_PID" 0 "list handed over"
e2e_wait_window '^Zet - Lista$'
e2e_wait_active "$E2E_WID"
echo "list opened in the first"
e2e_key Escape
e2e_wait_gone '^Zet - Lista$'

e2e_start_program -- "$work/link/zet"
second=$E2E_PID
answer_box '^ZET - tentativo di chiamata multipla$'
expect_exit "$second" 1 "second instance"

e2e_wait_active "$main"
e2e_key alt+F4
expect_exit "$first" 0 "closed"
)sh";
    QProcess bash;
    bash.setProcessChannelMode(QProcess::MergedChannels);
    // With bash -c, the word after the script becomes $0, so the source folder and the program
    // arrive as $1 and $2.
    bash.start("bash", {"-c", script, "bash", ZET_SOURCE_DIR, zet});
    QVERIFY(bash.waitForFinished(180000));
    const QString out = QString::fromLocal8Bit(bash.readAll());
    // On failure the merged output, with both streams, is shown, so the failing step can be seen.
    QVERIFY2(bash.exitStatus() == QProcess::NormalExit && bash.exitCode() == 0, qPrintable(out));
    for (const char* line :
         {"missing archive: 1", "about: 0", "centred", "list handed over: 0",
          "list opened in the first", "second instance: 1", "closed: 0"}) {
      QVERIFY2(out.contains(line), qPrintable(out));
    }
  }
};

int main(int argc, char** argv) {
  // The child modes are checked before any application object exists; holding the lock needs none,
  // while the hand-over gets a QCoreApplication without a GUI.
  if (argc == 3 && std::strcmp(argv[1], "--hold-lock") == 0) return HoldLock(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--hand-over") == 0) {
    QCoreApplication app(argc, argv);
    return HandOver(argv[2], argv[3]);
  }
  // Without a child-mode argument, the program runs the test class as usual.
  QApplication app(argc, argv);
  TestStartup test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
