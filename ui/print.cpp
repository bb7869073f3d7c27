// Placeholder until printing lands.
#include "ui/frmzet.h"
namespace zet::ui {
void FrmZet::CmdPrint_Click() {}
void FrmZet::PrintPrev() {}
}  // namespace zet::ui
