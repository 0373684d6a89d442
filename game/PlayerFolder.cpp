#include "game/PlayerFolder.h"

#include <utility>

namespace Game {

namespace {
std::string& folderSetting() {
    static std::string folder;
    return folder;
}
} // namespace

void setPlayerFolder(std::string folder) {
    folderSetting() = std::move(folder);
}

const std::string& playerFolder() {
    return folderSetting();
}

} // namespace Game
