// The main window: six input fields, the result, the CAP box and three buttons. Its controls and
// working values are its own; tests reach the controls by object name (findChild) and the
// working values by property name ("Dirty", "ArchivePath").
#pragma once
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>

#include "archive/archive.h"
#include "archive/watched_archive.h"
#include "calc/calculation.h"

class QLabel;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QPrinter;

namespace zet::ui {

class ZetField;
class FrmRpl;
class FrmVer;
class FrmLista;
class FrmComuni;
struct SheetData;

class FrmZet : public QWidget {
  Q_OBJECT
  Q_PROPERTY(bool Dirty READ dirty WRITE setDirty)
  Q_PROPERTY(QString ArchivePath READ archivePathText)

 public:
  // printTarget: where "Stampa" prints; null (the default) means the system's default printer.
  explicit FrmZet(const OpenedArchive& archive, QPrinter* printTarget = nullptr,
                  QWidget* parent = nullptr);
  ~FrmZet() override;

  // The end of the start-up: a shown result would not belong to the fields; the focus is in the
  // surname field.
  void Ready();

  // Centre on the screen from the outer size, frame included (integer division).
  void CentreOnScreen();

  // Busy pointer over this window only.
  void SetBusy(bool busy);

  // Opens "Verifica codice fiscale" (F2, or the result box's menu) over the idle window and
  // returns it; null while a dialog or a box is up.
  FrmVer* ShowVerify();

  // F3 (or the result box's menu) over the idle window: a file dialog for a list, then the list
  // window on the chosen file. Null when nothing was chosen, or while a dialog or a box is up.
  FrmLista* ShowList();
  // The list window on `path`, computing at once (the start-up's --lista too).
  FrmLista* OpenList(const QString& path);

  // F4 (or the result box's menu) over the idle window: the update of the comuni from ANPR's
  // file, or back to the installed archive. Null while a dialog or a box is up.
  FrmComuni* ShowUpdate();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The window built in steps, in this order.
  void SetUpWindow();
  void BuildFields();
  void BuildResult();
  void BuildButtons();
  void NameAndOrder();
  void WireFields();
  void ConnectCommands();

  // The buttons' handlers: reached by pressing the buttons.
  void ComCalc_Click();
  void CmdPrint_Click();
  void ComInfo_Click();

  // Event handlers of the input fields, wired through ZetField.
  void TxtCgn_Change();
  void TxtNom_Change();
  void TxtNas_Change();
  void TxtSex_Change();
  void TxtComu_Change();
  void TxtProv_Change();
  void TxtCgn_LostFocus();
  void TxtNom_LostFocus();
  void TxtNas_LostFocus();
  void TxtSex_LostFocus();
  void TxtComu_LostFocus();
  void TxtProv_LostFocus();
  void TxtCgn_KeyPress(int& KeyAscii);
  void TxtNom_KeyPress(int& KeyAscii);
  void TxtNas_KeyPress(int& KeyAscii);
  void TxtSex_KeyPress(int& KeyAscii);
  void TxtComu_KeyPress(int& KeyAscii);
  void TxtProv_KeyPress(int& KeyAscii);

  void ClearResultIfDirty();
  void EnterChainTo(QLineEdit* next);

  FrmRpl* Rpl();  // the selection dialog, created hidden on first use
  void DestroyRpl();

  // The steps of ComCalc_Click.
  calc::Typed TypedFields() const;
  ZetField* FieldOf(calc::Field field) const;
  void WriteBack(const PersonInput& person);
  std::optional<int> ChooseLine(std::size_t count);  // the row; nothing: the program is ending
  void ShowPlace(const calc::Result& result);
  void EndWithoutPlace(const MessageBoxData& box, bool clearResult);

  SheetData Sheet() const;
  // false: the program is ending. `sent` receives what to say of a sheet that went out.
  [[nodiscard]] bool PrintPrev(QString* sent = nullptr);

  bool dirty() const { return Dirty; }
  void setDirty(bool dirty) { Dirty = dirty; }
  QString archivePathText() const { return QString::fromStdString(archive_->Path()); }

  // Holds every control, so the window's contents can be disabled while a dialog parented to
  // the window stays enabled.
  QWidget* Client = nullptr;

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label9 = nullptr;
  QGroupBox* FrmCap = nullptr;
  QLabel* LblCap = nullptr;
  QGroupBox* Frame1 = nullptr;
  QLineEdit* TxtZet = nullptr;
  ZetField* TxtCgn = nullptr;
  ZetField* TxtNom = nullptr;
  ZetField* TxtNas = nullptr;
  ZetField* TxtSex = nullptr;
  ZetField* TxtComu = nullptr;
  ZetField* TxtProv = nullptr;
  QPushButton* ComInfo = nullptr;
  QPushButton* CmdPrint = nullptr;
  QPushButton* ComCalc = nullptr;

  // A shown result belongs to the fields until one of them is edited.
  bool Dirty = true;

  // The one archive of the window, its code check and its list windows; a list's worker holds
  // its own share, as it may end after the window.
  std::shared_ptr<WatchedArchive> archive_;
  std::string installedArchive_;  // the program folder's, which an update leaves as it is
  QPrinter* printTarget_ = nullptr;
  FrmRpl* rpl_ = nullptr;
};

}  // namespace zet::ui
