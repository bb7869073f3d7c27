// Placeholder until the window lands.
#include "ui/frmzet.h"
#include <QCloseEvent>
#include "ui/frmrpl.h"
namespace zet::ui {
FrmZet::FrmZet(const OpenedArchive& a, QWidget* parent)
    : QWidget(parent), ArchivePath(a.ArchivePath), Header(a.header) {}
FrmZet::~FrmZet() = default;
void FrmZet::CentreOnScreen() {}
void FrmZet::SetBusy(bool) {}
FrmRpl* FrmZet::Rpl() {
  if (!rpl_) rpl_ = new FrmRpl(this);
  return rpl_;
}
void FrmZet::DestroyRpl() {
  delete rpl_;
  rpl_ = nullptr;
}
void FrmZet::ComInfo_Click() {}
void FrmZet::closeEvent(QCloseEvent* e) { e->accept(); }
}  // namespace zet::ui
