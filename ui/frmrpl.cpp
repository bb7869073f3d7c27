// Placeholder until the dialog lands.
#include "ui/frmrpl.h"
#include <QCloseEvent>
#include <QListWidget>
namespace zet::ui {
FrmRpl::FrmRpl(QWidget* parent) : QDialog(parent) { LstComu = new QListWidget(this); }
void FrmRpl::ShowModal() { exec(); }
void FrmRpl::CmdRpl_Click() { hide(); }
void FrmRpl::closeEvent(QCloseEvent* e) { e->accept(); }
void FrmRpl::keyPressEvent(QKeyEvent* e) { QDialog::keyPressEvent(e); }
bool FrmRpl::eventFilter(QObject* w, QEvent* e) { return QDialog::eventFilter(w, e); }
}  // namespace zet::ui
