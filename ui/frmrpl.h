// The comune selection dialog: pick one of 2..1000 candidate lines. No cancel: every way of
// closing it confirms the selected line.
#pragma once
#include <QDialog>
#include <QMargins>
#include <QStringList>
#include <optional>

class QListWidget;
class QPushButton;
class QLabel;

namespace zet::ui {

class FrmRpl : public QDialog {
  Q_OBJECT
 public:
  explicit FrmRpl(QWidget* parent);  // created hidden; caption "Zet - Ricerca del Comune"

  // The lines of the last search, held hidden until the next search replaces them.
  void SetLines(const QStringList& lines);

  // Shows the held lines under the caption, line 0 selected, centred and modal, until a line is
  // confirmed. Gives the confirmed line (empty if none was selected), or nothing when the program
  // ends or the dialog is destroyed meanwhile: then the caller must touch nothing more.
  [[nodiscard]] std::optional<QString> Choose(const QString& caption);

 protected:
  void closeEvent(QCloseEvent* event) override;   // Form_QueryUnload
  void keyPressEvent(QKeyEvent* event) override;  // Esc does nothing
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void CmdRpl_Click();
  // Centre on the screen from the outer size, frame included (integer division).
  void CentreOnScreen();
  void ShowModal();  // returns when the dialog has been hidden by a confirmation
  static QMargins FrameMargins(const QWidget* window);
  bool recentre_ = false;  // until the window manager has framed the shown dialog
  QMargins centredFrame_;

  // Tests find them by these object names; the labels are "Lblrpl0" .. "Lblrpl3".
  QListWidget* LstComu = nullptr;
  QPushButton* CmdRpl = nullptr;
  QLabel* PicRpl = nullptr;
  QLabel* Lblrpl[4] = {nullptr, nullptr, nullptr, nullptr};
};

}  // namespace zet::ui
