// "Verifica codice fiscale" over the main window: how it opens and closes, the report that follows
// the typed code, the comparison with the person in the window, copying, and that the window's
// data stay as they were.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <memory>

#include "announcements.h"
#include "archive/archive.h"
#include "archive/periods.h"
#include "archive/writer.h"
#include "controls.h"
#include "ui/field.h"
#include "ui/frmver.h"
#include "ui/frmzet.h"
#include "ui/platform/qttexts.h"

using namespace zet;
using namespace zet::ui;
using namespace zet::ui::testing;

namespace {

// Sends a press and a release straight to `target`, so it need not have focus. QChar(22) goes out
// as V, which check() pairs with Control to paste; carriage return goes out as Return; any other
// ASCII character as its upper-case code, so 'r' gives Qt::Key_R and '-' gives Qt::Key_Minus; the
// rest stay Key_unknown.
void Stroke(QWidget* target, QChar ch, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  int key = Qt::Key_unknown;
  if (ch == QChar(22))
    key = Qt::Key_V;
  else if (ch == u'\r')
    key = Qt::Key_Return;
  else if (ch.toUpper().unicode() < 0x80)
    key = ch.toUpper().unicode();
  // The character also travels as the event's text, so a field reading the text still receives
  // characters whose key stayed unknown.
  QKeyEvent press(QEvent::KeyPress, key, mods, QString(ch));
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, QString(ch));
  QApplication::sendEvent(target, &release);
}

// One stroke per character, so the field sees each as a separate edit, as typing would give.
void Type(QWidget* target, const QString& text) {
  for (QChar ch : text) Stroke(target, ch);
}

}  // namespace

// One temporary folder holds COMUNI.ZET for the whole run; each test function opens the archive
// afresh and builds a new main window, which cleanup() destroys together with any verification
// dialog found among its children.
class TestFrmVer : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  std::unique_ptr<FrmZet> w_;

  // Looks a field up by object name; a misspelt name gives null.
  ZetField* field(const char* name) { return w_->findChild<ZetField*>(QLatin1String(name)); }
  QLineEdit* result() { return w_->findChild<QLineEdit*>(QStringLiteral("TxtZet")); }

  // The six fields as a user leaves them after computing ROSSI MARIO's code.
  void typePerson(const QString& date = "01/01/80") {
    // Field texts go in through setFieldText and the code straight into the result box, so no
    // calculation runs and any comparison reads exactly these values; passing "31/04/80" gives a
    // person whose date is no real day.
    const std::pair<const char*, QString> texts[] = {{"TxtCgn", "ROSSI"}, {"TxtNom", "MARIO"},
                                                     {"TxtNas", date},    {"TxtSex", "M"},
                                                     {"TxtComu", "ROMA"}, {"TxtProv", "RM"}};
    for (const auto& [name, text] : texts) field(name)->setFieldText(text);
    result()->setText("RSS MRA 80A01 H501 U");
  }

  // Four records: A952 twice under two names, which the report lists together, and H501 ROMA, used
  // by most checks; with no period section, no check can tell whether a place existed at birth.
  static std::string Sample() {
    return WriteArchive({{"A952", "39100", "BZ", '#', "BOLZANO"},
                         {"A952", "39100", "BZ", '#', "BOZEN"},
                         {"H501", "00100", "RM", '#', "ROMA"},
                         {"H502", "10000", "TO", 'a', "ROMAGNANO"}});
  }
  // Truncates and rewrites the archive in place; an open dialog reads the file as it stands at
  // each check, so a rewrite counts from the next one.
  void writeArchive(const std::string& bytes) {
    std::ofstream(dir_.filePath("COMUNI.ZET").toStdString(), std::ios::binary | std::ios::trunc)
        << bytes;
  }

  // F2 goes to the main window's name field; the dialog counts as open only once it becomes the
  // active window, otherwise null is returned and the caller's QVERIFY fails.
  FrmVer* openWithF2() {
    QTest::keyClick(field("TxtNom"), Qt::Key_F2);
    auto* dialog = w_->findChild<FrmVer*>();
    if (!dialog || !QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }))
      return nullptr;
    return dialog;
  }

  // Types or pastes the code, then reads the report.
  static QString check(FrmVer* d, const QString& code) {
    // Selecting all first makes the paste replace the earlier code; the paste delivers the whole
    // code as one edit, and the report is read straight after it with no waiting.
    Find<ZetField>(d, "TxtCod")->selectAll();
    QApplication::clipboard()->setText(code);
    Stroke(Find<ZetField>(d, "TxtCod"), QChar(22), Qt::ControlModifier);
    return d->Report();
  }

 private slots:
  // Runs once before all tests; the Italian texts are why the standard menu entries read "&Copia"
  // and "Seleziona &tutto".
  void initTestCase() {
    QVERIFY(dir_.isValid());
    writeArchive(Sample());
    InstallItalianQtTexts();
  }

  // Opening per test picks up the file as the previous test left it, which is why the archive test
  // writes the sample back at its end.
  void init() {
    const OpenResult opened = OpenArchive(dir_.path().toStdString());
    // On failure the message is the archive path from the failure record.
    QVERIFY2(opened.archive.has_value(), opened.failure.ArchivePath.c_str());
    w_ = std::make_unique<FrmZet>(*opened.archive);
    w_->show();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    field("TxtCgn")->setFocus();
  }

  void cleanup() { w_.reset(); }

  // F2 opens one window-modal dialog with the code field focused and a prompt as its first report.
  void f2OpensTheDialogOverTheWindow() {
    FrmVer* d = openWithF2();
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QString("Verifica codice fiscale"));
    QVERIFY(d->isVisible());
    QCOMPARE(d->windowModality(), Qt::WindowModal);
    QCOMPARE(QApplication::focusWidget(), Find<ZetField>(d, "TxtCod"));
    QVERIFY(d->Report().startsWith("Scrivere o incollare un codice fiscale"));
    // One at a time: F2 inside the dialog opens no second one.
    QTest::keyClick(Find<ZetField>(d, "TxtCod"), Qt::Key_F2);
    QCOMPARE(w_->findChildren<FrmVer*>().size(), 1);
  }

  void resultBoxMenuOpensTheDialog() {
    // Emitting the signal directly opens the menu without a mouse event; the menu is then looked
    // up among the result box's children once it exists.
    emit result()->customContextMenuRequested(QPoint(2, 2));
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = result()->findChild<QMenu*>()) != nullptr);
    QStringList words;
    for (const QAction* action : menu->actions())
      if (!action->isSeparator()) words << action->text().section(QLatin1Char('\t'), 0, 0);
    QCOMPARE(words, (QStringList{"&Copia", "Seleziona &tutto", "&Verifica un codice...",
                               "Calcola una &lista...", "A&ggiorna i comuni..."}));
    // Triggered by its object name "verify-code" rather than its Italian text.
    menu->findChild<QAction*>("verify-code")->trigger();
    menu->close();
    QTRY_VERIFY(w_->findChild<FrmVer*>() != nullptr);
  }

  // Each row lists only some lines of the report; each must appear there, and the rest of the
  // report goes unchecked.
  void reportFollowsTheCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("valid, lower case, blanks")
        << "rss mra 80a01 h501 u"
        << QStringList{"Codice: RSSMRA80A01H501U", "Esito: valido",         "Sesso: maschile",
                       "Nascita: 01/01/80 (1980)", "Luogo: H501 ROMA (RM)", "Omocodia: no"};
    QTest::newRow("wrong check letter")
        << "rss mra 80a01 h501 x"
        << QStringList{"Esito: non valido",
                       "Errore: Carattere di controllo errato: \"X\" invece di \"U\"."};
    QTest::newRow("omocodic")
        << "RSSMRA80A01H50MM"
        << QStringList{"Esito: valido (omocodico)", "Luogo: H501 ROMA (RM)",
                       "Omocodia: s\u00EC, una lettera al posto della cifra alla posizione 15",
                       "Codice base: RSSMRA80A01H501U"};
    QTest::newRow("two names, two centuries")
        << "VRDNNA20A41A952E"
        << QStringList{"Sesso: femminile", "Nascita: 01/01/20 (2020 o 1920)",
                       "Luogo: A952 BOLZANO (BZ), BOZEN (BZ)"};
    // Only the text before the line break is taken as the code.
    QTest::newRow("a first line only")
        << "RSSMRA80A01H501U\nsecond line" << QStringList{"Codice: RSSMRA80A01H501U"};
  }
  void reportFollowsTheCode() {
    QFETCH(QString, code);
    QFETCH(QStringList, lines);
    FrmVer* d = openWithF2();
    QVERIFY(d);
    // Split into lines so an expected line must match a whole report line, not part of one.
    const QStringList report = check(d, code).split(QLatin1Char('\n'));
    for (const QString& line : lines)
      QVERIFY2(report.contains(line), qPrintable(report.join('\n')));
  }

  // The archive as it stands at each check: its periods tell whether the place existed on the
  // birth date; a cut copy is named as damage, as the calculation names it, not as a missing place.
  void reportFollowsTheArchiveAsItStands() {
    FrmVer* d = openWithF2();
    QVERIFY(d);
    // The sample archive has no period section, so the report says nothing of the place at the
    // birth date.
    QVERIFY(!check(d, "RSSMRA50A01H501X").contains("Luogo alla nascita"));  // no periods
    const std::string withPeriods =
        WriteArchive({{"H501", "00100", "RM", '#', "ROMA"}, {"M436", "36050", "VI", '#', "SOVIZZO"}}) +
        PeriodSection({{IsoDate("1884-09-11"), {}}, {IsoDate("2024-01-22"), {}}});
    // Written while the dialog is open: the next check must already see the periods.
    writeArchive(withPeriods);
    QString report = check(d, "RSSMRA50A01M436X");
    QVERIFY2(report.contains("Luogo: M436 SOVIZZO (VI)\nLuogo alla nascita: non esisteva il "
                             "01/01/1950\n"),
             qPrintable(report));
    QVERIFY(check(d, "RSSMRA50A01H501X").contains("Luogo alla nascita: esisteva il 01/01/1950"));
    // Two truncated copies of the archive with periods; each must be named in the place line as a
    // damaged or replaced archive, not as an unknown code.
    for (const std::size_t cut : {withPeriods.size() - 4, std::size_t{124 + 62}}) {
      writeArchive(withPeriods.substr(0, cut));
      report = check(d, "RSSMRA80A01H501U");
      QVERIFY2(report.contains(QString::fromUtf8(
                   "Luogo: H501, l'archivio COMUNI.ZET è danneggiato o è stato sostituito\n")),
               qPrintable(report));
    }
    // Put back for the test functions that follow, since they all share this file.
    writeArchive(Sample());
    QVERIFY(check(d, "RSSMRA80A01H501U").contains("Luogo: H501 ROMA (RM)\n"));
  }

  // The report is rebuilt at each character: three letters give the length error, then the dash is
  // named at its position 4.
  void reportFollowsEachTypedCharacter() {
    FrmVer* d = openWithF2();
    QVERIFY(d);
    Type(Find<ZetField>(d, "TxtCod"), "rss");
    QVERIFY(d->Report().contains("Errore: Il codice ha 3 caratteri invece di 16."));
    Type(Find<ZetField>(d, "TxtCod"), "-");
    QVERIFY(d->Report().contains("Errore: Carattere non ammesso alla posizione 4: \"-\""));
    // Enter in the field sets off nothing.
    Stroke(Find<ZetField>(d, "TxtCod"), u'\r');
    QVERIFY(d->isVisible());
    // Return also left no comparison in the report.
    QVERIFY(!d->Report().contains("Confronto"));
  }

  // Conferma compares the checked code with the person typed in the main window, naming the data
  // used and the verdict.
  void compareWithThePersonInTheWindow() {
    typePerson();
    FrmVer* d = openWithF2();
    QVERIFY(d);
    check(d, "RSSMRA80A01H501U");
    QTest::mouseClick(Find<QPushButton>(d, "CmdConf"), Qt::LeftButton);
    QStringList report = d->Report().split(QLatin1Char('\n'));
    QVERIFY2(report.contains("Confronto con i dati: ROSSI MARIO, 01/01/80, M, ROMA (RM)"),
             qPrintable(d->Report()));
    QVERIFY(report.contains("Il codice \u00E8 quello che ZET calcola per questi dati."));

    // The comparison follows the code once asked for.
    report = check(d, "RSSMRA80A02H501Z").split(QLatin1Char('\n'));
    // A changed day group gets its own line, with the code's value and the one from the data.
    QVERIFY(report.contains("  giorno e sesso          02    diverso, dai dati: 01"));
    QVERIFY2(report.contains("Il codice non corrisponde ai dati: differisce il gruppo giorno e "
                             "sesso (e con esso il carattere di controllo)."),
             qPrintable(report.join('\n')));

    // A code differing only by an omocodic substitution is reported as a variant, not as a
    // mismatch.
    report = check(d, "RSSMRA80A01H50MM").split(QLatin1Char('\n'));
    QVERIFY(report.contains(
        "Il codice \u00E8 una variante omocodica di quello che ZET calcola per questi dati."));
  }

  // A date that is no real day makes the comparison impossible; the report gives the reason and
  // the field's number instead.
  void compareWithAnIncompletePerson() {
    typePerson("31/04/80");
    FrmVer* d = openWithF2();
    QVERIFY(d);
    check(d, "RSSMRA80A01H501U");
    Find<QPushButton>(d, "CmdConf")->click();
    QVERIFY2(d->Report().contains("Confronto con i dati: non possibile, Data non valida, formato "
                                  "data gg/mm/aa. (campo n\u00B0 3)"),
             qPrintable(d->Report()));
  }

  // Tab moves focus from the code to the report, where Ctrl+A and Ctrl+C copy all of it; the
  // clipboard is set to "-" first so equality proves a copy took place.
  void ctrlACtrlCCopiesTheWholeReport() {
    FrmVer* d = openWithF2();
    QVERIFY(d);
    check(d, "rss mra 80a01 h501 u");
    QApplication::clipboard()->setText("-");
    QTest::keyClick(Find<ZetField>(d, "TxtCod"), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Find<QPlainTextEdit>(d, "TxtRep"));
    QTest::keyClick(Find<QPlainTextEdit>(d, "TxtRep"), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(Find<QPlainTextEdit>(d, "TxtRep"), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), d->Report());
    // At least five line breaks show the report copied is the full multi-line one.
    QVERIFY(d->Report().count(QLatin1Char('\n')) >= 5);

    QApplication::clipboard()->setText("-");
    Find<QPushButton>(d, "CmdCopy")->click();
    QCOMPARE(QApplication::clipboard()->text(), d->Report());
  }

  // The texts of every line edit in the main window are taken first, so nothing the dialog does, a
  // comparison included, may change them.
  void escAndCloseLeaveTheWindowAsItWas() {
    typePerson();
    QStringList before;
    for (QLineEdit* edit : w_->findChildren<QLineEdit*>()) before << edit->text();

    QPointer<FrmVer> d = openWithF2();
    QVERIFY(d);
    check(d, "RSSMRA80A02H501Z");
    Find<QPushButton>(d, "CmdConf")->click();
    QTest::keyClick(Find<ZetField>(d, "TxtCod"), Qt::Key_Escape);
    // Escape destroys the dialog rather than hiding it, which the guarded pointer turning null
    // shows.
    QTRY_VERIFY(!d);

    w_->activateWindow();  // what the window manager does when a dialog goes
    QTRY_VERIFY(w_->isActiveWindow());
    d = openWithF2();
    QVERIFY(d);
    d->close();  // the frame's close button
    // Closing through close() destroys it as well.
    QTRY_VERIFY(!d);

    QStringList after;
    for (QLineEdit* edit : w_->findChildren<QLineEdit*>()) after << edit->text();
    QCOMPARE(after, before);
    // The main window is usable again once the dialog is gone.
    QVERIFY(field("TxtCgn")->isEnabled());
  }

  // A screen reader speaks only the focused field, so the verdict is said as soon as the code
  // stops changing, without a key: once per verdict, in the report's words.
  void theVerdictIsSaidWhenItChanges() {
    FrmVer* d = openWithF2();
    QVERIFY(d);
    auto* code = Find<ZetField>(d, "TxtCod");
    // Records what is announced from here on; QTRY is needed because a verdict is said only after
    // the code stops changing.
    Announcements heard;
    check(d, "RSSMRA80A01H501U");
    QTRY_COMPARE(heard.said, QStringList{"Esito: valido"});
    check(d, "rss mra 80a01 h501 u");  // another text, the same verdict: nothing more
    check(d, "RSSMRA80A01H501X");
    // The new verdict adds one announcement: the error follows "Esito: non valido" after a full
    // stop.
    QTRY_COMPARE(heard.said.size(), 2);
    QCOMPARE(heard.said[1],
             QString("Esito: non valido. Carattere di controllo errato: \"X\" invece di \"U\"."));
    check(d, "RSSMRA80A01H50MM");
    QTRY_COMPARE(heard.said.size(), 3);
    QCOMPARE(heard.said[2], QString("Esito: valido (omocodico). Codice base: RSSMRA80A01H501U"));
    // Typed a character at a time, the verdict waits for the code to settle.
    code->clear();
    // Reset so only announcements from the typing count; the errors of the partial code along the
    // way must not be said.
    heard.said.clear();
    Type(code, "RSSMRA80A01H501U");
    QTRY_COMPARE(heard.said, QStringList{"Esito: valido"});
    // Focus stays on the code field; announcing takes nothing from it.
    QCOMPARE(QApplication::focusWidget(), code);
  }

  // Enter on a focused button presses it, as Space does; Enter in the field presses none.
  void enterPressesTheFocusedButton() {
    // Return in the field presses nothing; Return on a focused Conferma, keypad Enter on the copy
    // button and Return on the close button each act as a click.
    typePerson();
    QPointer<FrmVer> d = openWithF2();
    QVERIFY(d);
    check(d, "RSSMRA80A02H501Z");
    Announcements heard;
    QTest::keyClick(Find<ZetField>(d, "TxtCod"), Qt::Key_Return);
    QVERIFY(!d->Report().contains("Confronto con i dati"));
    QVERIFY(d->isVisible());

    Find<QPushButton>(d, "CmdConf")->setFocus();
    QTest::keyClick(Find<QPushButton>(d, "CmdConf"), Qt::Key_Return);
    QVERIFY(d->Report().contains("Confronto con i dati: ROSSI MARIO"));
    // The comparison's closing sentence is said.
    QVERIFY2(heard.said.contains("Il codice non corrisponde ai dati: differisce il gruppo giorno "
                                 "e sesso (e con esso il carattere di controllo)."),
             qPrintable(heard.said.join('|')));

    // The clipboard is reset so equality proves the copy happened.
    QApplication::clipboard()->setText("-");
    Find<QPushButton>(d, "CmdCopy")->setFocus();
    QTest::keyClick(Find<QPushButton>(d, "CmdCopy"), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::clipboard()->text(), d->Report());

    Find<QPushButton>(d, "CmdClose")->setFocus();
    QTest::keyClick(Find<QPushButton>(d, "CmdClose"), Qt::Key_Return);
    // Return on the close button destroys the dialog.
    QTRY_VERIFY(!d);
  }

  // The code field and the report carry fixed accessible names, each button must have a non-empty
  // name, and every label needs a buddy so its shortcut moves focus.
  void everyControlIsNamedForAssistiveTechnology() {
    FrmVer* d = openWithF2();
    QVERIFY(d);
    QCOMPARE(Find<ZetField>(d, "TxtCod")->accessibleName(), QString("Codice fiscale"));
    QCOMPARE(Find<QPlainTextEdit>(d, "TxtRep")->accessibleName(),
             QString("Rapporto della verifica"));
    for (QPushButton* button : d->findChildren<QPushButton*>()) {
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
      QVERIFY(a);
      QVERIFY(!a->text(QAccessible::Name).isEmpty());
    }
    // The labels carry the fields' shortcuts: Alt+C to the code, Alt+R to the report.
    for (QLabel* label : d->findChildren<QLabel*>()) QVERIFY(label->buddy());
  }
};

// Builds the application and runs every private slot, with init() and cleanup() around each test
// function.
QTEST_MAIN(TestFrmVer)
#include "test_frmver.moc"
