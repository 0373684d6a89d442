#include "engine/core/Assets.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace OrbEngine {

namespace {
std::string withPrefix(std::string_view prefix, std::string_view path) {
    if (path.starts_with(prefix))
        return std::string(path);
    std::string result(prefix);
    result += path;
    return result;
}

AssetRoots& roots() {
    static AssetRoots current;
    return current;
}

void endWithSlash(std::string& folder) {
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
}
} // namespace

void setAssetRoots(AssetRoots newRoots) {
    endWithSlash(newRoots.engine);
    endWithSlash(newRoots.game);
    roots() = std::move(newRoots);
}

const AssetRoots& assetRoots() {
    return roots();
}

std::string gamePath(std::string_view path) {
    return withPrefix(roots().game, path);
}

std::string enginePath(std::string_view path) {
    return withPrefix(roots().engine, path);
}

std::string engineAssetsProblem() {
    std::error_code error;
    const std::string shaders = enginePath("shaders");
    if (std::filesystem::is_directory(shaders, error))
        return {};
    return "the engine's data folder \"" + roots().engine +
           "\" has no shaders/ folder (set AssetRoots::engine to the engine's installed data, "
           "share/OrbEngine/ of its prefix)";
}

std::string readFile(const std::string& path) {
    // A folder opens like a file on some systems, and reading it fails: it cannot be loaded either.
    std::error_code ec;
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file || std::filesystem::is_directory(path, ec)) {
        ORB_ERROR("Unable to load File: {0}", path);
        return {};
    }
    // Stream insertion turns a read error into a failed stream (iterating the buffer would throw).
    std::ostringstream contents;
    contents << file.rdbuf();
    std::string text = std::move(contents).str();
    // Text mode semantics on every platform: CR LF becomes LF.
    std::string::size_type out = 0;
    for (std::string::size_type in = 0; in < text.size(); ++in) {
        if (text[in] == '\r' && in + 1 < text.size() && text[in + 1] == '\n')
            continue;
        text[out++] = text[in];
    }
    text.resize(out);
    return text;
}

} // namespace OrbEngine
