/*
 * Builds each path from the process id and a shared counter, so test programs running side by side
 * and several objects in one program get different files; binary mode on both sides keeps the
 * bytes unchanged.
 */
#include "tests/support/TempFile.h"

#include <atomic>
#include <fstream>
#include <iterator>

#include "engine/platform/Process.h"

namespace OrbTest {

TempFile::TempFile(const std::string& contents, const std::string& suffix) {
    static std::atomic<int> counter{0};
    filePath = (std::filesystem::temp_directory_path() /
                ("orb-test-" + std::to_string(OrbEngine::Process::currentId()) + "-" +
                 std::to_string(counter++) + suffix))
                   .string();
    std::ofstream out(filePath, std::ios::binary);
    out << contents;
}

TempFile::~TempFile() {
    // With an error_code, a failed removal is dropped instead of thrown from the destructor.
    std::error_code ignored;
    std::filesystem::remove(filePath, ignored);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace OrbTest
