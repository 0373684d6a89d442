// A temporary folder with its own assets/ tree that becomes the working directory while the
// object lives, so tests can give the engine files without touching the repository.
#pragma once

#include <filesystem>
#include <string>

namespace OrbTest {

class TempAssetDir {
public:
    TempAssetDir();
    ~TempAssetDir();
    // Writes `contents` to `relative` (e.g. "assets/engine/shaders/a_vertex.glsl").
    void write(const std::string& relative, const std::string& contents) const;
    const std::filesystem::path& root() const { return dir; }

private:
    std::filesystem::path dir;
    std::filesystem::path previous;
};

} // namespace OrbTest
