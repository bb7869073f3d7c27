// The program's own 32 x 32 icon, shared by both windows.
#pragma once
#include <QIcon>
#include <QPixmap>

namespace zet::ui {

QPixmap ZetPixmap();  // 32 x 32
QIcon ZetIcon();

}  // namespace zet::ui
