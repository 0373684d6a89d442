/*
 * Keeps one folder path for the whole process and builds file paths inside it; without a folder,
 * playerFile() returns an empty string.
 */
#include "game/PlayerFolder.h"

#include <filesystem>
#include <utility>

namespace Game {

namespace {
std::string& folderSetting() {
    // Created at the first call, so static initialisation order does not matter.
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

std::string playerFile(const char* name) {
    if (folderSetting().empty())
        return {};
    return (std::filesystem::path(folderSetting()) / name).string();
}

} // namespace Game
