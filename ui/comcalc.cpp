// The calculation command: from the typed fields to the shown code.
#include "ui/frmzet.h"
namespace zet::ui {
void FrmZet::ComCalc_Click() {}
}  // namespace zet::ui
