// Ending the program: every window closes at once and no handler runs afterwards.
#pragma once

namespace zet::ui {

bool ProgramEnding();
void EndProgram(int status);
void BeginProgram();  // a new run: the program is not ending (tests run several in one process)

}  // namespace zet::ui
