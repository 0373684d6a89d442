// The console the engine writes its log to. pause() is the end-of-run and after-a-fatal-error
// prompt: on a terminal it waits for one key; with redirected input (scripts, pipes, CI) it
// returns at once so that nothing ever hangs.
#pragma once

namespace OrbEngine::Console {

bool stdinIsTerminal();
bool stdoutIsTerminal();
void pause();

} // namespace OrbEngine::Console
