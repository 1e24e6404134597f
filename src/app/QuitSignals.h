// The signals that ask a program to end (closing its terminal or logging out: SIGHUP;
// Ctrl+C, Ctrl+\: SIGINT, SIGQUIT; kill: SIGTERM; SIGUSR1, SIGUSR2, SIGALRM, whose
// default is to end it too) end the app the way its close button does: the take in
// progress is saved, then the app quits. The handler only notes which signal came; the
// drivers look at it between frames. A second signal, while that save runs, changes
// nothing. A write to a closed pipe (SIGPIPE) or past a file-size limit (SIGXFSZ) is a
// failed write with its line, not the end of the app.
#pragma once

namespace app {

// Once, before the drivers start (and before SDL, which then leaves the signals alone).
void CatchQuitSignals();
// The first of those signals that came; 0 while none did.
int QuitSignal();
// "SIGHUP" and so on.
const char* QuitSignalName(int signal);

}  // namespace app
