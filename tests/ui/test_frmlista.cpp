// The list window on a small workbook saved by LibreOffice, with the real archive: opening by F3,
// the computation's progress and counts, an ambiguous row settled through the selection dialog,
// rows edited in place, saving and reading the saved workbook back with openpyxl, the question
// before closing, and a stop part-way through a long list.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "announcements.h"
#include "controls.h"
#include "deadline.h"
#include "engine/fiscal_code.h"
#include "ui/frmlista.h"
#include "ui/frmrpl.h"
#include "ui/frmzet.h"
#include "ui/listdialogs.h"
#include "ui/platform/messagebox.h"
#include "ui/platform/qttexts.h"
#include "ui/textedge.h"

using namespace zet;
using namespace zet::ui;
using namespace zet::ui::testing;

namespace {

constexpr int kOutcome = 0, kComune = 5, kProvince = 6, kCode = 7, kBirthDate = 3;

// Runs `answer` on the first modal window of type T shown from now on, once it is active.
template <typename T>
void WhenShown(QObject* context, std::function<void(T*)> answer) {
  auto* timer = new QTimer(context);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, context, [timer, answer] {
    auto* shown = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!shown || !shown->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    answer(shown);
  });
  timer->start();
}

}  // namespace

class TestFrmLista : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  std::unique_ptr<FrmZet> main_;
  QPointer<FrmLista> list_;
  QList<MessageBoxData> boxes_;

  QString listPath() const { return dir_.filePath(QStringLiteral("lista.xlsx")); }

  QTableView* table() const { return Find<QTableView>(list_, "TblLista"); }
  QAbstractItemModel* model() const { return table()->model(); }
  QString counts() const { return Find<QLabel>(list_, "LblConti")->text(); }

  // The table's line of the row whose surname is `surname`; -1 when not shown.
  int lineOf(const QString& surname) const {
    for (int r = 0; r < model()->rowCount(); ++r)
      if (model()->index(r, 1).data().toString() == surname) return r;
    return -1;
  }
  QString cell(const QString& surname, int column) const {
    const int r = lineOf(surname);
    return r < 0 ? QStringLiteral("<not shown>") : model()->index(r, column).data().toString();
  }

  void open(const QString& path) {
    list_ = main_->OpenList(path);
    QVERIFY(list_);
    QVERIFY(QTest::qWaitForWindowActive(list_));
    const Deadline deadline("the list to be computed");
    QTRY_VERIFY_WITH_TIMEOUT(!list_->property("Computing").toBool(), 20000);
  }

  // Enter on the row with that surname, as a user does.
  void enterOn(const QString& surname, int column = kOutcome) {
    const int r = lineOf(surname);
    QVERIFY2(r >= 0, qPrintable(surname));
    table()->setFocus();
    table()->setCurrentIndex(model()->index(r, column));
    QTest::keyClick(table(), Qt::Key_Return);
  }

  // The saved workbook's first sheet, read by openpyxl: one line per row, cells joined by "|".
  QStringList readBack(const QString& path, const QString& sheet = QString()) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "b = openpyxl.load_workbook(sys.argv[1])\n"
                                 "s = b[sys.argv[2]] if sys.argv[2] else b.worksheets[0]\n"
                                 "print(','.join(b.sheetnames))\n"
                                 "for r in s.iter_rows(values_only=True):\n"
                                 "  print('|'.join('' if v is None else str(v) for v in r))\n"),
                  path, sheet});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
      qWarning("openpyxl: %s", python.readAllStandardError().constData());
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'),
                                                                   Qt::SkipEmptyParts);
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    // The columns the window remembers go to a folder of the test's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("config"))));
    InstallItalianQtTexts();
    const OpenResult opened = OpenArchive(ZET_PROGRAM_DIR "/");
    QVERIFY2(opened.archive.has_value(), "build the archive first (target comuni_archive)");
    main_ = std::make_unique<FrmZet>(*opened.archive);
    main_->show();
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
  }

  void init() {
    boxes_.clear();
    MessageBox::setHandler([this](const MessageBoxData& b) { boxes_.append(b); });
    QFile::remove(listPath());
    QVERIFY(QFile::copy(QStringLiteral(ZET_SOURCE_DIR "/tests/ui/data/lista.xlsx"), listPath()));
  }

  void cleanup() {
    if (list_) {
      list_->setAttribute(Qt::WA_DeleteOnClose, false);
      delete list_;
    }
    MessageBox::clearHandler();
  }

  void f3AndTheResultMenuOpenAList() {
    // The result box's menu names the key beside the code check's entry.
    auto* result = Find<QLineEdit>(main_.get(), "TxtZet");
    QMetaObject::invokeMethod(result, [result] {
      emit result->customContextMenuRequested(QPoint(2, 2));
    }, Qt::QueuedConnection);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList entries;
    for (QAction* a : menu->actions()) entries << a->objectName();
    QVERIFY(entries.indexOf("open-list") == entries.indexOf("verify-code") + 1);
    QCOMPARE(menu->findChild<QAction*>("open-list")->text(),
             QStringLiteral("Calcola una &lista...\tF3"));
    menu->close();

    WhenShown<QFileDialog>(this, [this](QFileDialog* dialog) {
      QCOMPARE(dialog->objectName(), QStringLiteral("DlgApri"));
      QVERIFY(dialog->nameFilters().first().contains("*.xlsx *.ods *.csv"));
      dialog->selectFile(listPath());
      static_cast<QDialog*>(dialog)->accept();  // the file dialog's own checks run too
    });
    const Deadline deadline("the file dialog of F3");
    QTest::keyClick(main_.get(), Qt::Key_F3);
    list_ = main_->findChild<FrmLista*>();
    QVERIFY(list_);
    QCOMPARE(list_->windowTitle(), QStringLiteral("Zet - Lista"));
    QCOMPARE(list_->property("ListPath").toString(), listPath());
    QTRY_VERIFY_WITH_TIMEOUT(!list_->property("Computing").toBool(), 20000);
  }

  void computesWithProgressAndCounts() {
    Announcements heard;
    open(listPath());
    auto* progress = Find<QProgressBar>(list_, "PrgLista");
    QCOMPARE(progress->value(), progress->maximum());
    QVERIFY(!Find<QPushButton>(list_, "CmdStop")->isEnabled());
    QCOMPARE(counts(), QStringLiteral("6 righe: 2 ok, 1 errore, 1 ambiguo, 1 non trovato, 1 vuota. "
                                      "Da sistemare: 3."));
    // With rows to settle the table opens on them alone, in the list's order.
    auto* only = Find<QCheckBox>(list_, "ChkDaSistemare");
    QVERIFY(only->isChecked());
    QCOMPARE(model()->rowCount(), 3);
    QCOMPARE(cell("Verdi", kOutcome), QStringLiteral("ambiguo"));
    QCOMPARE(cell("Bianchi", kOutcome), QStringLiteral("errore"));
    QCOMPARE(cell("Neri", kOutcome), QStringLiteral("non trovato"));
    QCOMPARE(model()->headerData(lineOf("Verdi"), Qt::Vertical).toInt(), 3);  // the sheet's row
    QVERIFY(table()->hasFocus());
    // Said once the window is the user's, without leaving the table.
    QTRY_COMPARE(heard.said, QStringList{"Calcolo finito: 6 righe. " + counts()});
    // Every row, with its code.
    only->click();
    QCOMPARE(model()->rowCount(), 6);
    QCOMPARE(cell("Rossi", kOutcome), QStringLiteral("ok"));
    QCOMPARE(cell("Rossi", kCode), QStringLiteral("RSSMRA80A01H501U"));
    QCOMPARE(cell("Gialli", kCode), QStringLiteral("GLLPLA60C03L219K"));
  }

  void ambiguousRowSettledThroughTheDialog() {
    open(listPath());
    Announcements heard;
    int shown = 0;
    WhenShown<FrmRpl>(this, [&shown](FrmRpl* dialog) {
      QListWidget* lines = Dialog(dialog).LstComu;
      shown = lines->count();
      // The keyboard only: down to VIGNOLA (TN), then Enter.
      while (lines->currentRow() < lines->count() - 1 &&
             !lines->currentItem()->text().contains("(TN) "))
        QTest::keyClick(lines, Qt::Key_Down);
      QTest::keyClick(lines, Qt::Key_Return);
    });
    {
      const Deadline deadline("the selection dialog");
      enterOn("Verdi");
    }
    QVERIFY2(shown >= 2, "VIGNOLA (MO) and VIGNOLA (TN) at least");
    QCOMPARE(cell("Verdi", kOutcome), QStringLiteral("ok, sistemata"));
    QCOMPARE(cell("Verdi", kCode), QStringLiteral("VRDNNA25E55L884V"));
    QTRY_VERIFY2(!heard.said.filter("Riga 3: ok, sistemata, VRDNNA25E55L884V, VIGNOLA (TN)").isEmpty(),
                 qPrintable(heard.said.join(" / ")));
    QVERIFY(counts().contains("1 sistemata"));
    QVERIFY(counts().endsWith("Da sistemare: 2."));
    QVERIFY(list_->property("Unsaved").toBool());
  }

  void rowsEditedInPlace() {
    open(listPath());
    // Not found: Enter opens the comune with the core's suggestion first; Enter takes it, and
    // its province with it.
    enterOn("Neri");
    auto* combo = table()->findChild<QComboBox*>("CmbComune");
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("REGGIO NELL'EMILIA (RE)"));
    QTest::keyClick(combo, Qt::Key_Return);
    QTRY_COMPARE(cell("Neri", kOutcome), QStringLiteral("ok, sistemata"));
    QCOMPARE(cell("Neri", kComune), QStringLiteral("REGGIO NELL'EMILIA"));
    QCOMPARE(cell("Neri", kProvince), QStringLiteral("RE"));
    QCOMPARE(cell("Neri", kCode), QStringLiteral("NREGLI85R50H223T"));

    // An error: the date typed again in its cell.
    const int r = lineOf("Bianchi");
    table()->setCurrentIndex(model()->index(r, kBirthDate));
    QTest::keyClick(table(), Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "28/02/1990");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(cell("Bianchi", kOutcome), QStringLiteral("ok, sistemata"));
    QCOMPARE(cell("Bianchi", kCode), QStringLiteral("BNCLCU90B28F205P"));

    // Edited back into a fault, a row is no longer settled.
    table()->setCurrentIndex(model()->index(r, kBirthDate));
    QTest::keyClick(table(), Qt::Key_F2);
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "30/02/1990");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(cell("Bianchi", kOutcome), QStringLiteral("errore"));
    QVERIFY(cell("Bianchi", kCode).isEmpty());
  }

  void savesTheWorkbookBesideTheOriginal() {
    open(listPath());
    WhenShown<FrmRpl>(this, [](FrmRpl* dialog) {
      QTest::keyClick(Dialog(dialog).LstComu, Qt::Key_Return);
    });
    enterOn("Verdi");
    QCOMPARE(cell("Verdi", kOutcome), QStringLiteral("ok, sistemata"));
    const QString settledCode = cell("Verdi", kCode);

    QString proposed;
    WhenShown<QFileDialog>(this, [&proposed](QFileDialog* dialog) {
      QCOMPARE(dialog->objectName(), QStringLiteral("DlgSalva"));
      proposed = dialog->selectedFiles().value(0);
      static_cast<QDialog*>(dialog)->accept();  // the file dialog's own checks run too
    });
    QVERIFY(QTest::qWaitForWindowActive(list_));  // back from the selection dialog
    {
      const Deadline deadline("the save dialog");
      QTest::keyClick(table(), Qt::Key_S, Qt::ControlModifier);
    }
    QCOMPARE(proposed, dir_.filePath(QStringLiteral("lista con codici.xlsx")));
    QTRY_VERIFY_WITH_TIMEOUT(!list_->property("Saving").toBool(), 20000);
    QVERIFY(boxes_.isEmpty());
    QVERIFY(!list_->property("Unsaved").toBool());

    const QStringList sheet = readBack(proposed);
    QVERIFY2(sheet.size() >= 8, qPrintable(sheet.join('\n')));
    QCOMPARE(sheet[0], QStringLiteral("Dipendenti,Note"));  // the other sheet kept
    QVERIFY(sheet[1].startsWith("COGNOME|NOME|Data di nascita|Sesso|Comune di nascita|Prov.|"));
    const auto rowOf = [&sheet](const char* surname) {
      for (const QString& line : sheet)
        if (line.startsWith(QLatin1String(surname) + '|')) return line;
      return QString();
    };
    QVERIFY2(rowOf("Rossi").contains("|RSSMRA80A01H501U|"), qPrintable(rowOf("Rossi")));
    QVERIFY2(rowOf("Verdi").contains('|' + settledCode + '|'), qPrintable(rowOf("Verdi")));
    QVERIFY2(rowOf("Neri").contains("non_trovato"), qPrintable(rowOf("Neri")));
    // The list itself is left as it was.
    QCOMPARE(readBack(listPath()).size(), 8);
    QVERIFY(!readBack(listPath()).join('\n').contains("RSSMRA80A01H501U"));
  }

  // Qt's own words in the save dialog and in its question about a file that exists are Italian.
  void saveDialogSpeaksItalian() {
    open(listPath());
    const QString existing = dir_.filePath(QStringLiteral("lista con codici.xlsx"));
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("archivio")));
    {
      QFile file(existing);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("da non perdere");
    }
    QStringList labels, question, buttons;
    WhenShown<QFileDialog>(this, [&](QFileDialog* dialog) {
      for (const char* name : {"fileTypeLabel", "fileNameLabel", "lookInLabel"})
        labels << Find<QLabel>(dialog, name)->text();
      for (QAbstractButton* b : Find<QDialogButtonBox>(dialog, "buttonBox")->buttons())
        labels << b->text();
      // The kind of a folder in the list of files, filled in as the folder is read.
      auto* files = Find<QTreeView>(dialog, "treeView");
      const auto kindOf = [files](const QString& name) {
        for (int r = 0; r < files->model()->rowCount(files->rootIndex()); ++r) {
          if (files->model()->index(r, 0, files->rootIndex()).data().toString() == name)
            return files->model()->index(r, 2, files->rootIndex()).data().toString();
        }
        return QString();
      };
      QTRY_VERIFY(!kindOf("archivio").isEmpty());
      labels << kindOf("archivio");
      WhenShown<QMessageBox>(this, [&](QMessageBox* box) {
        question << box->text();
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        box->button(QMessageBox::No)->click();
      });
      static_cast<QDialog*>(dialog)->accept();  // the file exists: Qt asks before replacing it
      dialog->reject();
    });
    {
      const Deadline deadline("the save dialog and its question");
      QTest::keyClick(table(), Qt::Key_S, Qt::ControlModifier);
    }
    QCOMPARE(labels, (QStringList{"File di tipo:", "&Nome del file:", "Cerca in:", "&Salva",
                                  "Annulla", "Cartella"}));
    QCOMPARE(question,
             QStringList{QString::fromUtf8("lista con codici.xlsx esiste già.\nVuoi sostituirlo?")});
    QCOMPARE(buttons, (QStringList{QString::fromUtf8("&Sì"), "&No"}));
    QVERIFY(!list_->property("Saving").toBool());
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("da non perdere"));
  }

  // A workbook with a list on two sheets: the window asks which, and says the one it read.
  void asksWhichSheet() {
    const QString path = dir_.filePath(QStringLiteral("due mesi.xlsx"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, openpyxl\n"
                                 "b = openpyxl.Workbook()\n"
                                 "b.active.title = 'Note'\n"
                                 "b.active.append(['Elenco del personale'])\n"
                                 "for name, who in (('Gennaio', 'Rossi'), ('Febbraio', 'Bianchi')):\n"
                                 "  s = b.create_sheet(name)\n"
                                 "  s.append(['Aggiornato al 31/01/2026'])\n"
                                 "  s.append(['Cognome', 'Nome', 'Data di nascita', 'Sesso', 'Comune', 'Prov.'])\n"
                                 "  s.append([who, 'Mario', '01/01/1980', 'M', 'Roma', 'RM'])\n"
                                 "b.save(sys.argv[1])\n"),
                  path});
    QVERIFY(python.waitForFinished(30000) && python.exitCode() == 0);
    QStringList offered;
    WhenShown<QDialog>(this, [&offered](QDialog* dialog) {
      QCOMPARE(dialog->objectName(), QStringLiteral("FrmFoglio"));
      auto* sheets = Find<QListWidget>(dialog, "LstFogli");
      for (int i = 0; i < sheets->count(); ++i) offered << sheets->item(i)->text();
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheets));
      QTest::keyClick(sheets, Qt::Key_Down);
      QTest::keyClick(sheets, Qt::Key_Return);
    });
    list_ = main_->OpenList(path);
    const Deadline deadline("the sheet question and the list");
    QTRY_VERIFY_WITH_TIMEOUT(Find<QPushButton>(list_, "CmdSalva")->isEnabled(), 20000);
    QCOMPARE(offered, (QStringList{"Gennaio", "Febbraio"}));
    QCOMPARE(Find<QLabel>(list_, "LblFile")->text(),
             QStringLiteral("Lista: due mesi.xlsx, foglio Febbraio"));
    QCOMPARE(model()->rowCount(), 1);
    QCOMPARE(cell("Bianchi", kCode), QStringLiteral("BNCMRA80A01H501A"));
    QVERIFY(boxes_.isEmpty());
  }

  // Two columns that may both be the birth place refuse the list; "Colonne..." says which is,
  // the list is computed again, and the same header is read so from then on.
  void columnsChosenAndRemembered() {
    const QString path = dir_.filePath(QStringLiteral("ufficio.csv"));
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("Cognome;Nome;Data di nascita;Sesso;Comune;Luogo di nascita;Provincia;Matricola\n"
                 "Rossi;Mario;01/01/1980;M;Milano;Roma;RM;17\n");
    }
    open(path);
    QTRY_COMPARE(boxes_.size(), 1);  // the refusal, naming both columns
    QVERIFY2(FromCp1252(boxes_[0].text).contains("Luogo di nascita"), boxes_[0].text.c_str());
    auto* colonne = Find<QPushButton>(list_, "CmdColonne");
    QVERIFY(colonne->isEnabled());
    QCOMPARE(colonne->text(), QStringLiteral("C&olonne..."));

    QStringList shown;
    WhenShown<FrmColonne>(this, [&shown](FrmColonne* dialog) {
      // Each role a combo with its label, so a screen reader names it and Alt+letter reaches it.
      for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (auto* combo = qobject_cast<QComboBox*>(label->buddy()))
          shown << label->text() + ' ' + combo->currentText();
      }
      auto* comune = Find<QComboBox>(dialog, "Cmb_comune");
      comune->setCurrentIndex(comune->findText("Luogo di nascita"));
      Find<QPushButton>(dialog, "ok")->click();
    });
    {
      const Deadline deadline("the columns dialog and the list again");
      QTest::mouseClick(colonne, Qt::LeftButton);
      QTRY_VERIFY_WITH_TIMEOUT(Find<QPushButton>(list_, "CmdSalva")->isEnabled(), 20000);
    }
    shown.sort();  // in the order the list core gives its roles
    QCOMPARE(shown, (QStringList{"&Cognome: Cognome", "&Data di nascita: Data di nascita",
                                 "&Nome: Nome", "&Provincia: Provincia", "&Sesso: Sesso",
                                 "Co&mune di nascita: Comune", "Codice &fiscale: (nessuna)",
                                 "Codice del &luogo: (nessuna)", "Stato &estero: (nessuna)"}));
    QCOMPARE(cell("Rossi", kCode), QStringLiteral("RSSMRA80A01H501U"));
    QCOMPARE(list_->windowTitle(), QStringLiteral("Zet - Lista"));  // no longer refused
    QVERIFY(!Find<QLineEdit>(list_, "TxtMotivo")->isVisible());
    QCOMPARE(Find<QLabel>(list_, "LblColonne")->text(),
             QStringLiteral("Colonne non usate: Comune, Matricola."));
    QCOMPARE(boxes_.size(), 1);

    // Opened again: the same header is read as chosen, with no refusal.
    list_->setAttribute(Qt::WA_DeleteOnClose, false);
    delete list_;
    open(path);
    QCOMPARE(boxes_.size(), 1);
    QCOMPARE(cell("Rossi", kCode), QStringLiteral("RSSMRA80A01H501U"));
  }

  // A list refused for a column not recognised: "Colonne..." names it.
  void columnNamedForAListRefused() {
    const QString path = dir_.filePath(QStringLiteral("origine.csv"));
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("Cognome;Nome;Data di nascita;Sesso;Origine;Provincia\n"
                 "Rossi;Mario;01/01/1980;M;Roma;RM\n");
    }
    open(path);
    QTRY_COMPARE(boxes_.size(), 1);
    QVERIFY2(FromCp1252(boxes_[0].text).contains("comune"), boxes_[0].text.c_str());
    WhenShown<FrmColonne>(this, [](FrmColonne* dialog) {
      auto* comune = Find<QComboBox>(dialog, "Cmb_comune");
      QCOMPARE(comune->currentText(), QStringLiteral("(nessuna)"));
      comune->setCurrentIndex(comune->findText("Origine"));
      Find<QPushButton>(dialog, "ok")->click();
    });
    const Deadline deadline("the columns dialog and the list again");
    Find<QPushButton>(list_, "CmdColonne")->click();
    QTRY_VERIFY_WITH_TIMEOUT(Find<QPushButton>(list_, "CmdSalva")->isEnabled(), 20000);
    QCOMPARE(cell("Rossi", kCode), QStringLiteral("RSSMRA80A01H501U"));
  }

  // A totals row is counted as zet-cf counts it; the warning on the list and a column whose
  // name ends in a dot read as sentences.
  void totalsRowAndWarningsAsSentences() {
    const QString path = dir_.filePath(QStringLiteral("totali.csv"));
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("Cognome;Nome;Data di nascita;Sesso;Comune;Matr.\n"
                 "Rossi;Mario;01/01/1980;M;Roma;17\n"
                 "Totale;;;;;1\n");
    }
    open(path);
    QCOMPARE(counts(), QStringLiteral("2 righe: 1 ok, 1 di totale. Nessuna riga da sistemare."));
    QCOMPARE(Find<QLabel>(list_, "LblColonne")->text(), QStringLiteral("Colonne non usate: Matr."));
    QCOMPARE(Find<QLabel>(list_, "LblStato")->text(),
             QStringLiteral("Calcolo finito: 2 righe. La lista non ha la colonna provincia: un "
                            "comune trovato per il solo nome potrebbe essere di un'altra "
                            "provincia."));
    QCOMPARE(cell("Totale", kOutcome), QStringLiteral("totale"));
  }

  void asksBeforeClosingWithUnsavedSettlements() {
    open(listPath());
    WhenShown<FrmRpl>(this, [](FrmRpl* dialog) {
      QTest::keyClick(Dialog(dialog).LstComu, Qt::Key_Return);
    });
    enterOn("Verdi");
    // Annulla: the window stays, with its settlement.
    WhenShown<QMessageBox>(this, [](QMessageBox* box) {
      QCOMPARE(box->objectName(), QStringLiteral("BoxChiudi"));
      box->findChild<QPushButton*>("cancel")->click();
    });
    {
      const Deadline deadline("the question before closing");
      QVERIFY(!list_->close());
    }
    QVERIFY(list_ && list_->isVisible());
    // Closing the program asks too.
    WhenShown<QMessageBox>(this, [](QMessageBox* box) {
      box->findChild<QPushButton*>("cancel")->click();
    });
    {
      const Deadline deadline("the question when the program closes");
      QVERIFY(!main_->close());
    }
    QVERIFY(main_->isVisible());
    // Non salvare: it closes.
    WhenShown<QMessageBox>(this, [](QMessageBox* box) {
      box->findChild<QPushButton*>("discard")->click();
    });
    {
      const Deadline deadline("the question before closing");
      QVERIFY(list_->close());
    }
  }

  void stopsPartWay() {
    // A list long enough that the stop comes before its end, however fast the computing: every
    // tenth row a comune of its own that no place bears, each looked for with its suggestions.
    const QString path = dir_.filePath(QStringLiteral("lunga.csv"));
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QByteArray text = "cognome;nome;data di nascita;sesso;comune;provincia\n";
      for (int i = 0; i < 300000; ++i) {
        QByteArray comune = "Roma";
        if (i % 10 == 0) {
          comune = "Qz";
          for (int n = i; n > 0; n /= 26) comune += static_cast<char>('a' + n % 26);
        }
        text += "Rossi;Mario;01/01/1980;M;" + comune + ";RM\n";
      }
      file.write(text);
    }
    list_ = main_->OpenList(path);
    // Once read: a stop while the file is still read lets the reading go, with no list shown.
    QTRY_VERIFY_WITH_TIMEOUT(Find<QLabel>(list_, "LblStato")->text().startsWith("Calcolo:"), 60000);
    Find<QPushButton>(list_, "CmdStop")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!list_->property("Computing").toBool(), 60000);
    QVERIFY2(Find<QLabel>(list_, "LblStato")->text().startsWith("Calcolo interrotto"),
             qPrintable(Find<QLabel>(list_, "LblStato")->text()));
    QVERIFY2(counts().contains("non calcolate"), qPrintable(counts()));
    QVERIFY(boxes_.isEmpty());
    // Closing while a long list is read or computed ends its work without waiting for the end.
    list_->setAttribute(Qt::WA_DeleteOnClose, false);
    delete list_;
    list_ = main_->OpenList(path);
    const Deadline deadline("a window closed while computing");
    QVERIFY(list_->close());
  }

  void aLongReadingIsLetGo() {
    // A workbook that is mostly one comment of 100 MB: seconds to read.
    const QString path = dir_.filePath(QStringLiteral("commento.xlsx"));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\n"
                                 "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                 "  z.writestr('xl/workbook.xml', '<workbook xmlns:r=\"r\"><sheets>"
                                 "<sheet name=\"F\" r:id=\"a\"/></sheets></workbook>')\n"
                                 "  z.writestr('xl/_rels/workbook.xml.rels', '<Relationships>"
                                 "<Relationship Id=\"a\" Target=\"worksheets/s.xml\"/></Relationships>')\n"
                                 "  z.writestr('xl/worksheets/s.xml', '<worksheet><sheetData/><!-- ' + "
                                 "'x' * 100000000 + ' --></worksheet>')\n"),
                  path});
    QVERIFY(python.waitForFinished(60000) && python.exitCode() == 0);
    // Interrompi while it is read: the window is free at once, and the reading stops.
    list_ = main_->OpenList(path);
    QVERIFY(list_);
    Find<QPushButton>(list_, "CmdStop")->click();
    QCOMPARE(Find<QLabel>(list_, "LblStato")->text(), QStringLiteral("Lettura interrotta."));
    QVERIFY(!list_->property("Computing").toBool());
    QVERIFY(boxes_.isEmpty());
    QVERIFY(list_->close());
    // Chiudi while it is read: closed without waiting for the reading.
    list_ = main_->OpenList(path);
    QVERIFY(list_);
    QVERIFY(list_->property("Computing").toBool());
    QVERIFY(list_->close());
  }

  void memoryNotToBeHadIsABoxAndTheWindowStays() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer ends the program on an allocation it cannot make");
#endif
    QFile overcommit(QStringLiteral("/proc/sys/vm/overcommit_memory"));
    if (overcommit.open(QIODevice::ReadOnly) && overcommit.readAll().trimmed() == "1")
      QSKIP("this system promises any memory asked for");
    // A list of a terabyte that takes no room on the disk: room to read it cannot be had.
    const QString path = dir_.filePath(QStringLiteral("enorme.csv"));
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QVERIFY(file.resize(qint64{1} << 40));
    }
    list_ = main_->OpenList(path);
    QVERIFY(list_);
    QTRY_VERIFY_WITH_TIMEOUT(!list_->property("Computing").toBool(), 20000);
    QTRY_COMPARE(boxes_.size(), 1);
    QVERIFY2(FromCp1252(boxes_[0].text).startsWith(QStringLiteral("Memoria insufficiente")),
             boxes_[0].text.c_str());
    QVERIFY(list_->isVisible());
    QVERIFY(list_->close());
  }
};

QTEST_MAIN(TestFrmLista)
#include "test_frmlista.moc"
