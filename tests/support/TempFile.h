// A file under the system's temporary folder, removed when the object goes; and reading a whole
// file back.
#pragma once

#include <filesystem>
#include <string>

namespace OrbTest {

class TempFile {
public:
    explicit TempFile(const std::string& contents, const std::string& suffix = ".txt");
    ~TempFile();
    const std::string& path() const { return filePath; }

private:
    std::string filePath;
};

// The whole file as bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

} // namespace OrbTest
