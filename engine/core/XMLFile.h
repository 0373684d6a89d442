// A parsed XML document, cached by its full relative path in the resource manager.
// A missing or malformed file gives an empty or partial document; consumers find the
// elements they look for missing and apply their own fallbacks.
#pragma once

#include <memory>
#include <string>

#include <pugixml.hpp>

#include "engine/core/ResourceManager.h"

namespace OrbEngine {

class XMLFile {
public:
    XMLFile() = default;
    // Reads the file with readFile and parses it as UTF-8 with pugixml's default options. A file
    // that is not well-formed logs the reason and where it was found.
    explicit XMLFile(const std::string& path);
    // Parses text that did not come from a file (tests, tools).
    static std::unique_ptr<XMLFile> fromString(const std::string& text);

    pugi::xml_document document;
    pugi::xml_parse_result parseResult;
};

// The XML cache's loader: reads and parses the file at the key's path.
template <>
std::unique_ptr<XMLFile> loadResource<XMLFile>(const std::string& key);

} // namespace OrbEngine
