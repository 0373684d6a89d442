// Registration of the game's scripts under the names scene files use.
#pragma once

namespace Game {

// Inserts every game script into the engine context's script registry. This is the first use
// of the engine context, so it also creates the physics core before the window exists.
void registerGameScripts();

} // namespace Game
