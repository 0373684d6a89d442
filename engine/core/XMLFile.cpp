#include "engine/core/XMLFile.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace OrbEngine {

XMLFile::XMLFile(const std::string& path) {
    const std::string text = readFile(path);
    parseResult = document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    // An empty text (missing or empty file) needs no second report; a broken one gets its reason.
    if (!parseResult && !text.empty())
        ORB_ERROR("{0}: not well-formed XML ({1} at byte {2}); using what was read before the error", path,
                  parseResult.description(), parseResult.offset);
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
