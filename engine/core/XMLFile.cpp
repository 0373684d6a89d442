#include "engine/core/XMLFile.h"

#include "engine/core/Assets.h"

namespace OrbEngine {

XMLFile::XMLFile(const std::string& path) {
    const std::string text = readFile(path);
    parseResult = document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
}

std::unique_ptr<XMLFile> XMLFile::fromString(const std::string& text) {
    auto file = std::make_unique<XMLFile>();
    file->parseResult =
        file->document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    return file;
}

template <>
std::unique_ptr<XMLFile> loadResource<XMLFile>(const std::string& key) {
    return std::make_unique<XMLFile>(key);
}

} // namespace OrbEngine
