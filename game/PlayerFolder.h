// The player's folder of this run ("orb-maze" in the user's configuration folder, see
// engine/platform/UserFiles.h), where the saved options and the best results live. The entry
// point sets it before the first scene; empty (tools, tests that do not set it) means nothing of
// the player's is read or saved. Main thread only.
#pragma once

#include <string>

namespace Game {

void setPlayerFolder(std::string folder);
const std::string& playerFolder();
// The path of a file in the player's folder, in the system's own form; empty without a folder.
std::string playerFile(const char* name);

} // namespace Game
