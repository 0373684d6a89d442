/*
 * Gives a test its own folder and makes it the working directory, which the whole process shares.
 * Objects that overlap must therefore end in reverse order, since each one restores the directory
 * it found.
 */
#include "tests/support/TempAssetDir.h"

#include <atomic>
#include <fstream>

#include "engine/platform/Process.h"

namespace OrbTest {

TempAssetDir::TempAssetDir() {
    // The process id separates test programs running at once, the counter separates objects within
    // one.
    static std::atomic<int> counter{0};
    dir = std::filesystem::temp_directory_path() /
          ("orb-assets-" + std::to_string(OrbEngine::Process::currentId()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir / "assets/engine/shaders");
    std::filesystem::create_directories(dir / "assets/game");
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
}

TempAssetDir::~TempAssetDir() {
    // Leave the folder before deleting it: Windows refuses to remove a current directory.
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void TempAssetDir::write(const std::string& relative, const std::string& contents) const {
    const auto path = dir / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

} // namespace OrbTest
