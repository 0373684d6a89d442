#include "engine/core/Assets.h"

#include <fstream>
#include <iterator>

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
} // namespace

std::string gamePath(std::string_view path) {
    return withPrefix(GameAssetRoot, path);
}

std::string enginePath(std::string_view path) {
    return withPrefix(EngineAssetRoot, path);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::in | std::ios::binary);
    if (!file) {
        ORB_ERROR("Unable to load File: {0}", path);
        return {};
    }
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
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
