// What a screen reader is told: the names and descriptions of the controls of every window, the
// spoken form of the list lines, the result and the CAP box, message boxes and the help.
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "archive/archive.h"
#include "ui/accessibility.h"
#include "ui/frmrpl.h"
#include "ui/frmzet.h"
#include "ui/platform/help.h"
#include "ui/platform/messagebox.h"

using namespace zet;
using namespace zet::ui;

namespace {

QString Name(QObject* object) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
  return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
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
        {"FORLI`", "FC", "47121", "FORLI` (FC) 47121"},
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

  void helpViewer() {
    RegisterHelpFile(QStringLiteral(ZET_PROGRAM_DIR "/ZET.HLP"));
    ShowHelp();
    QWidget* viewer = HelpWindow();
    QVERIFY(viewer);
    QCOMPARE(Name(viewer), QStringLiteral("Zet - Guida in linea"));
    QCOMPARE(Description(viewer), QStringLiteral("Esc chiude la guida"));
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(viewer)->textInterface();
    QVERIFY(text);
    QVERIFY(text->text(0, text->characterCount()).contains(QStringLiteral("codice fiscale")));
    viewer->close();
  }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
