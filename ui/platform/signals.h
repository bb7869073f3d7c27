// The end of the session (SIGTERM, SIGHUP) and Ctrl+C in a terminal (SIGINT) end the program as
// closing its window does: every box and the list close, a calculation stops where it waits, the
// lock is released and the exit status is 0.
#pragma once

namespace zet::ui {

// Once the application object exists; a second call does nothing.
void EndOnSessionSignals();

}  // namespace zet::ui
