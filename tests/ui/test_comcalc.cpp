// The calculation command over small fixture archives: every outcome, its box, focus and state.
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <functional>
#include <vector>

#include "announcements.h"
#include "archive/archive.h"
#include "archive/periods.h"
#include "archive/writer.h"
#include "controls.h"
#include "deadline.h"
#include "engine/fiscal_code.h"
#include "ui/field.h"
#include "ui/frmrpl.h"
#include "ui/frmzet.h"
#include "ui/platform/messagebox.h"
#include "ui/platform/process.h"
#include "ui/textedge.h"

using namespace zet;
using namespace zet::ui;
using namespace zet::ui::testing;

namespace {

ComuneRecord Rec(const char* code, const char* cap, const char* prov, char status,
                 const std::string& name) {
  return {code, cap, prov, status, name};
}

// ROMA and ROMAGNANO share a prefix; two SAN MARCO differ only by province; a group of
// CASALE n holds as many records as a test asks for.
std::vector<ComuneRecord> Fixture(int casali) {
  std::vector<ComuneRecord> r;
  r.push_back(Rec("A001", "35031", "PD", '#', "ABANO TERME"));
  for (int i = 1; i <= casali; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "CASALE %04d", i);
    r.push_back(Rec("B001", "10000", "TO", '#', name));
  }
  r.push_back(Rec("F205", "20100", "MI", '#', "MILANO"));
  r.push_back(Rec("H501", "00100", "RM", '#', "ROMA"));
  r.push_back(Rec("H502", "10000", "TO", 'a', "ROMAGNANO"));
  r.push_back(Rec("I001", "80000", "NA", '#', "SAN MARCO"));
  r.push_back(Rec("I002", "90000", "PA", 'd', "SAN MARCO"));
  r.push_back(Rec("Z110", "00000", "  ", 'e', "FRANCIA"));
  return r;
}

// The fixture as an update brings it: one comune more at each end, so that every record moves.
std::vector<ComuneRecord> Updated() {
  std::vector<ComuneRecord> r = Fixture(3);
  r.insert(r.begin(), Rec("A002", "15011", "AL", '#', "ACQUI TERME"));
  r.push_back(Rec("L219", "10100", "TO", '#', "TORINO"));
  return r;
}

// Places with their periods, in file order, and the periods after the records.
std::string WithPeriods() {
  const struct {
    ComuneRecord record;
    const char* from;
    const char* to;
  } rows[] = {
      {Rec("A121", "     ", "BL", 'a', "ALANO DI PIAVE"), "1867-04-12", "2024-01-21"},
      {Rec("B567", "27040", "PV", '#', "CAMPOSPINOSO ALBAREDO"), "2023-11-18", ""},
      {Rec("B568", "     ", "PV", 'a', "CAMPOSPINOSO ALBAREDO"), "1928-11-10", "1948-01-20"},
      {Rec("M297", "00054", "RM", '#', "FIUMICINO"), "1992-04-04", ""},
      {Rec("M332", "     ", "BL", 'a', "QUERO VAS"), "2013-12-28", "2024-01-21"},
      {Rec("H501", "00100", "RM", '#', "ROMA"), "1884-09-11", ""},
      {Rec("M437", "32038", "BL", '#', "SETTEVILLE"), "2024-01-22", ""},
  };
  std::vector<ComuneRecord> records;
  std::vector<Period> periods;
  for (const auto& row : rows) {
    records.push_back(row.record);
    periods.push_back({IsoDate(row.from), IsoDate(row.to)});
  }
  return WriteArchive(records) + PeriodSection(periods);
}

struct Box {
  QString text, title;
  MsgIcon icon;
  Qt::CursorShape mainCursor;  // the main window's pointer while the box is up
};

// The pointer is busy over the main window alone: the dialog keeps the arrow.
bool BusyOnlyOver(const QWidget* main, const QWidget* dialog) {
  return main->cursor().shape() == Qt::WaitCursor && !QApplication::overrideCursor() &&
         dialog->cursor().shape() == Qt::ArrowCursor;
}

}  // namespace

class TestComCalc : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  std::unique_ptr<FrmZet> w_;
  MainControls ui() const { return MainControls(w_.get()); }
  QList<Box> boxes_;
  std::function<void(FrmRpl*)> inDialog_;  // runs while the selection dialog is shown
  QString dialogTitle_;
  int dialogRow_ = -2;
  bool dialogFocus_ = false;
  bool dialogBusyOnlyOverMain_ = false;
  bool dialogMainDisabled_ = false;

  // The program's folder: dir_ itself, or a folder of that name inside it.
  QString folder_;

  void open(int casali = 3, const QString& folder = QString(), std::string bytes = {}) {
    folder_ = folder.isEmpty() ? dir_.path() : dir_.filePath(folder);
    QVERIFY(QDir().mkpath(folder_));
    if (bytes.empty()) bytes = WriteArchive(Fixture(casali));
    std::ofstream(QDir(folder_).filePath("COMUNI.ZET").toStdString(), std::ios::binary) << bytes;
    const OpenResult opened = OpenArchive(folder_.toStdString());
    QVERIFY2(opened.archive.has_value(), opened.failure.ArchivePath.c_str());
    w_ = std::make_unique<FrmZet>(*opened.archive);
    w_->show();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
  }

  void type(const QString& cgn, const QString& nom, const QString& nas, const QString& sex,
            const QString& comu, const QString& prov) {
    ui().TxtCgn->setFieldText(cgn);
    ui().TxtNom->setFieldText(nom);
    ui().TxtNas->setFieldText(nas);
    ui().TxtSex->setFieldText(sex);
    ui().TxtComu->setFieldText(comu);
    ui().TxtProv->setFieldText(prov);
  }

  // Runs the command; while the selection dialog is up, records what it shows and runs inDialog_.
  void calc() {
    QTimer watcher;
    watcher.setInterval(10);
    connect(&watcher, &QTimer::timeout, this, [&] {
      auto* dialog = qobject_cast<FrmRpl*>(QApplication::activeModalWidget());
      // The window system activates a shown window a little later: look once it is active.
      if (!dialog || !dialog->isVisible() || !dialog->isActiveWindow()) return;
      watcher.stop();
      dialogTitle_ = dialog->windowTitle();
      dialogRow_ = Dialog(dialog).LstComu->currentRow();
      dialogFocus_ = Dialog(dialog).LstComu->hasFocus();
      dialogBusyOnlyOverMain_ = BusyOnlyOver(w_.get(), dialog);
      // The window's contents, not the window: a dialog parented to a disabled window is disabled.
      dialogMainDisabled_ = !ui().Client->isEnabled() && w_->isEnabled() && dialog->isEnabled();
      if (inDialog_)
        inDialog_(dialog);
      else
        QTest::keyClick(Dialog(dialog).LstComu, Qt::Key_Return);
    });
    watcher.start();
    // As a user does: Enter or a click on "Calcola" takes the focus there first.
    ui().ComCalc->setFocus(Qt::OtherFocusReason);
    const Deadline deadline("the calculation to end");
    ui().ComCalc->click();
  }

  void writeArchive(const std::string& bytes) {
    std::ofstream(QDir(folder_).filePath("COMUNI.ZET").toStdString(),
                  std::ios::binary | std::ios::trunc)
        << bytes;
  }

  void expectEndedWithoutPlace() {
    QVERIFY(ui().Client->isEnabled());
    QCOMPARE(w_->focusWidget(), static_cast<QWidget*>(ui().TxtComu));
    QVERIFY(!Dirty(*w_));
    QCOMPARE(w_->cursor().shape(), Qt::ArrowCursor);
  }

 private slots:
  void init() {
    QVERIFY(dir_.isValid());
    boxes_.clear();
    inDialog_ = nullptr;
    dialogTitle_.clear();
    dialogRow_ = -2;
    dialogBusyOnlyOverMain_ = dialogMainDisabled_ = false;
    MessageBox::setHandler([this](const MessageBoxData& b) {
      boxes_.append({FromCp1252(b.text), FromCp1252(b.title), b.icon,
                     w_ ? w_->cursor().shape() : Qt::ArrowCursor});
      QVERIFY(!QApplication::overrideCursor());
    });
  }
  void cleanup() {
    MessageBox::clearHandler();
    w_.reset();
  }

  void invalidInputChangesNothing() {
    open();
    ui().TxtZet->setText("OLD RESULT");
    ui().LblCap->setText("00100");
    SetDirty(*w_, false);
    type("  rossi ", "mario", "31/04/80", "m", " roma| ", "rm");
    SetDirty(*w_, false);
    ui().ComCalc->setFocus(Qt::OtherFocusReason);
    const Deadline deadline("the calculation to end");
    ui().ComCalc->click();
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].title, QString(" Zet - Errore di immissione "));
    QCOMPARE(boxes_[0].icon, MsgIcon::Stop);
    QCOMPARE(boxes_[0].mainCursor, Qt::ArrowCursor);  // never busy
    QVERIFY(boxes_[0].text.startsWith("    Data non valida"));
    QCOMPARE(w_->focusWidget(), static_cast<QWidget*>(ui().TxtNas));
    QCOMPARE(ui().TxtCgn->text(), QString("  rossi "));
    QCOMPARE(ui().TxtComu->text(), QString(" roma| "));
    QCOMPARE(ui().TxtProv->text(), QString("rm"));
    QCOMPARE(ui().TxtSex->text(), QString("m"));
    QCOMPARE(ui().TxtZet->text(), QString("OLD RESULT"));
    QCOMPARE(ui().LblCap->text(), QString("00100"));
    QVERIFY(!Dirty(*w_));
    QCOMPARE(w_->cursor().shape(), Qt::ArrowCursor);
  }

  // The box names the field by its number; once it is closed the focus is in that field.
  void aRefusedFieldTakesTheFocus_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("number");
    QTest::newRow("surname") << QStringList{"R", "MARIO", "01/01/80", "M", "ROMA", ""} << "TxtCgn"
                             << "1";
    QTest::newRow("first name") << QStringList{"ROSSI", "", "01/01/80", "M", "ROMA", ""} << "TxtNom"
                                << "2";
    QTest::newRow("date") << QStringList{"ROSSI", "MARIO", "31/09/80", "M", "ROMA", ""} << "TxtNas"
                          << "3";
    QTest::newRow("comune") << QStringList{"ROSSI", "MARIO", "01/01/80", "M", "", ""} << "TxtComu"
                            << "4";
    QTest::newRow("province") << QStringList{"ROSSI", "MARIO", "01/01/80", "M", "ROMA", "R"}
                              << "TxtProv"
                              << "5";
    QTest::newRow("sex") << QStringList{"ROSSI", "MARIO", "01/01/80", "X", "ROMA", ""} << "TxtSex"
                         << "6";
  }
  void aRefusedFieldTakesTheFocus() {
    QFETCH(QStringList, typed);
    QFETCH(QString, control);
    QFETCH(QString, number);
    open();
    type(typed[0], typed[1], typed[2], typed[3], typed[4], typed[5]);
    calc();
    QCOMPARE(boxes_.size(), 1);
    QVERIFY(boxes_[0].text.endsWith(QString::fromUtf8("( campo n° %1 )").arg(number)));
    QCOMPARE(w_->focusWidget()->objectName(), control);
  }

  void oneFittingPlace() {
    open();
    type("rossi", "mario", "01.01.80", "m", " roma | ", "");
    calc();
    QVERIFY(boxes_.isEmpty());
    QVERIFY(dialogTitle_.isEmpty());
    QCOMPARE(ui().TxtCgn->text(), QString("rossi"));
    QCOMPARE(ui().TxtNas->text(), QString("01/01/80"));
    QCOMPARE(ui().TxtSex->text(), QString("M"));
    QCOMPARE(ui().TxtComu->text(), QString("ROMA"));
    QCOMPARE(ui().TxtProv->text(), QString("RM"));
    QCOMPARE(ui().TxtZet->text(), QString("RSS MRA 80A01 H501 U"));
    QCOMPARE(ui().FrmCap->title(), QString("CAP"));
    QCOMPARE(ui().LblCap->text(), QString("00100"));
    QCOMPARE(w_->focusWidget(), static_cast<QWidget*>(ui().TxtCgn));
    QCOMPARE(ui().TxtCgn->selectedText(), QString("rossi"));
    QVERIFY(!Dirty(*w_));
    QVERIFY(ui().Client->isEnabled());
    QCOMPARE(w_->cursor().shape(), Qt::ArrowCursor);
  }

  // Ready for the next person: every caret the command wrote behind stands at the start.
  void caretsStandAtTheStartAfterACalculation() {
    open();
    type("rossi", "mario", "01/01/80", "f", "roma|", "");
    calc();
    QCOMPARE(ui().TxtZet->text(), QString("RSS MRA 80A41 H501 Y"));
    for (QLineEdit* field : {ui().TxtNom, ui().TxtProv, ui().TxtSex})
      QVERIFY2(field->cursorPosition() == 0, qPrintable(field->objectName()));
  }

  void typedProvinceIsRestoredAfterTheWriteBack() {
    open();
    type("ROSSI", "MARIO", "01/01/80", "M", "san marco", "pa");
    calc();
    QVERIFY(dialogTitle_.isEmpty());
    QCOMPARE(ui().TxtComu->text(), QString("SAN MARCO"));
    QCOMPARE(ui().TxtProv->text(), QString("PA"));
    QCOMPARE(ui().LblCap->text(), QString("Rinom."));
    QCOMPARE(ui().FrmCap->title(), QString());
  }

  void noFittingPlace() {
    open();
    // Every field is written back normalised; the province after the comune, whose change
    // empties it, so the field still holds it.
    type(" rossi ", "MARIO", "01.01.80", "m", "roma x|", "rm");
    ui().ComCalc->setFocus(Qt::OtherFocusReason);  // leaving the edited field clears the result
    ui().TxtZet->setText("OLD RESULT");
    calc();
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].title, QString(" Comune non trovato "));
    QCOMPARE(boxes_[0].icon, MsgIcon::Stop);
    QCOMPARE(boxes_[0].mainCursor, Qt::WaitCursor);
    QCOMPARE(boxes_[0].text,
             QString::fromUtf8("Il Comune richiesto non è stato trovato.\r"
                               "Il nome (o parte di esso) è immesso correttamente?\r"
                               "La Provincia corrisponde con quella in archivio?"));
    QCOMPARE(ui().TxtComu->text(), QString("roma x"));  // written back without the marker
    QCOMPARE(ui().TxtProv->text(), QString("RM"));
    QCOMPARE(ui().TxtCgn->text(), QString("rossi"));
    QCOMPARE(ui().TxtNas->text(), QString("01/01/80"));
    QCOMPARE(ui().TxtSex->text(), QString("M"));
    QCOMPARE(ui().TxtZet->text(), QString("OLD RESULT"));
    expectEndedWithoutPlace();
  }

  void severalPlacesOpenTheDialog_data() {
    QTest::addColumn<int>("casali");
    QTest::addColumn<QString>("caption");
    QTest::newRow("2") << 2 << QString::fromUtf8(" Zet - Comuni selezionati n° 2 ");
    QTest::newRow("1000") << 1000 << QString::fromUtf8(" Zet - Comuni selezionati n° 1000 ");
  }
  void severalPlacesOpenTheDialog() {
    QFETCH(int, casali);
    QFETCH(QString, caption);
    open(casali);
    inDialog_ = [](FrmRpl* d) {
      QTest::keyClick(Dialog(d).LstComu, Qt::Key_Down);
      QTest::keyClick(Dialog(d).LstComu, Qt::Key_Space);
    };
    type("ROSSI", "MARIA", "01/02/80", "F", "casale", "");
    calc();
    QCOMPARE(dialogTitle_, caption);
    QCOMPARE(dialogRow_, 0);
    QVERIFY(dialogFocus_);
    QVERIFY(dialogBusyOnlyOverMain_);
    QVERIFY(dialogMainDisabled_);
    QVERIFY(boxes_.isEmpty());
    QCOMPARE(ui().TxtComu->text(), QString("CASALE 0002"));
    QCOMPARE(ui().TxtZet->text().left(15), QString("RSS MRA 80B41 B"));
    QCOMPARE(w_->focusWidget(), static_cast<QWidget*>(ui().TxtCgn));
    QVERIFY(ui().Client->isEnabled());
    QVERIFY(!Dirty(*w_));
  }

  // The list opens on the place that existed on the birth date, tells the selected line's
  // period, warns on one that did not exist, and Enter gives the code of the line selected first.
  void theListOpensOnThePlaceOfTheBirthDate() {
    open(0, QString(), WithPeriods());
    QString shownFirst, shownAbove;
    inDialog_ = [&](FrmRpl* d) {
      auto* period = d->findChild<QLabel*>(QStringLiteral("LblPer"));
      QVERIFY(period);
      shownFirst = period->text();
      QTest::keyClick(Dialog(d).LstComu, Qt::Key_Up);
      shownAbove = period->text();
      QTest::keyClick(Dialog(d).LstComu, Qt::Key_Down);
      QTest::keyClick(Dialog(d).LstComu, Qt::Key_Return);
    };
    type("ROSSI", "MARIO", "01/01/40", "M", "CAMPOSPINOSO ALBAREDO|", "PV");
    calc();
    QCOMPARE(dialogRow_, 1);
    QCOMPARE(shownFirst, QString("comune dal 10/11/1928, soppresso dal 21/01/1948"));
    QCOMPARE(shownAbove,
             QString("Attenzione: non esisteva alla data di nascita (comune dal 18/11/2023)"));
    QCOMPARE(ui().TxtZet->text(), QString("RSS MRA 40A01 B568 D"));
    QVERIFY(boxes_.isEmpty());
  }

  // The only place found did not exist on the birth date: the code, then a box that says so.
  void aPlaceThatDidNotExistIsToldAfterTheCode_data() {
    QTest::addColumn<QString>("comune");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("formed from two comuni")
        << "SETTEVILLE" << "01/01/60"
        << "SETTEVILLE (BL) non esisteva alla data di nascita:\rcomune dal 22/01/2024.\r"
           "Fu formato da ALANO DI PIAVE (BL) e QUERO VAS (BL).";
    QTest::newRow("split from one that goes on")
        << "FIUMICINO" << "01/01/80"
        << "FIUMICINO (RM) non esisteva alla data di nascita:\rcomune dal 04/04/1992.";
    QTest::newRow("existed") << "FIUMICINO" << "01/01/93" << "";
  }
  void aPlaceThatDidNotExistIsToldAfterTheCode() {
    QFETCH(QString, comune);
    QFETCH(QString, date);
    QFETCH(QString, text);
    open(0, QString(), WithPeriods());
    QString codeWhileBox;
    MessageBox::setHandler([&](const MessageBoxData& b) {
      boxes_.append({FromCp1252(b.text), FromCp1252(b.title), b.icon, Qt::ArrowCursor});
      codeWhileBox = ui().TxtZet->text();
    });
    type("ROSSI", "MARIO", date, "M", comune, "");
    calc();
    QVERIFY(!ui().TxtZet->text().isEmpty());
    if (text.isEmpty()) {
      QVERIFY(boxes_.isEmpty());
      return;
    }
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].text, text);
    QCOMPARE(boxes_[0].title, QString("Zet - Avviso"));
    QCOMPARE(codeWhileBox, ui().TxtZet->text());  // the code is shown before the box
    QCOMPARE(w_->focusWidget(), static_cast<QWidget*>(ui().TxtCgn));
    QVERIFY(!Dirty(*w_));
  }

  void moreThanAThousandPlaces() {
    open(1001);
    type("ROSSI", "MARIO", "01/01/80", "M", "C", "");
    ui().ComCalc->setFocus(Qt::OtherFocusReason);
    ui().TxtZet->setText("OLD RESULT");
    calc();
    QVERIFY(dialogTitle_.isEmpty());
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].title, QString("Zet - Avviso"));
    QCOMPARE(boxes_[0].icon, MsgIcon::Question);
    QCOMPARE(boxes_[0].mainCursor, Qt::WaitCursor);
    QCOMPARE(boxes_[0].text, QString::fromUtf8("Hai selezionato più di  1000  Comuni.\r"
                                               "Troppi per un programma così modesto.\r"
                                               "   Se vuoi una lista ragionevole\r"
                                               "   dai almeno una lettera in più\r"
                                               "       nella fase di selezione."));
    QCOMPARE(Dialog(w_->findChild<FrmRpl*>()).LstComu->count(), 1001);
    QCOMPARE(ui().TxtZet->text(), QString("OLD RESULT"));
    expectEndedWithoutPlace();
  }

  void secondRunSearchesByPrefixWithTheFetchedName() {
    open();
    type("ROSSI", "MARIO", "01/01/80", "M", "ROMA|", "");
    calc();
    QCOMPARE(ui().TxtZet->text(), QString("RSS MRA 80A01 H501 U"));
    ui().TxtProv->setFieldText("");
    calc();
    QCOMPARE(dialogTitle_, QString::fromUtf8(" Zet - Comuni selezionati n° 2 "));
    QCOMPARE(ui().TxtComu->text(), QString("ROMA"));  // Enter took the first line
    QCOMPARE(ui().TxtZet->text(), QString("RSS MRA 80A01 H501 U"));
  }

  void closingTheDialogConfirmsTheSelectedLine() {
    open();
    inDialog_ = [](FrmRpl* d) {
      Dialog(d).LstComu->setCurrentRow(1);
      d->close();
    };
    type("ROSSI", "MARIO", "01/01/80", "M", "SAN", "");
    calc();
    QCOMPARE(ui().TxtProv->text(), QString("PA"));
    QCOMPARE(ui().TxtZet->text().mid(14, 4), QString("I002"));
  }

  void foreignStateShowsEstero() {
    open();
    ui().FrmCap->setTitle("CAP");
    type("ROSSI", "MARIO", "01/01/80", "M", "francia", "");
    calc();
    QCOMPARE(ui().TxtZet->text().mid(14, 4), QString("Z110"));
    QCOMPARE(ui().LblCap->text(), QString("Estero"));
    QCOMPARE(ui().FrmCap->title(), QString());
    QCOMPARE(ui().TxtProv->text(), QString("  "));
  }

  // A screen reader speaks only what happens where the focus is: the shown result is said
  // aloud, with the captions a sighted user reads; an outcome with a box leaves it to the box.
  void theResultIsSaid_data() {
    QTest::addColumn<QString>("comune");
    QTest::addColumn<QString>("start");  // empty: nothing is said
    QTest::addColumn<QString>("end");
    QTest::newRow("comune") << "ROMA|"
                            << "Codice Fiscale: RSS MRA 80A01 H501 U. CAP: 00100"
                            << "";
    QTest::newRow("picked in the list") << "casale"
                                        << "Codice Fiscale: RSS MRA 80A01 B"
                                        << ". CAP: ";
    QTest::newRow("foreign state") << "francia"
                                   << "Codice Fiscale: RSS MRA 80A01 Z110 "
                                   << ". Estero";
    QTest::newRow("no place: the box speaks") << "roma x|"
                                              << ""
                                              << "";
  }
  void theResultIsSaid() {
    QFETCH(QString, comune);
    QFETCH(QString, start);
    QFETCH(QString, end);
    open();
    type("ROSSI", "MARIO", "01/01/80", "M", comune, "");
    Announcements heard;
    calc();
    QCOMPARE(heard.said.size(), start.isEmpty() ? 0 : 1);
    if (!start.isEmpty()) {
      QVERIFY2(heard.said[0].startsWith(start), qPrintable(heard.said[0]));
      QVERIFY2(heard.said[0].contains(end), qPrintable(heard.said[0]));
    }
    QCOMPARE(w_->focusWidget(),
             static_cast<QWidget*>(start.isEmpty() ? ui().TxtComu : ui().TxtCgn));
  }

  // The archive changes under the running program, before the search or while the list is
  // shown: a box says so, no earlier code stays beside the fields, and the program goes on.
  void archiveChangedAfterStartUp_data() {
    QTest::addColumn<bool>("whileListed");
    // 0 removed, 1 a folder in its place, 2 cut to its header, 3 garbage in its place, 4 an
    // update with one comune more, which moves every record
    QTest::addColumn<int>("change");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("says");
    const QString archiveError(" Zet - Errore di archivio ");
    const QString gone = QString::fromUtf8("non si trova più");
    const QString damaged = QString::fromUtf8("L'archivio è danneggiato o è stato sostituito.");
    QTest::newRow("removed before the search") << false << 0 << archiveError << gone;
    QTest::newRow("unreadable before the search")
        << false << 1 << archiveError << QString("Errore 21");
    QTest::newRow("cut short before the search") << false << 2 << archiveError << damaged;
    QTest::newRow("garbage before the search") << false << 3 << archiveError << damaged;
    QTest::newRow("removed while the list is shown") << true << 0 << archiveError << gone;
    // The chosen record is gone or is now another place: neither is shown as the place.
    QTest::newRow("cut short while the list is shown") << true << 2 << archiveError << damaged;
    QTest::newRow("updated while the list is shown") << true << 4 << archiveError << damaged;
  }
  void archiveChangedAfterStartUp() {
    QFETCH(bool, whileListed);
    QFETCH(int, change);
    QFETCH(QString, title);
    QFETCH(QString, says);
    open(3, QString::fromUtf8("Città"));  // the path in the box keeps its accent
    type("ROSSI", "MARIO", "01/01/80", "M", "ROMA|", "");
    calc();
    QCOMPARE(ui().LblCap->text(), QString("00100"));
    const QString path = QDir(folder_).filePath("COMUNI.ZET");
    auto changeArchive = [&] {
      switch (change) {
        case 0: QVERIFY(QFile::remove(path)); break;
        case 1: QVERIFY(QFile::remove(path) && QDir().mkdir(path)); break;
        case 2: QVERIFY(QFile::resize(path, 124)); break;
        case 3: writeArchive("Ciao, non sono un archivio.\n"); break;
        case 4: writeArchive(WriteArchive(Updated())); break;
      }
    };
    if (whileListed) {
      inDialog_ = [&](FrmRpl* d) {
        changeArchive();
        QTest::keyClick(Dialog(d).LstComu, Qt::Key_Return);
      };
    } else {
      changeArchive();
    }
    type("BIANCHI", "MARIO", "01/01/80", "M", "san", "");
    calc();
    QCOMPARE(!dialogTitle_.isEmpty(), whileListed);
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(boxes_[0].title, title);
    QCOMPARE(boxes_[0].icon, MsgIcon::Stop);
    QCOMPARE(boxes_[0].mainCursor, Qt::WaitCursor);
    QVERIFY2(boxes_[0].text.contains(says), qPrintable(boxes_[0].text));
    QVERIFY(boxes_[0].text.contains(path));
    QCOMPARE(ui().TxtComu->text(), QString("san"));
    QCOMPARE(ui().TxtZet->text(), QString());
    QCOMPARE(ui().LblCap->text(), QString());
    expectEndedWithoutPlace();
    QDir().rmdir(path);
  }

  // An archive updated while the program runs is searched by its own letter index.
  void updatedArchiveIsReadWithItsOwnIndex() {
    open();
    writeArchive(WriteArchive(Updated()));
    for (const auto& [comune, code] :
         {std::pair{"TORINO", "L219"}, std::pair{"ROMA|", "H501"}, std::pair{"ACQUI", "A002"}}) {
      type("ROSSI", "MARIO", "01/01/80", "M", comune, "");
      calc();
      QVERIFY2(boxes_.isEmpty(), qPrintable(boxes_.value(0).text));
      QCOMPARE(ui().TxtZet->text().mid(14, 4), QString(code));
    }
  }

  // Names and places with letters the keyboard gives with a diacritic, typed key by key into
  // the fields and searched in the real archive.
  void foreignLettersOnTheRealArchive_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("surname");  // as written back
    QTest::addColumn<QString>("comune");   // as the fetched place writes it
    const auto row = [](const char* tag, const char* cgn, const char* nom, const char* comu,
                        const char* code, const char* surname, const char* comune) {
      QTest::newRow(tag) << QStringList{QString::fromUtf8(cgn),
                                        QString::fromUtf8(nom),
                                        "01/01/80",
                                        "M",
                                        QString::fromUtf8(comu),
                                        ""}
                         << code << QString::fromUtf8(surname) << QString::fromUtf8(comune);
    };
    row("MÜLLER JÜRGEN", "MÜLLER", "JÜRGEN", "ROMA|", "MLL JGN 80A01 H501 G", "MÜLLER", "ROMA");
    row("NUÑEZ ZOË", "Nuñez", "Zoë", "roma|", "NNZ ZOE 80A01 H501 G", "Nuñez", "ROMA");
    // A letter outside Windows-1252 reaches the engine as its plain letter.
    row("ŁUKASIEWICZ", "ŁUKASIEWICZ", "MARIO", "ROMA|", "LKS MRA 80A01 H501 I", "LUKASIEWICZ",
        "ROMA");
    row("CHATILLON", "ROSSI", "MARIO", "CHATILLON", "RSS MRA 80A01 C294 Z", "ROSSI", "CHÂTILLON");
    row("CHÂTILLON|", "ROSSI", "MARIO", "CHÂTILLON|", "RSS MRA 80A01 C294 Z", "ROSSI", "CHÂTILLON");
    row("MACQUARIE (ISOLE)|", "ROSSI", "MARIO", "MACQUARIE (ISOLE)|", "RSS MRA 80A01 Z708 J",
        "ROSSI", "MACQUARIE (ISOLE)");
    row("TRAMIN AN DER WEINSTRASSE|", "ROSSI", "MARIO", "TRAMIN AN DER WEINSTRASSE|",
        "RSS MRA 80A01 L111 M", "ROSSI", "TRAMIN AN DER WEINSTRAßE");
  }
  void foreignLettersOnTheRealArchive() {
    QFETCH(QStringList, typed);
    QFETCH(QString, code);
    QFETCH(QString, surname);
    QFETCH(QString, comune);
    const OpenResult opened = OpenArchive(ZET_PROGRAM_DIR);
    QVERIFY2(opened.archive.has_value(), opened.failure.ArchivePath.c_str());
    w_ = std::make_unique<FrmZet>(*opened.archive);
    w_->show();
    QVERIFY(QTest::qWaitForWindowActive(w_.get()));
    const MainControls c = ui();
    ZetField* const fields[] = {c.TxtCgn, c.TxtNom, c.TxtNas, c.TxtSex, c.TxtComu, c.TxtProv};
    for (int i = 0; i < 6; ++i) {
      fields[i]->setFocus(Qt::OtherFocusReason);
      for (const QChar ch : typed[i]) {
        // A key stroke that gives the character, as a keyboard with it sends it.
        const int key =
            ch.toUpper().unicode() < 0x80 ? int(ch.toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(fields[i], &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(fields[i], &release);
      }
      QCOMPARE(fields[i]->text(), typed[i]);  // every letter typed stands in its box
    }
    calc();
    QVERIFY2(boxes_.isEmpty(), qPrintable(boxes_.value(0).text));
    QCOMPARE(c.TxtZet->text(), code);
    QCOMPARE(c.TxtCgn->text(), surname);
    QCOMPARE(c.TxtComu->text(), comune);
  }

  // The system ends the program while the command waits in a modal display: when the display
  // returns, the command touches nothing more.
  void programEndingWhileWaiting_data() {
    QTest::addColumn<QString>("comune");
    QTest::newRow("selection list") << "SAN";
    QTest::newRow("not-found box") << "NAPOLI";
  }
  void programEndingWhileWaiting() {
    QFETCH(QString, comune);
    open();
    inDialog_ = [](FrmRpl*) { EndProgram(0); };
    MessageBox::setHandler([](const MessageBoxData&) { EndProgram(0); });
    type("ROSSI", "MARIO", "01/01/80", "M", comune, "");
    ui().ComCalc->setFocus(Qt::OtherFocusReason);
    ui().TxtZet->setText("OLD RESULT");
    calc();
    QVERIFY(ProgramEnding());
    QCOMPARE(ui().TxtComu->text(), comune);  // as written back, no place fetched
    QCOMPARE(ui().TxtZet->text(), QString("OLD RESULT"));
    QVERIFY(Dirty(*w_));
    QVERIFY(w_->focusWidget() != static_cast<QWidget*>(ui().TxtComu));

    // Let the next test start a program afresh: exec() clears the request to leave every loop.
    BeginProgram();
    const Deadline deadline("the event loop to return");
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
};

QTEST_MAIN(TestComCalc)
#include "test_comcalc.moc"
