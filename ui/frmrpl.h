// The comune selection dialog: pick one of 2..1000 candidate lines. No cancel: every way of
// closing it confirms the selected line. Under the list, the selected line's period in words,
// with a warning when the place did not exist on the birth date.
#pragma once
#include <QDialog>
#include <QMargins>
#include <QStringList>
#include <optional>

class QListWidget;
class QPushButton;
class QLabel;

namespace zet::ui {

// One line of the list and what the dialog tells of it.
struct RplLine {
  QString text;             // as listed
  QString spoken;           // what a screen reader says of it; empty: the text
  QString period;           // in words, shown under the list while the line is selected
  bool notAtBirth = false;  // the place did not exist on the birth date
};

class FrmRpl : public QDialog {
  Q_OBJECT
 public:
  explicit FrmRpl(QWidget* parent);  // created hidden; caption "Zet - Ricerca del Comune"

  // The lines of the last search, held hidden until the next search replaces them; `first` is
  // the line selected when the dialog is shown.
  void SetLines(const QList<RplLine>& lines, int first = 0);
  void SetLines(const QStringList& lines);

  // Shows the held lines under the caption, the first line chosen by SetLines selected, centred
  // and modal, until a line is confirmed. Gives the confirmed line's row (-1 if none was
  // selected), or nothing when the program ends or the dialog is destroyed meanwhile: then the
  // caller must touch nothing more.
  [[nodiscard]] std::optional<int> Choose(const QString& caption);

  // "Attenzione: non esisteva alla data di nascita (comune dal 22/01/2024)".
  static QString PeriodLabel(const RplLine& line);

 protected:
  void closeEvent(QCloseEvent* event) override;   // Form_QueryUnload
  void keyPressEvent(QKeyEvent* event) override;  // Esc does nothing
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The dialog built in steps, in this order.
  void BuildList();
  void BuildHeadings();
  void BuildPeriodLine();
  void NameAndOrder();
  void Connect();

  void CmdRpl_Click();
  // Centre on the screen from the outer size, frame included (integer division).
  void CentreOnScreen();
  void ShowModal();  // returns when the dialog has been hidden by a confirmation
  static QMargins FrameMargins(const QWidget* window);
  void ShowPeriod(int row);
  bool recentre_ = false;  // until the window manager has framed the shown dialog
  QMargins centredFrame_;
  QList<RplLine> lines_;
  int first_ = 0;

  // Tests find them by these object names; the labels are "Lblrpl0" .. "Lblrpl3".
  QListWidget* LstComu = nullptr;
  QPushButton* CmdRpl = nullptr;
  QLabel* PicRpl = nullptr;
  QLabel* Lblrpl[4] = {nullptr, nullptr, nullptr, nullptr};
  QLabel* LblPer = nullptr;  // the selected line's period
};

}  // namespace zet::ui
