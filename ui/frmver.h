// "Verifica codice fiscale": one field for a code and a plain-text report that follows it as it
// is typed (valid or not and why, sex, birth date, place, omocodia), and on request the
// comparison with the person typed in the main window. Esc or the close button close it; it
// never writes into the main window.
#pragma once
#include <QDialog>
#include <functional>
#include <string>

#include "archive/watched_archive.h"
#include "calc/calculation.h"
#include "calc/verification.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace zet::ui {

class ZetField;

class FrmVer : public QDialog {
  Q_OBJECT
 public:
  // person: the six texts of the main window, read at each comparison.
  // archive: the main window's, which outlives the dialog.
  FrmVer(WatchedArchive& archive, std::function<calc::Typed()> person, QWidget* parent);

  QString Report() const;

 private:
  // The dialog built in steps, in this order.
  QLabel* BuildCodeField();
  QLabel* BuildReport();
  void BuildButtons();
  void LayOut(QLabel* codeLabel, QLabel* reportLabel);
  void Connect();

  // The buttons' handlers: reached by pressing the buttons.
  void CmdConf_Click();
  void CmdCopy_Click();
  void UpdateReport();
  void SayVerdict();
  calc::PersonComparison CompareWithTyped(const CodeCheck& check);

  WatchedArchive& archive_;
  std::function<calc::Typed()> person_;
  bool comparing_ = false;  // once asked, the comparison follows every edit of the code

  // What a screen reader is told: the verdict once the code has stopped changing, and only when
  // it differs from the one last said; the comparison's closing sentence when it is asked for.
  QTimer* verdictPause_ = nullptr;
  QString verdict_;
  QString verdictSaid_;
  QString comparisonSummary_;

  // Tests find them by these object names.
  ZetField* TxtCod = nullptr;        // the code
  QPlainTextEdit* TxtRep = nullptr;  // the report, read-only
  QPushButton* CmdConf = nullptr;    // "Confronta con i dati"
  QPushButton* CmdCopy = nullptr;    // "Copia il rapporto"
  QPushButton* CmdClose = nullptr;   // "Chiudi"
};

}  // namespace zet::ui
