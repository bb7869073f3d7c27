// What a screen reader is told: the names and descriptions of the controls of every window, the
// spoken form of the list lines, the result and the CAP box, message boxes and the help.
#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include "announcements.h"
#include "archive/archive.h"
#include "ui/accessibility.h"
#include "ui/frmlista.h"
#include "ui/frmrpl.h"
#include "ui/frmzet.h"
#include "ui/platform/help.h"
#include "ui/platform/messagebox.h"

using namespace zet;
using namespace zet::ui;
using namespace zet::ui::testing;

namespace {

QString Name(QObject* object) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
  return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

QAccessibleTextInterface* Text(QObject* object) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
  return iface ? iface->textInterface() : nullptr;
}

QString Description(QObject* object) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
  return iface ? iface->text(QAccessible::Description) : QStringLiteral("<no interface>");
}

}  // namespace

class TestAccessibility : public QObject {
  Q_OBJECT

 private slots:
  void mainWindowNamesAndDescriptions_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("surname") << "TxtCgn"
                             << "Cognome"
                             << "";
    QTest::newRow("first name") << "TxtNom"
                                << "Nome"
                                << "";
    QTest::newRow("birth date") << "TxtNas"
                                << "Nascita"
                                << "gg/mm/aa";
    QTest::newRow("sex") << "TxtSex"
                         << "Sesso"
                         << "M oppure F";
    QTest::newRow("comune") << "TxtComu"
                            << "Comune di nascita"
                            << "il segno | alla fine cerca il nome esatto";
    QTest::newRow("province") << "TxtProv"
                              << "Prov."
                              << "";
    QTest::newRow("result") << "TxtZet"
                            << "Codice Fiscale"
                            << "";
    QTest::newRow("calculate") << "ComCalc"
                               << "Calcola"
                               << "";
    QTest::newRow("info") << "ComInfo"
                          << "Info"
                          << "";
    QTest::newRow("print") << "CmdPrint"
                           << "Stampa"
                           << "";
  }

  void mainWindowNamesAndDescriptions() {
    QFETCH(QString, object);
    QFETCH(QString, name);
    QFETCH(QString, description);
    FrmZet window{OpenedArchive{}};
    QWidget* control = window.findChild<QWidget*>(object);
    QVERIFY2(control, qPrintable(object));
    QCOMPARE(Name(control), name);
    QCOMPARE(Description(control), description);
    // The caption a sighted user reads is unchanged: no mnemonic was added for the buddy.
    for (const QLabel* label : window.findChildren<QLabel*>())
      QVERIFY2(!label->text().contains(QLatin1Char('&')), qPrintable(label->text()));
  }

  void mainWindowIsToldAsAWindow() {
    FrmZet window{OpenedArchive{}};
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&window);
    QCOMPARE(iface->role(), QAccessible::Window);
    QCOMPARE(iface->text(QAccessible::Name),
             QStringLiteral("ZET - Codice Fiscale per le persone fisiche"));
  }

  // The result and the CAP label keep Qt's own names: the code is the value of the box "Codice
  // Fiscale", the postal code the name of the label under the frame "CAP", and Qt announces a
  // change of either (text changed, name changed) only while no fixed name hides it.
  void resultAndCapReadWhatTheyShow() {
    FrmZet window{OpenedArchive{}};
    auto* result = window.findChild<QLineEdit*>(QStringLiteral("TxtZet"));
    auto* cap = window.findChild<QLabel*>(QStringLiteral("LblCap"));
    auto* frame = window.findChild<QGroupBox*>(QStringLiteral("FrmCap"));
    QVERIFY(result && cap && frame);
    QVERIFY(result->accessibleName().isEmpty() && cap->accessibleName().isEmpty());
    result->setText(QStringLiteral("RSS MRA 80A01 H501 U"));
    cap->setText(QStringLiteral("00100"));
    QCOMPARE(QAccessible::queryAccessibleInterface(result)->text(QAccessible::Value),
             QStringLiteral("RSS MRA 80A01 H501 U"));
    QCOMPARE(Name(cap), QStringLiteral("00100"));
    QCOMPARE(Name(frame), QStringLiteral("CAP"));
    frame->setTitle(QString());
    cap->setText(QStringLiteral("Soppr."));
    QCOMPARE(Name(cap), QStringLiteral("Soppr."));
  }

  // Orca builds the line a field holds from its text-attribute ranges and the line boundary:
  // one range over the whole text and the whole text as the line, wherever the caret stands,
  // editable and read-only fields alike.
  void fieldsAreReadWhole_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("text");
    QTest::newRow("surname") << "TxtCgn"
                             << "ROSSI";
    QTest::newRow("one letter") << "TxtSex"
                                << "M";
    QTest::newRow("refused date") << "TxtNas"
                                  << "31/02/80";
    QTest::newRow("result, read-only") << "TxtZet"
                                       << "RSS MRA 80A01 H501 U";
  }
  void fieldsAreReadWhole() {
    QFETCH(QString, object);
    QFETCH(QString, text);
    FrmZet window{OpenedArchive{}};
    auto* field = window.findChild<QLineEdit*>(object);
    QVERIFY(field);
    field->setText(text);
    QAccessibleTextInterface* t = Text(field);
    QVERIFY(t);
    const int count = static_cast<int>(text.size());
    QCOMPARE(t->characterCount(), count);
    for (int offset : {0, count - 1, count}) {
      int start = -2, end = -2;
      QVERIFY(t->attributes(offset, &start, &end).isEmpty());
      QCOMPARE(start, 0);
      QCOMPARE(end, count);
      QCOMPARE(t->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), text);
      QCOMPARE(start, 0);
      QCOMPARE(end, count);
    }
    const QAccessible::State state = QAccessible::queryAccessibleInterface(field)->state();
    QCOMPARE(bool(state.readOnly), field->isReadOnly());
    QCOMPARE(bool(state.editable), !field->isReadOnly());
  }

  // Words, characters and sentences, also at the very end of the text, where Qt's own search
  // never returns (Orca asks there on Ctrl+Left from the end).
  void piecesOfAField_data() {
    QTest::addColumn<int>("boundary");
    QTest::addColumn<int>("where");  // -1 before, 0 at, 1 after the offset
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<int>("start");
    const int word = QAccessible::WordBoundary;
    const int chr = QAccessible::CharBoundary;
    const int sentence = QAccessible::SentenceBoundary;
    QTest::newRow("word at the start") << word << 0 << 0 << "ROSSI" << 0;
    QTest::newRow("word inside") << word << 0 << 8 << "MARIO" << 6;
    QTest::newRow("blank between words") << word << 0 << 5 << " " << 5;
    QTest::newRow("word after the first") << word << 1 << 0 << " " << 5;
    QTest::newRow("word at the end") << word << 0 << 11 << "" << -1;
    QTest::newRow("word before the end") << word << -1 << 11 << "MARIO" << 6;
    QTest::newRow("word after the last") << word << 1 << 6 << "" << -1;
    QTest::newRow("word at the end named -1") << word << 0 << -1 << "" << -1;
    QTest::newRow("character") << chr << 0 << 10 << "O" << 10;
    QTest::newRow("character at the end") << chr << 0 << 11 << "" << -1;
    QTest::newRow("character before the end") << chr << -1 << 11 << "O" << 10;
    QTest::newRow("sentence at the end") << sentence << 0 << 11 << "" << -1;
    QTest::newRow("sentence before the end") << sentence << -1 << 11 << "ROSSI MARIO" << 0;
    QTest::newRow("past the end") << word << 0 << 12 << "" << -1;
  }
  void piecesOfAField() {
    QFETCH(int, boundary);
    QFETCH(int, where);
    QFETCH(int, offset);
    QFETCH(QString, piece);
    QFETCH(int, start);
    QLineEdit field(QStringLiteral("ROSSI MARIO"));
    QAccessibleTextInterface* t = Text(&field);
    QVERIFY(t);
    const auto type = static_cast<QAccessible::TextBoundaryType>(boundary);
    int s = -2, e = -2;
    const QString got = where < 0   ? t->textBeforeOffset(offset, type, &s, &e)
                        : where > 0 ? t->textAfterOffset(offset, type, &s, &e)
                                    : t->textAtOffset(offset, type, &s, &e);
    QCOMPARE(got, piece);
    QCOMPARE(s, start);
    if (start >= 0) QCOMPARE(e, start + static_cast<int>(piece.size()));
  }

  // The announcer: a screen reader is handed each text as a notification being shown, while the
  // window looks the same, the focus and the selection stay, and the mouse passes through.
  void announcementsDrawNothingAndKeepTheFocus() {
    FrmZet window{OpenedArchive{}};
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* surname = window.findChild<QLineEdit*>(QStringLiteral("TxtCgn"));
    surname->setText(QStringLiteral("ROSSI"));
    surname->setFocus();
    surname->selectAll();
    const QImage before = window.grab().toImage();
    Announcements heard;
    Announce(&window, QStringLiteral("Codice Fiscale: RSS MRA 80A01 H501 U. CAP: 00100"));
    Announce(surname, QStringLiteral("di nuovo"));  // any widget names its window
    Announce(&window, QString());                   // nothing to say
    QCOMPARE(heard.said,
             (QStringList{QStringLiteral("Codice Fiscale: RSS MRA 80A01 H501 U. CAP: 00100"),
                          QStringLiteral("di nuovo")}));
    QCOMPARE(window.grab().toImage(), before);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(surname));
    QCOMPARE(surname->selectedText(), QStringLiteral("ROSSI"));
    QWidget* notice = nullptr;
    for (QWidget* child : window.findChildren<QWidget*>())
      if (QAccessible::queryAccessibleInterface(child)->role() == QAccessible::Notification)
        notice = child;
    QVERIFY(notice);
    QCOMPARE(notice->focusPolicy(), Qt::NoFocus);
    QVERIFY(notice->testAttribute(Qt::WA_TransparentForMouseEvents));
  }

  void spokenResult_data() {
    QTest::addColumn<QStringList>("shown");  // code caption, code, CAP caption, CAP
    QTest::addColumn<QString>("said");
    QTest::newRow("code and CAP") << QStringList{"Codice Fiscale", "RSS MRA 80A01 H501 U", "CAP",
                                                 "00100"}
                                  << "Codice Fiscale: RSS MRA 80A01 H501 U. CAP: 00100";
    QTest::newRow("status without caption")
        << QStringList{"Codice Fiscale", "RSS MRA 80A01 Z110 G", "", "Estero"}
        << "Codice Fiscale: RSS MRA 80A01 Z110 G. Estero";
    QTest::newRow("no CAP") << QStringList{"Codice Fiscale", "RSS MRA 80A01 H501 U", "CAP", ""}
                            << "Codice Fiscale: RSS MRA 80A01 H501 U";
  }
  void spokenResult() {
    QFETCH(QStringList, shown);
    QFETCH(QString, said);
    QCOMPARE(SpokenResult(shown[0], shown[1], shown[2], shown[3]), said);
  }

  void spokenPlace() {
    const struct {
      const char* name;
      const char* prov;
      const char* cap;
      const char* spoken;
    } cases[] = {
        {"SAN MAURO CASTELVERDE", "PA", "90010", "SAN MAURO CASTELVERDE (PA) 90010"},
        {"FRANCIA", "  ", "00000", "FRANCIA 00000"},
        {"SOVIZZO", "VI", "     ", "SOVIZZO (VI)"},
        {"SANT'ANGELO", "AV", "     ", "SANT'ANGELO (AV)"},
        {"FORLI`", "FC", "47121", "FORL\xCC (FC) 47121"},
        {"SANT'AGATA DE` GOTI", "BN", "82019", "SANT'AGATA DE' GOTI (BN) 82019"},
        {"PERU`", "  ", "00000", "PER\xD9 00000"},
    };
    for (const auto& c : cases) {
      ComuneRecord record;
      record.Name = c.name;
      record.Name.resize(50, ' ');
      record.Prov = c.prov;
      record.Cap = c.cap;
      QCOMPARE(SpokenPlace(record), QString::fromLatin1(c.spoken));
    }
  }

  // The list is named by its heading, described by the instruction, and says each line in its
  // spoken form as a list item; the picture, which takes the focus, has a name.
  void selectionDialog() {
    QWidget main;
    FrmRpl dialog(&main);
    auto* list = dialog.findChild<QListWidget*>();
    QVERIFY(list);
    dialog.SetLines(QList<RplLine>{
        {QStringLiteral("4001  VIGNOLA                                           (MO) 41058"),
         QStringLiteral("VIGNOLA (MO) 41058"), {}, false},
        {QStringLiteral("4002  VIGNOLA                                           (TN) 38050"),
         QStringLiteral("VIGNOLA (TN) 38050"), QStringLiteral("comune dal 01/01/2030"), true}});

    QCOMPARE(Name(list), QStringLiteral("Nome del Comune / Nazione estera"));
    QCOMPARE(Description(list),
             QStringLiteral("Seleziona con i tasti freccia o con il mouse e conferma con INVIO o "
                            "doppio click."));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    QCOMPARE(iface->role(), QAccessible::List);
    QStringList items;
    for (int i = 0; i < iface->childCount(); ++i) {
      QAccessibleInterface* child = iface->child(i);
      if (child && child->role() == QAccessible::ListItem) items << child->text(QAccessible::Name);
    }
    // A line's period and warning are said with it, as they stand under the list.
    QCOMPARE(items, (QStringList{QStringLiteral("VIGNOLA (MO) 41058"),
                                 QStringLiteral("VIGNOLA (TN) 38050, Attenzione: non esisteva "
                                                "alla data di nascita (comune dal 01/01/2030)")}));
    // What is shown stays the line itself.
    QCOMPARE(list->item(0)->text().left(4), QStringLiteral("4001"));

    for (QWidget* w : dialog.findChildren<QWidget*>())
      if (w->focusPolicy() != Qt::NoFocus)
        QVERIFY2(!Name(w).isEmpty(), w->metaObject()->className());
  }

  // A message box is read as an alert named by its title, with its text in a label, lines broken
  // where the text breaks them.
  void messageBoxReadsTitleAndText() {
    QString name;
    QStringList labels;
    QAccessible::Role role = QAccessible::NoRole;
    QTimer::singleShot(0, this, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (!box) return;
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
      role = iface->role();
      name = iface->text(QAccessible::Name);
      for (QLabel* label : box->findChildren<QLabel*>()) labels << Name(label);
      box->close();
    });
    MessageBox::showLast(nullptr, {std::string("Il Comune richiesto non \xE8 stato trovato.") + CR +
                                       "La Provincia corrisponde con quella in archivio?",
                                   " Comune non trovato ", MsgIcon::Stop});
    QCOMPARE(role, QAccessible::AlertMessage);
    QCOMPARE(name, QStringLiteral(" Comune non trovato "));
    QVERIFY2(labels.contains(QString::fromUtf8("Il Comune richiesto non è stato trovato.\n"
                                               "La Provincia corrisponde con quella in archivio?")),
             qPrintable(labels.join(QLatin1Char('|'))));
  }

  // A picture in a document is read by its alternative text, in its place among the lines.
  void pictureReadByItsText() {
    QTextBrowser document;
    DescribeDocument(&document);
    document.setHtml(QStringLiteral("<p>prima</p><p><img src=\"nessuna.png\" alt=\"La finestra "
                                    "Zet - Lista\"></p><p>dopo</p>"));
    QAccessibleTextInterface* text = Text(&document);
    QVERIFY(text);
    const QString all = text->text(0, text->characterCount());
    QVERIFY2(all.contains(QStringLiteral("prima\nLa finestra Zet - Lista\ndopo")), qPrintable(all));
    QVERIFY(!all.contains(QChar::ObjectReplacementCharacter));
    const int picture = static_cast<int>(document.toPlainText().indexOf(QChar::ObjectReplacementCharacter));
    int start = -1, end = -1;
    QCOMPARE(text->textAtOffset(picture, QAccessible::LineBoundary, &start, &end).trimmed(),
             QStringLiteral("La finestra Zet - Lista"));
  }

  // A filter beside a table changes the table's current row without taking the screen reader
  // with it: the control with the focus keeps it, and the table shows the row.
  void currentRowChangedQuietly() {
    QWidget window;
    auto* filter = new QCheckBox(QStringLiteral("Solo"), &window);
    auto* table = new QTableView(&window);
    table->move(0, 30);
    QStandardItemModel model(3, 2);
    table->setModel(&model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    filter->setFocus();
    SetCurrentQuietly(table, model.index(2, 0));
    QCOMPARE(table->currentIndex(), model.index(2, 0));
    QVERIFY(table->selectionModel()->isRowSelected(2, QModelIndex()));
    QVERIFY(filter->hasFocus());
    // With the focus in the table, the change is the table's own, as the arrow keys make it.
    table->setFocus();
    SetCurrentQuietly(table, model.index(1, 0));
    QCOMPARE(table->currentIndex(), model.index(1, 0));
    QVERIFY(table->selectionModel()->isRowSelected(1, QModelIndex()));
  }

  // A refused list: the box says why once; a read-only line keeps the reason with the focus, named
  // by the state, and the window's title says the list was not computed.
  void refusedListKeepsItsReason() {
    const OpenResult opened = OpenArchive(ZET_PROGRAM_DIR "/");
    QVERIFY2(opened.archive.has_value(), "build the archive first (target comuni_archive)");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rotta.xlsx"));
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("non un foglio di calcolo\n");
    }
    QList<MessageBoxData> boxes;
    MessageBox::setHandler([&boxes](const MessageBoxData& b) { boxes.append(b); });
    FrmZet main(*opened.archive);
    main.show();
    FrmLista* shown = main.OpenList(path);
    QVERIFY(shown);
    FrmLista& list = *shown;
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QTRY_VERIFY_WITH_TIMEOUT(!list.property("Computing").toBool(), 20000);
    QTRY_COMPARE(boxes.size(), 1);
    MessageBox::clearHandler();
    QCOMPARE(list.windowTitle(), QStringLiteral("Zet - Lista non calcolata"));
    auto* line = list.findChild<QLineEdit*>(QStringLiteral("TxtMotivo"));
    QVERIFY(line && line->isVisible() && line->isReadOnly());
    QTRY_VERIFY(line->hasFocus());
    QVERIFY2(line->text().contains(QString::fromUtf8("non è una cartella di lavoro")),
             qPrintable(line->text()));
    QVERIFY(QString::fromLatin1(boxes.first().text.c_str()).contains(QStringLiteral("rotta.xlsx")));
    QCOMPARE(Name(line), QString::fromUtf8("La lista non si può calcolare."));
  }

  void helpViewer() {
    RegisterHelpFile(QStringLiteral(ZET_PROGRAM_DIR "/ZET.HLP"));
    Announcements heard;
    ShowHelp();
    QWidget* viewer = HelpWindow();
    QVERIFY(viewer);
    QCOMPARE(Name(viewer), QStringLiteral("Zet - Guida in linea"));
    QCOMPARE(Description(viewer), QStringLiteral("Esc chiude la guida"));
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(viewer)->textInterface();
    QVERIFY(text);
    QVERIFY(text->text(0, text->characterCount()).contains(QStringLiteral("codice fiscale")));
    // A read-only text read line by line (Qt's own interface tells it as a label), ...
    QAccessibleInterface* document = QAccessible::queryAccessibleInterface(viewer);
    QCOMPARE(document->role(), QAccessible::EditableText);
    QVERIFY(document->state().readOnly && document->state().multiLine);
    int start = -2, end = -2;
    QVERIFY(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end)
                .startsWith(QStringLiteral("ZET - Calcolo del Codice Fiscale")));
    QCOMPARE(start, 0);
    const QString second = text->textAfterOffset(0, QAccessible::LineBoundary, &start, &end);
    QVERIFY2(second.startsWith(QStringLiteral("ZET calcola il codice fiscale")),
             qPrintable(second + QStringLiteral(" @%1-%2").arg(start).arg(end)));
    QCOMPARE(text->textAtOffset(text->characterCount(), QAccessible::WordBoundary, &start, &end),
             QString());
    // ... with a caret the arrow keys move, and the way out said once it holds the focus.
    auto* browser = qobject_cast<QTextEdit*>(viewer);
    QVERIFY(browser && browser->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    QTRY_COMPARE(heard.said,
                 QStringList{QStringLiteral("Zet - Guida in linea. Esc chiude la guida")});
    const int line = text->cursorPosition();
    QTest::keyClick(viewer, Qt::Key_Down);
    QVERIFY(text->cursorPosition() > line);
    viewer->close();
  }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
