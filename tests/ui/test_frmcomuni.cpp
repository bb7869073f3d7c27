// "Aggiorna i comuni" over the main window: ANPR's file read, its changes shown before anything is
// written, the window on the new archive at once, and back to the installed one.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <memory>

#include "../archive/anpr_editions.h"
#include "../archive/fixture.h"
#include "archive/anpr.h"
#include "archive/archive.h"
#include "archive/user_archive.h"
#include "controls.h"
#include "engine/text1252.h"
#include "ui/textedge.h"
#include "ui/field.h"
#include "ui/frmcomuni.h"
#include "ui/frmzet.h"
#include "ui/platform/messagebox.h"

using namespace zet;
using namespace zet::ui;
using namespace zet::ui::testing;

// Each test gets a new FrmZet on the archive in program_. data_ is made the user's data folder
// through XDG_DATA_HOME, so an update writes zet/COMUNI.ZET under it and a restore removes it.
// files_ only holds the ANPR files given to the dialog.
class TestFrmComuni : public QObject {
  Q_OBJECT

  QTemporaryDir program_, data_, files_;
  // Rebuilt by init and reset by cleanup. The user archive on disk is not, so a test may start
  // with the one an earlier test left.
  std::unique_ptr<FrmZet> w_;
  // Every message box the program raises is appended here by the handler set in initTestCase
  // instead of being shown; init empties it so LastBox sees only this test's boxes.
  QList<MessageBoxData> boxes_;

  // The installed archive, written once in initTestCase; ArchivePath is compared with this or with
  // UserArchive to tell which one the window uses.
  std::string Installed() const { return program_.filePath("COMUNI.ZET").toStdString(); }
  std::string UserArchive() const { return data_.filePath("zet/COMUNI.ZET").toStdString(); }
  // Writes the bytes to files_ and returns the full path; the same name a second time overwrites
  // the earlier file.
  QString File(const QString& name, const std::string& bytes) {
    zet::testing::WriteFile(files_.filePath(name).toStdString(), bytes);
    return files_.filePath(name);
  }
  QString ArchivePath() const { return w_->property("ArchivePath").toString(); }
  // Empty when no box was raised. The text is turned from cp1252, and each carriage return becomes
  // a newline, so checks such as Info's "\naggiornato al" match across lines.
  QString LastBox() const {
    return boxes_.isEmpty() ? QString() : FromCp1252(boxes_.last().text).replace(QChar('\r'), QChar('\n'));
  }

  // Returns nullptr on any failure, which callers catch with QVERIFY, so a stuck dialog fails the
  // test instead of hanging it.
  FrmComuni* OpenWithF4() {
    // One closed before is gone first.
    if (!QTest::qWaitFor([this] { return w_->findChildren<FrmComuni*>().isEmpty(); })) {
      qWarning("an earlier dialog is still there");
      return nullptr;
    }
    // The offscreen platform gives the activation back to no one when a dialog closes.
    w_->activateWindow();
    if (!QTest::qWaitForWindowActive(w_.get())) return nullptr;
    // F4 goes to the surname field, which the main window must hold as the active window to
    // receive it.
    QTest::keyClick(w_->findChild<ZetField*>(QStringLiteral("TxtCgn")), Qt::Key_F4);
    auto* dialog = w_->findChild<FrmComuni*>();
    // Waiting for activation makes the later focus and accessibility checks look at the dialog,
    // not at the main window.
    if (!dialog || !QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }))
      return nullptr;
    return dialog;
  }

  // The code the window computes for a man born on 1 February 2024 in `comune`.
  QString CodeBornIn(const QString& comune) {
    // The province is left empty, so only the comune's name picks the place; with the installed
    // archive POPOLI TERME is not found and the result stays empty.
    const std::pair<const char*, QString> texts[] = {{"TxtCgn", "ROSSI"}, {"TxtNom", "MARIO"},
                                                     {"TxtNas", "01/02/24"}, {"TxtSex", "M"},
                                                     {"TxtComu", comune}, {"TxtProv", ""}};
    for (const auto& [name, text] : texts) w_->findChild<ZetField*>(name)->setFieldText(text);
    Find<QLineEdit>(w_.get(), "TxtZet")->clear();  // a place not found leaves the last code
    // As a click or Alt+C does: the focus on the button first, or leaving the edited comune field
    // would empty the result the calculation shows.
    auto* calculate = Find<QPushButton>(w_.get(), "ComCalc");
    calculate->setFocus(Qt::MouseFocusReason);
    calculate->click();
    return Find<QLineEdit>(w_.get(), "TxtZet")->text();
  }

 private slots:
  // The environment and the installed archive are set up before any window exists, and the box
  // handler is set once for every test.
  void initTestCase() {
    QVERIFY(program_.isValid() && data_.isValid() && files_.isValid());
    ::setenv("XDG_DATA_HOME", data_.path().toLocal8Bit().constData(), 1);
    zet::testing::WriteFile(Installed(), zet::testing::ArchiveFromPlaces(
                                             zet::testing::PlacesBeforeLaterChanges()));
    MessageBox::setHandler([this](const MessageBoxData& b) { boxes_.append(b); });
  }

  void init() {
    boxes_.clear();
    const OpenResult opened = OpenArchive(program_.path().toStdString());
    QVERIFY(opened.archive);
    w_ = std::make_unique<FrmZet>(*opened.archive);
    w_->show();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
  }

  void cleanup() { w_.reset(); }

  // The whole path: not found, F4, the file read, its report, Aggiorna, found at once, Info, then
  // back to the installed archive.
  void aNewerEditionIsShownThenUsedAtOnce() {
    QCOMPARE(CodeBornIn("POPOLI TERME"), QString());  // not in the archive of May 2023
    QVERIFY2(LastBox().contains("non \u00E8 stato trovato"), qPrintable(LastBox()));
    FrmComuni* d = OpenWithF4();
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("Zet - Aggiorna i comuni"));
    QCOMPARE(d->windowModality(), Qt::WindowModal);
    QVERIFY(Find<QLabel>(d, "LblArchivio")->text().contains(QString::fromStdString(Installed())));
    // Before a file is read nothing can be written, and with no user archive there is nothing to
    // go back to.
    QVERIFY(!Find<QPushButton>(d, "CmdAggiorna")->isEnabled());
    QVERIFY(!Find<QPushButton>(d, "CmdRipristina")->isEnabled());

    QVERIFY(d->Load(File("newer.csv", zet::testing::NewerEdition())));
    auto* report = Find<QPlainTextEdit>(d, "TxtCambiamenti");
    QVERIFY(report->toPlainText().contains(
        "Nuovi comuni: 1; rinominati: 1; cessati: 2; cambi di provincia: 0"));
    QVERIFY(report->toPlainText().contains("SOVIZZO (VI) M436, dal 22/01/2024"));
    QCOMPARE(QApplication::focusWidget(), report);  // read at once by a screen reader
    // What a screen reader is given: the report's name and its whole text, the buttons' names.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(report);
    QVERIFY(spoken && spoken->textInterface());
    QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Cambiamenti"));
    QVERIFY(spoken->textInterface()
                ->text(0, spoken->textInterface()->characterCount())
                .contains("SOVIZZO (VI) M436, dal 22/01/2024"));
    for (const auto& [name, said] : {std::pair{"CmdAggiorna", "Aggiorna"}, std::pair{"CmdAnnulla", "Annulla"},
                                     std::pair{"CmdRipristina", "Torna all'archivio installato"}}) {
      QCOMPARE(QAccessible::queryAccessibleInterface(Find<QPushButton>(d, name))->text(QAccessible::Name),
               QString::fromUtf8(said));
    }
    QCOMPARE(ArchivePath().toStdString(), Installed());  // nothing written yet

    Find<QPushButton>(d, "CmdAggiorna")->click();
    QVERIFY2(LastBox().contains("Archivio dei comuni aggiornato"), qPrintable(LastBox()));
    QCOMPARE(ArchivePath().toStdString(), UserArchive());
    const QString code = CodeBornIn("POPOLI TERME");
    QVERIFY2(code.contains("G878"), qPrintable(code + " / " + LastBox()));

    // Info names it, with its date and count.
    Find<QPushButton>(w_.get(), "ComInfo")->click();
    // The newline comes from LastBox's conversion of the carriage return in the box text.
    QVERIFY2(LastBox().contains(QString::fromStdString(UserArchive()) + "\naggiornato al 22/01/2024, "),
             qPrintable(LastBox()));

    // And back.
    d = OpenWithF4();
    QVERIFY(d);
    QVERIFY(Find<QPushButton>(d, "CmdRipristina")->isEnabled());
    Find<QPushButton>(d, "CmdRipristina")->click();
    QCOMPARE(ArchivePath().toStdString(), Installed());
    // Going back deletes the user archive file, not just the window's use of it.
    QVERIFY(!QFile::exists(QString::fromStdString(UserArchive())));
    QCOMPARE(CodeBornIn("POPOLI TERME"), QString());
  }

  void aRefusedFileChangesNothing() {
    FrmComuni* d = OpenWithF4();
    QVERIFY(d);
    std::string bad = zet::testing::NewerEdition();
    // The 12 characters replaced are the quoted date, 10 plus 2 quotes; November 31 does not
    // exist, so the whole file is refused.
    bad.replace(bad.find("\"1866-11-19\""), 12, "\"1866-11-31\"");
    QVERIFY(!d->Load(File("bad.csv", bad)));
    QVERIFY2(LastBox().contains("Riga 2: DATAISTITUZIONE \"1866-11-31\""), qPrintable(LastBox()));
    // A refused file leaves Aggiorna disabled.
    QVERIFY(!Find<QPushButton>(d, "CmdAggiorna")->isEnabled());

    // An older file needs a confirmation first.
    QVERIFY(d->Load(File("newer.csv", zet::testing::NewerEdition())));
    Find<QPushButton>(d, "CmdAggiorna")->click();
    QVERIFY2(LastBox().contains("Archivio dei comuni aggiornato"), qPrintable(LastBox()));
    d = OpenWithF4();
    QVERIFY(d);
    QVERIFY(d->Load(File("may.csv", zet::testing::MayEdition())));
    // Against an older archive Aggiorna stays disabled until ChkComunque is ticked.
    QVERIFY(!Find<QPushButton>(d, "CmdAggiorna")->isEnabled());
    auto* confirm = Find<QCheckBox>(d, "ChkComunque");
    QVERIFY(confirm->isVisible());
    confirm->click();
    QVERIFY(Find<QPushButton>(d, "CmdAggiorna")->isEnabled());
    // Annulla after the confirmation writes nothing: the window keeps the newer archive, and no
    // .part file is left beside it.
    Find<QPushButton>(d, "CmdAnnulla")->click();
    QCOMPARE(ArchivePath().toStdString(), UserArchive());
    QVERIFY(CodeBornIn("POPOLI TERME").contains("G878"));
    QVERIFY(!QFile::exists(QString::fromStdString(UserArchive()) + ".part"));
  }

  // zet-cf's "archivio aggiorna" and "ripristina" while the window is open, as another program.
  void anUpdateMadeElsewhereIsTakenAtTheNextCalculation() {
    // Starts from the installed archive whatever the earlier test left.
    QCOMPARE(RemoveUserArchive().kind, WriteOutcome::Kind::Done);
    QCOMPARE(CodeBornIn("POPOLI TERME"), QString());

    const LoadResult installed = LoadArchive(Installed());
    QVERIFY(installed.image);
    // The merge and the write are done as a separate program would do them, with the window left
    // open and not told.
    const MergedArchive merged = MergeAnpr(*installed.image, ReadAnpr(zet::testing::NewerEdition()));
    QCOMPARE(ReplaceUserArchive(merged.bytes, IdentityOf(UserArchive())).kind, WriteOutcome::Kind::Done);
    // The window's next calculation is what notices the new file and switches to it.
    const QString code = CodeBornIn("POPOLI TERME");
    QVERIFY2(code.contains("G878"), qPrintable(code + " / " + LastBox()));
    QCOMPARE(ArchivePath().toStdString(), UserArchive());

    // Removing it elsewhere sends the window back to the installed archive at the next
    // calculation.
    QCOMPARE(RemoveUserArchive().kind, WriteOutcome::Kind::Done);
    QCOMPARE(CodeBornIn("POPOLI TERME"), QString());
    QCOMPARE(ArchivePath().toStdString(), Installed());
  }
};

QTEST_MAIN(TestFrmComuni)
#include "test_frmcomuni.moc"
