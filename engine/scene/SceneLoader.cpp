/*
 * Turns a parsed scene document into entities and components, or walks it in the same way just to
 * find out whether that would work. Both modes share one recursive walk, and a LoadRun carries the
 * mode, the file name and the first problem through it. For a component element the walk looks up
 * a reader in the ComponentRegistry and hands it a ComponentElement that points back to the run;
 * the reader's attribute calls go through ElementReader, which reports failures to that run. An
 * entity's components are read before its children, and a check stops walking once a problem is
 * recorded.
 */
#include "engine/scene/SceneLoader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>

#include <glm/gtc/constants.hpp>
#include <pugixml.hpp>

#include "engine/assets/MeshVertices.h"
#include "engine/core/Assets.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Log.h"
#include "engine/core/XMLFile.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScriptRegistry.h"

namespace OrbEngine {

namespace SceneValues {

namespace {
// One piece of a vector: the C library's single-precision conversion, which skips leading
// white space and stops at the first character that cannot continue the number. A piece
// without a number cannot be converted.
std::optional<float> parsePiece(std::string_view piece) {
    // The copy supplies the terminating zero strtof needs; a string_view into the middle of a text
    // has none.
    const std::string text(piece);
    const char* begin = text.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    // No character was consumed, so there is no number. Text after a number is accepted: "3abc"
    // gives 3.
    if (end == begin)
        return std::nullopt;
    return value;
}
} // namespace

std::optional<glm::vec3> parseVector(std::string_view text) {
    const auto firstSpace = text.find(' ');
    const std::string_view first = text.substr(0, firstSpace);
    // Pieces that are not found keep the whole text, and the conversion reads just its first
    // number. For "1 2" the third piece stays "1 2" and gives 1.
    std::string_view second = text;
    std::string_view third = text;
    if (firstSpace != std::string_view::npos) {
        // Exactly one space is skipped. In "1  2 3" the rest starts with a space, so the second
        // piece is empty and the whole vector is refused. In "1 2 3 4" the third piece is "3 4",
        // which reads as 3.
        const std::string_view afterFirst = text.substr(firstSpace + 1);
        const auto secondSpace = afterFirst.find(' ');
        second = afterFirst.substr(0, secondSpace);
        if (secondSpace != std::string_view::npos)
            third = afterFirst.substr(secondSpace + 1);
    }
    auto x = parsePiece(first);
    auto y = parsePiece(second);
    auto z = parsePiece(third);
    if (!x || !y || !z)
        return std::nullopt;
    return glm::vec3(*x, *y, *z);
}

std::optional<glm::vec3> parseColor(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    // The first character is dropped whatever it is, so "FF8000" without its # is read as F8000
    // and gives a red of 15/255 instead of 1.
    const std::string digits(text.substr(1));
    const char* begin = digits.c_str();
    char* end = nullptr;
    const unsigned long v = std::strtoul(begin, &end, 16);
    if (end == begin)
        return std::nullopt;
    // The lowest 24 bits are split into bytes: "#FF8000" gives (1, 128/255, 0). Digits are not
    // counted, so "#FFF" is 000FFF and gives (0, 15/255, 1).
    return glm::vec3(static_cast<float>((v >> 16) & 255) / 255.0f,
                     static_cast<float>((v >> 8) & 255) / 255.0f, static_cast<float>(v & 255) / 255.0f);
}

bool parseBool(std::string_view text) {
    if (text.empty())
        return false;
    const char c = text.front();
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

float parseFloat(std::string_view text) {
    const std::string copy(text);
    return static_cast<float>(std::strtod(copy.c_str(), nullptr));
}

bool isNumberText(std::string_view text) {
    const std::string copy(text);
    const char* begin = copy.c_str();
    char* end = nullptr;
    std::strtod(begin, &end);
    if (end == begin)
        return false;
    // strtod skips white space before the number but not after it, so trailing blanks are stepped
    // over here; "2.5 " passes, while "2x" stops at the x and fails.
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    return *end == '\0';
}

bool isBooleanWord(std::string_view text) {
    std::string word(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes beyond ASCII can be where char is signed.
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word == "true" || word == "false" || word == "yes" || word == "no" || word == "1" || word == "0";
}

std::vector<std::string> parseNameList(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // A comma at the very end puts start at the text's size and ends the loop, while an empty
    // piece in the middle is kept: "a,,b," gives "a", "" and "b". Empty text gives an empty list.
    while (start < text.size()) {
        const auto comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            names.emplace_back(text.substr(start));
            break;
        }
        names.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

} // namespace SceneValues

namespace {

using namespace SceneValues;

// One walk over a scene file. Building creates the entities and components, and a problem in the
// file ends the process; checking creates nothing and keeps the first problem instead.
class LoadRun {
public:
    // A null scene is what makes the run a check. The path is held by reference, so the caller's
    // string must outlive the run.
    LoadRun(Scene* scene, const std::string& path, bool loadAssets = false)
        : scene(scene), path(path), loadAssets(loadAssets) {}

    bool building() const { return scene != nullptr; }
    bool failed() const { return !problem.empty(); }
    // Returns to the caller when checking, so code after a failure must be able to go on with a
    // stand-by value. Later failures are dropped, since they may merely follow from the first.
    void fail(const std::string& message) {
        if (building())
            FatalError(message);
        if (problem.empty())
            problem = message;
    }

    Scene* const scene;
    const std::string& path;
    const bool loadAssets; // a check loads what is not cached yet (checkSceneContent)
    std::string problem;

    // What a check keeps track of in place of a scene.
    Entity lastEntity = NullEntity;
    std::unordered_set<std::string> entityIds;
    // One slot per type for the whole walk, filled through stateSlot. shared_ptr<void> keeps the
    // right deleter for whatever type is stored.
    std::unordered_map<std::type_index, std::shared_ptr<void>> states; // ComponentElement::checkState
};

std::string entityLabel(Entity entity, const pugi::xml_node& componentElement) {
    // Two steps up from the component: first its <Components> list, then the entity element. An
    // absent id prints as an empty string.
    const pugi::xml_attribute id = componentElement.parent().parent().attribute("id");
    return "entity " + std::to_string(entity) + " (id \"" + id.value() + "\")";
}

// Attribute access with the scene file's rules: the first occurrence of a name counts, and a
// present but empty value counts as present. A value that does not parse fails the run (and
// reads as a neutral value when the run only checks).
class ElementReader {
public:
    // The run travels as an untyped pointer, because LoadRun is known in this file alone. The
    // reader holds references into the element and the run, so it is made afresh for a call and
    // not kept.
    explicit ElementReader(const ComponentElement& in)
        : element(in.element), entity(in.entity), run(*static_cast<LoadRun*>(in.load)) {}

    std::string string(const char* name, const std::string& fallback) const {
        auto a = element.attribute(name);
        return a ? std::string(a.value()) : fallback;
    }
    // Text that is not wholly one number keeps the file rules' value (what strtod reads from its
    // start, 0 for no number at all) and is reported; a number that is not finite as a float
    // ("nan", "inf", "1e39") reads as 0, reported. A boolean that is not one of the usual words
    // keeps the first-character rule's value, reported.
    float number(const char* name, float fallback) const {
        auto a = element.attribute(name);
        if (!a)
            return fallback;
        const float value = parseFloat(a.value());
        // Tested before the text check because "nan" and "1e39" are complete numbers to
        // isNumberText and would otherwise pass without a report.
        if (!std::isfinite(value)) {
            report(name, "not a finite number; read as 0", a.value());
            return 0.0f;
        }
        if (!isNumberText(a.value()))
            report(name, "not a number; read as " + fmt::format("{}", value), a.value());
        return value;
    }
    bool boolean(const char* name, bool fallback) const {
        auto a = element.attribute(name);
        if (!a)
            return fallback;
        // The value comes from the first character even when the word is unusual: "on" reads as
        // false and "tomato" as true, both reported.
        const bool value = parseBool(a.value());
        if (!isBooleanWord(a.value()))
            report(name, value ? "not true or false; read as true" : "not true or false; read as false",
                   a.value());
        return value;
    }
    glm::vec3 vector(const char* name, const char* fallbackText) const {
        auto a = element.attribute(name);
        const char* value = a ? a.value() : fallbackText;
        // A null fallback makes the attribute required. An attribute that is present but empty
        // does not fall back; it goes to parseVector and fails there.
        if (!value) {
            fail(name, "missing", "");
            return glm::vec3(0.0f);
        }
        auto parsed = parseVector(value);
        if (!parsed) {
            fail(name, "not a vector of three numbers", value);
            return glm::vec3(0.0f);
        }
        return *parsed;
    }
    glm::vec3 color(const char* name) const {
        auto a = element.attribute(name);
        // A missing colour is white and no problem; an empty one reaches parseColor and fails.
        if (!a)
            return glm::vec3(1.0f);
        auto parsed = parseColor(a.value());
        if (!parsed) {
            fail(name, "not a colour #RRGGBB", a.value());
            return glm::vec3(1.0f);
        }
        return *parsed;
    }

    void fail(const char* attribute, const char* problem, const std::string& value) const {
        run.fail(run.path + ": <" + element.name() + "> " + attribute + " \"" + value + "\": " + problem);
    }
    // A value the load goes on with, logged once: by the load that builds the scene (a reload's
    // check that comes before it stays quiet).
    void report(const char* attribute, const std::string& problem, const std::string& value) const {
        // The run's problem is left alone, so a value reported here does not make a check refuse
        // the file.
        if (run.building())
            ORB_ERROR("{0}: {1} <{2}> {3} \"{4}\": {5}", run.path, entityLabel(entity, element),
                      element.name(), attribute, value, problem);
    }

private:
    const pugi::xml_node& element;
    const Entity entity;
    LoadRun& run;
};

bool fileExists(const std::string& path) {
    std::error_code error;
    // The error_code overload does not throw: a path that cannot be examined counts as absent, and
    // so does a directory.
    return std::filesystem::is_regular_file(path, error);
}

#if defined(_MSC_VER)
#define ORB_NOINLINE __declspec(noinline)
#else
#define ORB_NOINLINE __attribute__((noinline))
#endif

// Reads one component element; false for an element name that is not a component (ignored). Kept
// out of line: inlined into the recursive entity walk, the reader's locals would sit in each
// level's stack frame, and a file nested a thousand levels deep would overflow the stack (it did
// under AddressSanitizer, whose frames are larger).
ORB_NOINLINE bool loadComponent(LoadRun& run, Entity entity, const pugi::xml_node& element) {
    const ComponentType* type = ComponentRegistry::get().byElement(element.name());
    if (!type || !type->read)
        return false;
    ComponentElement in(run.scene, entity, element, &run);
    type->read(in);
    // True means the element was a known component, not that it was read without trouble; when
    // checking, the caller must look at run.failed() as well.
    return true;
}

// Entities are loaded (and later updated and destroyed) recursively, one stack frame per level; a
// file nested deeper than this would overflow the stack.
constexpr int MaxEntityDepth = 1000;

Entity loadEntityAt(LoadRun& run, Entity parent, const pugi::xml_node& element, int depth) {
    const std::string& path = run.path;
    if (depth > MaxEntityDepth) {
        run.fail(path + ": entities nested more than " + std::to_string(MaxEntityDepth) + " levels deep");
        return NullEntity;
    }
    const pugi::xml_attribute id = element.attribute("id");
    const pugi::xml_attribute tag = element.attribute("tag");

    Entity entity = NullEntity;
    if (Scene* scene = run.scene) {
        // An id attribute that is present but empty is still passed on as an id; without the
        // attribute, the overload that takes no id is used.
        if (parent != NullEntity)
            entity = id ? scene->createEntity(parent, id.value()) : scene->createEntity(parent);
        else
            entity = id ? scene->createEntity(std::string(id.value())) : scene->createEntity();
        if (tag)
            scene->setTag(entity, tag.value());
    } else {
        // A check numbers entities by counting up in document order, so its messages can name them
        // without a scene. Two entities that both have id="" count as duplicates.
        entity = ++run.lastEntity;
        if (id && !run.entityIds.insert(id.value()).second)
            run.fail(path + ": entity " + std::to_string(entity) + ": id \"" + id.value() +
                     "\" is already used by another entity");
    }

    // The first <Components> element is used. Without one this is a null node, the loop does not
    // run, and the entity fails the transform test below.
    const pugi::xml_node componentList = element.child("Components");
    std::unordered_set<std::string_view> kinds; // checking: each component kind once per entity
    bool transform = false;
    for (pugi::xml_node component = componentList.first_child(); component && !run.failed();
         component = component.next_sibling()) {
        // Comments, stray text and unknown elements are skipped before they can count towards the
        // duplicate or transform rules.
        if (component.type() != pugi::node_element || !loadComponent(run, entity, component))
            continue;
        const std::string_view kind = component.name();
        transform = transform || kind == "TransformComponent";
        if (run.building())
            continue;
        const std::string where =
            path + ": entity " + std::to_string(entity) + " (id \"" + id.value() + "\")";
        // The set holds what has been read so far, so order matters for the controller: one placed
        // before its collider is refused even though the entity has both.
        if (!kinds.insert(kind).second)
            run.fail(where + " has two <" + component.name() + "> elements");
        // The controller takes its shape from the collider read before it.
        if (kind == "CharacterControllerComponent" && !kinds.contains("BoxColliderComponent") &&
            !kinds.contains("CapsuleColliderComponent"))
            run.fail(where + " <CharacterControllerComponent> needs a <BoxColliderComponent> or "
                             "<CapsuleColliderComponent> before it");
    }
    if (run.failed())
        return entity;
    // A build asks the scene itself; a check has just the flag gathered in the loop above.
    if (run.building() ? !run.scene->has<TransformComponent>(entity) : !transform) {
        const std::string detail = path + ": entity " + std::to_string(entity) + " (id \"" + id.value() +
                                   "\") has no <TransformComponent>";
        if (!run.building()) {
            run.fail(detail);
            return entity;
        }
        // Logged separately because the fatal message does not say which entity is at fault.
        ORB_ERROR("{0}", detail);
        FatalError("Every entity must contain a TransformComponent!");
    }

    // Children come last, so the parent's transform and other components exist by the time a child
    // is created. Elements with other names are passed over at this level.
    for (pugi::xml_node child = element.child("Entity"); child && !run.failed();
         child = child.next_sibling("Entity"))
        loadEntityAt(run, entity, child, depth + 1);
    return entity;
}

} // namespace

Entity loadEntity(Scene& scene, Entity parent, const pugi::xml_node& element, const std::string& path) {
    int depth = 1;
    // Counts the ancestors so that the depth limit also holds for an entity added below an
    // existing one: under a parent at level 3, the new entity starts at 4.
    for (Entity e = parent; e != NullEntity; e = scene.getParent(e))
        ++depth;
    LoadRun run(&scene, path);
    return loadEntityAt(run, parent, element, depth);
}

void loadSceneContent(Scene& scene, const XMLFile& file, const std::string& path) {
    const pugi::xml_node root = file.document.child("Scene");
    // Child elements of the scene are taken as entities whatever their name. Without a <Scene>
    // element the loop has nothing to do and the scene stays empty.
    for (pugi::xml_node element = root.first_child(); element; element = element.next_sibling()) {
        if (element.type() == pugi::node_element)
            loadEntity(scene, NullEntity, element, path);
    }
}

std::optional<std::string> checkSceneContent(const XMLFile& file, const std::string& path, bool loadAssets) {
    // One run covers the whole document, so duplicate ids and noted states are seen across root
    // entities.
    LoadRun run(nullptr, path, loadAssets);
    const pugi::xml_node root = file.document.child("Scene");
    if (!root)
        return path + ": no <Scene> element";
    for (pugi::xml_node element = root.first_child(); element && !run.failed();
         element = element.next_sibling()) {
        if (element.type() == pugi::node_element)
            loadEntityAt(run, NullEntity, element, 1);
    }
    // The mere existence of the slot counts, not the value of its seen field, so a reader must ask
    // for this state only when it has found a primary camera. The test has to wait until the walk
    // is over, as the camera may be anywhere.
    if (!run.failed() && !run.states.contains(typeid(PrimaryCameraSeen)))
        run.fail(path + ": no <CameraComponent> with primary=\"true\": the scene could not be drawn");
    if (run.failed())
        return run.problem;
    return std::nullopt;
}

std::string ComponentElement::string(const char* name, const std::string& fallback) const {
    return ElementReader(*this).string(name, fallback);
}

float ComponentElement::number(const char* name, float fallback) const {
    return ElementReader(*this).number(name, fallback);
}

bool ComponentElement::boolean(const char* name, bool fallback) const {
    return ElementReader(*this).boolean(name, fallback);
}

float ComponentElement::angle(const char* name, float fallbackDegrees) const {
    // The fallback is in degrees too and is converted like a value from the file: 90 gives about
    // 1.571.
    return ElementReader(*this).number(name, fallbackDegrees) * glm::pi<float>() / 180.0f;
}

glm::vec3 ComponentElement::vector(const char* name, const char* fallbackText) const {
    return ElementReader(*this).vector(name, fallbackText);
}

glm::vec3 ComponentElement::color(const char* name) const {
    return ElementReader(*this).color(name);
}

std::vector<std::string> ComponentElement::names(const char* name) const {
    // An absent attribute reads as empty text and so gives an empty list, without a failure.
    return parseNameList(element.attribute(name).value());
}

bool ComponentElement::loadsAssets() const {
    return static_cast<LoadRun*>(load)->loadAssets;
}

const std::string& ComponentElement::file() const {
    return static_cast<LoadRun*>(load)->path;
}

std::string ComponentElement::where() const {
    return file() + ": " + entityLabel(entity, element) + " <" + element.name() + ">";
}

void ComponentElement::fail(const std::string& problem) const {
    // Puts the element's location in front; callers whose message already has it use failWith, or
    // it would appear twice.
    failWith(where() + ": " + problem);
}

void ComponentElement::failWith(const std::string& message) const {
    static_cast<LoadRun*>(load)->fail(message);
}

std::shared_ptr<void>& ComponentElement::stateSlot(const std::type_info& type) const {
    // Asking creates an empty slot if there is none. The reference stays valid when other types
    // are added later, because unordered_map does not move its elements.
    return static_cast<LoadRun*>(load)->states[std::type_index(type)];
}

void ComponentElement::checkModel(const std::string& mesh, const std::vector<std::string>& nodes,
                                  const std::string* animation) const {
    if (building())
        return;
    const std::string here = where();
    const BuiltinMeshName parsed = parseBuiltinMeshName(mesh);
    if (parsed.kind == BuiltinMeshName::Kind::Invalid) {
        failWith(here + ": built-in mesh \"" + mesh + "\": " + parsed.problem);
        return;
    }
    // A built-in shape has no file behind it, so its node and animation names are not checked.
    if (parsed.kind != BuiltinMeshName::Kind::Model)
        return;
    ResourceManager& resources = ResourceManager::current();
    // The cache key is the name as written in the scene file, while the file test needs the full
    // path from gamePath. A cached model skips both the file test and the import.
    if (!resources.has<MeshVertices>(mesh)) {
        if (!fileExists(gamePath(mesh))) {
            failWith(here + ": model file \"" + gamePath(mesh) + "\" does not exist");
            return;
        }
        // Without permission to load, the check ends with the file's existence; names inside the
        // model stay unchecked.
        if (!loadsAssets())
            return;
        std::string problem;
        std::unique_ptr<MeshVertices> loaded = importModel(mesh, &problem);
        if (!loaded) {
            failWith(here + ": " + problem);
            return;
        }
        // Stored under the same key the lookup below uses, with ownership passing to the cache, so
        // the model is not imported again for the next element that names it.
        resources.add<MeshVertices>(mesh, std::move(loaded));
    }
    const MeshVertices& loaded = *resources.get<MeshVertices>(mesh);
    for (const std::string& node : nodes)
        if (!node.empty() && !loaded.nodeIndexByName.contains(node))
            failWith(here + ": model \"" + mesh + "\" has no node named \"" + node + "\"");
    // A null pointer asks nothing about animations. An empty name asks for at least one animation
    // in the model, and any other name must be found among them.
    if (animation) {
        if (loaded.animations.empty())
            failWith(here + ": model \"" + mesh + "\" has no animations");
        else if (!animation->empty() && !loaded.animations.contains(*animation))
            failWith(here + ": model \"" + mesh + "\" has no animation named \"" + *animation + "\"");
    }
}

namespace {

// The scene module's own elements: where an entity is, and its script.
void readTransform(ComponentElement& in) {
    TransformDesc d;
    // The null fallbacks make position, rotation and scale required. When a check finds one
    // missing it goes on with zeros, which is harmless because no component is created from them.
    d.position = in.vector("position", nullptr);
    // The file gives degrees per axis; the description takes radians.
    d.rotation = in.vector("rotation", nullptr) * (glm::pi<float>() / 180.0f);
    d.scale = in.vector("scale", nullptr);
    if (in.scene)
        in.scene->createComponent(in.entity, d);
}

void readScript(ComponentElement& in) {
    const ScriptDesc d{in.string("script-name", "")};
    // Looked up when checking only. A missing script-name becomes an empty name and must be
    // registered like any other.
    if (!in.building() && !ScriptRegistry::current().contains(d.scriptName))
        in.failWith(in.where() + " script-name \"" + d.scriptName +
                    "\": no script is registered under that name");
    if (in.scene)
        in.scene->createComponent(in.entity, d);
}

} // namespace

void registerSceneComponents(ComponentRegistry& registry) {
    registry.add<TransformComponent>("TransformComponent", readTransform);
    registry.add<ScriptComponent>("ScriptComponent", readScript);
}

} // namespace OrbEngine
