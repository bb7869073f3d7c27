// The windows' controls found by object name and their working values by property name, so
// tests reach a window as a user does, through what it shows, never through its members.
#pragma once
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtGlobal>

#include "ui/field.h"

namespace zet::ui::testing {

template <typename T>
T* Find(const QObject* window, const char* name) {
  T* found = window ? window->findChild<T*>(QLatin1String(name)) : nullptr;
  if (!found) qFatal("no control named %s", name);
  return found;
}

// The main window's controls.
struct MainControls {
  explicit MainControls(const QWidget* w)
      : Client(Find<QWidget>(w, "Client")),
        Label1(Find<QLabel>(w, "Label1")),
        Label2(Find<QLabel>(w, "Label2")),
        Label3(Find<QLabel>(w, "Label3")),
        Label4(Find<QLabel>(w, "Label4")),
        Label5(Find<QLabel>(w, "Label5")),
        Label6(Find<QLabel>(w, "Label6")),
        Label8(Find<QLabel>(w, "Label8")),
        Label9(Find<QLabel>(w, "Label9")),
        FrmCap(Find<QGroupBox>(w, "FrmCap")),
        LblCap(Find<QLabel>(w, "LblCap")),
        Frame1(Find<QGroupBox>(w, "Frame1")),
        TxtZet(Find<QLineEdit>(w, "TxtZet")),
        TxtCgn(Find<ZetField>(w, "TxtCgn")),
        TxtNom(Find<ZetField>(w, "TxtNom")),
        TxtNas(Find<ZetField>(w, "TxtNas")),
        TxtSex(Find<ZetField>(w, "TxtSex")),
        TxtComu(Find<ZetField>(w, "TxtComu")),
        TxtProv(Find<ZetField>(w, "TxtProv")),
        ComInfo(Find<QPushButton>(w, "ComInfo")),
        CmdPrint(Find<QPushButton>(w, "CmdPrint")),
        ComCalc(Find<QPushButton>(w, "ComCalc")) {}

  QWidget* Client;
  QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label8, *Label9;
  QGroupBox* FrmCap;
  QLabel* LblCap;
  QGroupBox* Frame1;
  QLineEdit* TxtZet;
  ZetField *TxtCgn, *TxtNom, *TxtNas, *TxtSex, *TxtComu, *TxtProv;
  QPushButton *ComInfo, *CmdPrint, *ComCalc;
};

// The selection dialog's controls.
struct DialogControls {
  explicit DialogControls(const QWidget* d)
      : LstComu(Find<QListWidget>(d, "LstComu")),
        CmdRpl(Find<QPushButton>(d, "CmdRpl")),
        PicRpl(Find<QLabel>(d, "PicRpl")),
        Lblrpl{Find<QLabel>(d, "Lblrpl0"), Find<QLabel>(d, "Lblrpl1"), Find<QLabel>(d, "Lblrpl2"),
               Find<QLabel>(d, "Lblrpl3")} {}

  QListWidget* LstComu;
  QPushButton* CmdRpl;
  QLabel* PicRpl;
  QLabel* Lblrpl[4];
};
inline DialogControls Dialog(const QWidget* d) { return DialogControls(d); }

// The main window's flag that binds a shown result to the fields.
inline bool Dirty(const QObject& w) { return w.property("Dirty").toBool(); }
inline void SetDirty(QObject& w, bool dirty) { w.setProperty("Dirty", dirty); }

}  // namespace zet::ui::testing
