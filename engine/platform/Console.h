// The console the engine writes its log to. pause() is the end-of-run and after-a-fatal-error
// prompt: on a terminal it waits for one key; with redirected input (scripts, pipes, CI) it
// returns at once so that nothing ever hangs.
#pragma once

namespace OrbEngine::Console {

// Whether standard input is a terminal (a person could press a key).
bool stdinIsTerminal();
// Whether standard output is a terminal (the log is coloured then).
bool stdoutIsTerminal();
// Waits for a key when a person is at the console (standard input is a terminal); returns at once otherwise.
void pause();

} // namespace OrbEngine::Console
