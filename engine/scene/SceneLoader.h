// The scene-file loader: fills a freshly constructed Scene from an XML document, creating
// entities and components in document order (depth first: an entity, its components, its
// children, then its next sibling). Component side effects happen as they are read: a script's
// onCreate runs before the next component element is read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Entity.h"

namespace pugi {
class xml_node;
}

namespace OrbEngine {

class Scene;
class XMLFile;

// Loads every child element of the document's first "Scene" element as a root entity.
// `path` names the file in error messages.
void loadSceneContent(Scene& scene, const XMLFile& file, const std::string& path);

// Walks the document as loadSceneContent would, creating nothing, and returns the first problem
// that would stop that load, with the file, entity, element, attribute and value; nothing when
// there is none. Beyond the values of the file itself it checks that named scripts are
// registered, named model, image and font files exist (fonts are opened), a model already loaded
// has the named nodes and animation, and some camera is primary. With `loadAssets`, model files
// and sky images not yet cached are loaded into their caches here (this needs the GL context), so
// a broken one is reported instead of ending the load, and a model's nodes and animations are
// checked too; without it, problems inside those files are not found.
std::optional<std::string> checkSceneContent(const XMLFile& file, const std::string& path,
                                             bool loadAssets = false);

// What a check notes when it reads a camera with primary="true" (ComponentElement::checkState):
// a file without one is refused.
struct PrimaryCameraSeen {
    bool seen = false;
};

// Loads one entity element (and its children) under `parent` (0 = root). Entities nested more than
// 1000 levels deep are fatal.
Entity loadEntity(Scene& scene, Entity parent, const pugi::xml_node& element, const std::string& path);

// Value syntaxes of scene files. The optional results are empty when the text cannot be
// converted; the loader turns that into a fatal error naming file, element, attribute and text.
namespace SceneValues {
// "x y z" with single spaces; "5" gives (5, 5, 5) and "1 2" gives (1, 2, 1).
std::optional<glm::vec3> parseVector(std::string_view text);
// "#RRGGBB": the first character is skipped, the rest read as hexadecimal.
std::optional<glm::vec3> parseColor(std::string_view text);
// True exactly when the first character is 1, t, T, y or Y.
bool parseBool(std::string_view text);
// C strtod; text that is not a number gives 0.
float parseFloat(std::string_view text);
// Whether the whole text (white space around it aside) is one number in strtod's syntax, so that
// parseFloat reads all of it ("2x" and "bright" are not; "nan" and "inf" are, and the reader
// refuses them as not finite).
bool isNumberText(std::string_view text);
// "true", "false", "yes", "no", "1" or "0", in any case: the words parseBool reads as meant.
bool isBooleanWord(std::string_view text);
// Split at every comma, pieces unchanged; a trailing comma adds no empty name.
std::vector<std::string> parseNameList(std::string_view text);
} // namespace SceneValues

} // namespace OrbEngine
