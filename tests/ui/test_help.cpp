// F1 and the help viewer: the registered file, a missing one, modal windows; and the help text
// that the build puts beside the program.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "announcements.h"
#include "deadline.h"
#include "ui/platform/help.h"
#include "ui/platform/qttexts.h"

using namespace zet::ui;
using namespace zet::ui::testing;

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The words of a menu, without their shortcuts.
QStringList Words(const QMenu* menu) {
  QStringList words;
  for (const QAction* action : menu->actions())
    if (!action->isSeparator()) words << action->text().section(QLatin1Char('\t'), 0, 0);
  return words;
}

QString ViewerText() {
  auto* viewer = qobject_cast<QTextBrowser*>(HelpWindow());
  return viewer ? viewer->toPlainText() : QString();
}

}  // namespace

class TestHelp : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QWidget* main_ = nullptr;
  QLineEdit* field_ = nullptr;

  void writeHelp(const QString& path, const QByteArray& html) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(html);
  }

  // Runs `during` while `modal` is shown modally; closes it if `during` did not.
  void whileModal(QDialog* modal, const std::function<void()>& during) {
    QTimer::singleShot(0, this, [&] {
      during();
      if (modal->isVisible()) modal->done(0);
    });
    const Deadline deadline("the modal window to close");
    modal->exec();
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    InstallHelpKey(*qApp);
    InstallItalianQtTexts();
  }
  void init() {
    main_ = new QWidget;
    field_ = new QLineEdit(main_);
    main_->show();
    QVERIFY(QTest::qWaitForWindowActive(main_));
    field_->setFocus();
  }
  void cleanup() {
    delete main_;  // the viewer belongs to it and goes too
    QVERIFY(!HelpWindow());
  }

  void registeringShowsNothingAndF1OpensTheFile() {
    const QString path = dir_.filePath("ZET.HLP");
    writeHelp(path,
              "<html><body><h3>Guida</h3><p>Il segno \xc2\xab|\xc2\xbb chiede il nome "
              "esatto.</p></body></html>");
    const int windows = QApplication::topLevelWidgets().size();
    RegisterHelpFile(path);
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    QVERIFY(!HelpWindow());

    QTest::keyClick(field_, Qt::Key_F1);
    QVERIFY(HelpWindow() && HelpWindow()->isVisible());
    QVERIFY(HelpWindow()->isWindow());
    QCOMPARE(ViewerText(),
             QString::fromUtf8("Guida\nIl segno \u00ab|\u00bb chiede il nome esatto."));
    QVERIFY(field_->text().isEmpty());

    QTest::keyClick(HelpWindow(), Qt::Key_Escape);
    QVERIFY(!HelpWindow()->isVisible());
  }

  // Tab reaches a link and says it; Enter takes the caret to the heading it names, which is
  // said, so the arrow keys read on from there.
  void linksAreSaidAndLeadToTheirHeading() {
    const QString path = dir_.filePath("ZET.HLP");
    writeHelp(path,
              "<html><body><p>Indice</p><ul><li><a href=\"#uno\">Primo</a></li>"
              "<li><a href=\"#due\">Secondo</a></li></ul><p>testo</p>"
              "<h3><a name=\"uno\"></a>Il primo capitolo</h3><p>uno</p>"
              "<h3><a name=\"due\"></a>Il secondo capitolo</h3><p>due</p></body></html>");
    RegisterHelpFile(path);
    QTest::keyClick(field_, Qt::Key_F1);
    auto* viewer = qobject_cast<QTextBrowser*>(HelpWindow());
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    Announcements heard;
    QTest::keyClick(viewer, Qt::Key_Tab);
    QTest::keyClick(viewer, Qt::Key_Tab);
    QCOMPARE(heard.said, (QStringList{"Collegamento: Primo", "Collegamento: Secondo"}));
    QTest::keyClick(viewer, Qt::Key_Return);
    QTRY_COMPARE(heard.said.value(2), QStringLiteral("Il secondo capitolo"));
    QCOMPARE(viewer->textCursor().block().text(), QStringLiteral("Il secondo capitolo"));
    QVERIFY(!viewer->textCursor().hasSelection());
    QTest::keyClick(viewer, Qt::Key_Down);
    QCOMPARE(viewer->textCursor().block().text(), QStringLiteral("due"));
    viewer->close();
  }

  // Missing, then put in place: the viewer says so at F1 and reads the file at the next opening.
  void aMissingFileIsReportedByTheViewer() {
    const QString folder = dir_.filePath("<b>cartella</b>");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + "/ZET.HLP";
    QFile::remove(path);
    RegisterHelpFile(path);
    QTest::keyClick(field_, Qt::Key_F1);
    QVERIFY(HelpWindow()->isVisible());
    QVERIFY2(ViewerText().contains(QString::fromUtf8("non è stato trovato")),
             qPrintable(ViewerText()));
    QVERIFY2(ViewerText().contains(path), "the folder is shown as typed");

    writeHelp(path, "Testo semplice\n  con i suoi  spazi.");
    HelpWindow()->close();
    QTest::keyClick(field_, Qt::Key_F1);
    QCOMPARE(ViewerText(), QString("Testo semplice\n  con i suoi  spazi."));
  }

  void f1OverAModalDialogOrBoxGivesAUsableViewer() {
    const QString path = dir_.filePath("ZET.HLP");
    writeHelp(path, "<p>Aiuto</p>");
    RegisterHelpFile(path);

    auto* dialog = new QDialog(main_);
    auto* inDialog = new QLineEdit(dialog);
    QWidget* ownerInDialog = nullptr;
    bool ownerIsBox = false;
    whileModal(dialog, [&] {
      inDialog->setFocus();
      QTest::keyClick(inDialog, Qt::Key_F1);
      // A child of the modal window is the only kind of window it does not block.
      ownerInDialog = HelpWindow()->parentWidget();

      QMessageBox box(QMessageBox::NoIcon, "Zet - Avviso", "Testo", QMessageBox::Ok, dialog);
      whileModal(&box, [&] {
        QTest::keyClick(&box, Qt::Key_F1);
        ownerIsBox = HelpWindow()->parentWidget() == &box;
      });
      // The box is gone: the viewer stays open, with the dialog beneath.
      QVERIFY(HelpWindow()->isVisible());
      QCOMPARE(HelpWindow()->parentWidget(), static_cast<QWidget*>(dialog));
    });
    QCOMPARE(ownerInDialog, static_cast<QWidget*>(dialog));
    QVERIFY(ownerIsBox);
    QVERIFY(HelpWindow()->isVisible());
    QCOMPARE(HelpWindow()->parentWidget(), main_);
    QCOMPARE(ViewerText(), QString("Aiuto"));

    delete dialog;
    QVERIFY(HelpWindow() && HelpWindow()->isVisible());
    main_->close();  // the last window: the help goes with it
    QVERIFY(!HelpWindow()->isVisible());
  }

  // Qt's own menus in the viewer, over its text and its scroll bar, speak Italian too.
  void theViewersMenusAreItalian() {
    const QString path = dir_.filePath("ZET.HLP");
    QString html = "<p><a href=\"#fine\">Vai alla fine</a></p>";
    for (int i = 0; i < 200; ++i) html += "<p>Riga</p>";
    writeHelp(path, (html + "<p><a name=\"fine\"></a>Fine</p>").toUtf8());
    RegisterHelpFile(path);
    QTest::keyClick(field_, Qt::Key_F1);
    auto* viewer = qobject_cast<QTextBrowser*>(HelpWindow());
    QVERIFY(viewer);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));

    QTextCursor inLink(viewer->document());
    inLink.setPosition(2);
    const QPoint onLink = viewer->cursorRect(inLink).center();  // not scrolled: document = view
    std::unique_ptr<QMenu> text(viewer->createStandardContextMenu(onLink));
    QCOMPARE(Words(text.get()),
             (QStringList{"&Copia", "Copia &indirizzo del collegamento", "Seleziona &tutto"}));

    QScrollBar* bar = viewer->verticalScrollBar();
    QVERIFY(bar->isVisible());
    QStringList words;
    QTimer::singleShot(0, this, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        words = Words(menu);
        menu->close();
      }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 20),
                            bar->mapToGlobal(QPoint(2, 20)));
    const Deadline deadline("the scroll bar's menu to close");
    QApplication::sendEvent(bar, &event);
    QCOMPARE(words, (QStringList{"Scorri qui", "Inizio", "Fine", "Pagina su",
                                 QString::fromUtf8("Pagina giù"), "Scorri su",
                                 QString::fromUtf8("Scorri giù")}));
  }

  // The copy beside the program is the source, readable Italian HTML covering every topic.
  void theProgramsHelpFile() {
    const QByteArray bytes = ReadAll(QStringLiteral(ZET_PROGRAM_DIR "/ZET.HLP"));
    QVERIFY2(!bytes.isEmpty(), "ZET.HLP is not beside the program");
    QCOMPARE(bytes, ReadAll(QStringLiteral(ZET_SOURCE_DIR "/ui/ZET.HLP")));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString html = utf8(bytes);
    QVERIFY(!utf8.hasError());

    RegisterHelpFile(QStringLiteral(ZET_PROGRAM_DIR "/ZET.HLP"));
    QTest::keyClick(field_, Qt::Key_F1);
    const QString text = ViewerText();
    const char* topics[] = {
        "Cognome",  "Nome",        "Nascita",   "gg/mm/aa", "Sesso",   "Comune di nascita",
        "Prov.",    "\"|\"",       "ROMA|",     "INVIO",    "Calcola", "Ricerca del Comune",
        "Conferma", "doppio clic", "Stampa",    "Soppr.",   "Rinom.",  "Estero",
        "CAP",      "F1",          "COMUNI.ZET", "F3",      "Zet - Lista", "Ctrl+S",
        "ambiguo",  "non trovato", "Interrompi", ".xlsx",   ".ods",    ".csv"};
    for (const char* topic : topics) QVERIFY2(text.contains(QString::fromUtf8(topic)), topic);
    QVERIFY2(!text.contains("<p>") && !text.contains("<b>"), "markup shown as text");

    // Every link inside the help leads somewhere.
    QSet<QString> names;
    for (const auto& m : QRegularExpression(R"re(name="([^"]+)")re").globalMatch(html))
      names << m.captured(1);
    for (const auto& m : QRegularExpression(R"re(href="#([^"]+)")re").globalMatch(html))
      QVERIFY2(names.contains(m.captured(1)), qPrintable(m.captured(1)));
  }
};

QTEST_MAIN(TestHelp)
#include "test_help.moc"
