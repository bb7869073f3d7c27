// Ending the program: every window closes at once and no handler runs afterwards.
#pragma once

namespace zet::ui {

bool ProgramEnding();
void EndProgram(int status);

}  // namespace zet::ui
