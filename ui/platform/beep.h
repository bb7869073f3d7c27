#pragma once

namespace zet::ui {

void Beep();
int BeepCount();  // how many beeps so far; for tests

}  // namespace zet::ui
