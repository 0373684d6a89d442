/*
 * Turns a parsed scene document into entities and components, or goes over the same document
 * without creating anything and returns the first problem. Both modes share one recursive walk:
 * loadEntityAt handles an entity, passes each component element to the reader registered for its
 * name and then descends into the nested entities. A LoadRun carries the mode, the path and the
 * check's bookkeeping through the walk; readers reach it through the ComponentElement they are
 * given. They take their values from an ElementReader, which either logs a bad value or fails the
 * run.
 */
#include "engine/scene/SceneLoader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>

#include <glm/gtc/constants.hpp>
#include <pugixml.hpp>

#include "engine/assets/MeshVertices.h"
#include "engine/core/Assets.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Log.h"
#include "engine/core/XMLFile.h"
#include "engine/renderer/Environment.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/ui/UiCanvasComponent.h"

namespace OrbEngine {

namespace SceneValues {

namespace {
// One piece of a vector: the C library's single-precision conversion, which skips leading
// white space and stops at the first character that cannot continue the number. A piece
// without a number cannot be converted.
std::optional<float> parsePiece(std::string_view piece) {
    // A string_view need not end in a null character, so strtof gets a terminated copy.
    const std::string text(piece);
    const char* begin = text.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    if (end == begin)
        return std::nullopt;
    return value;
}
} // namespace

// Splits at the first two spaces. A piece that is missing falls back to the whole text and so
// reads its first number: "2" gives (2, 2, 2) and "1 2" gives (1, 2, 1). Two spaces in a row make
// an empty second piece, which fails. The third piece is all the rest, so a fourth number is
// ignored.
std::optional<glm::vec3> parseVector(std::string_view text) {
    const auto firstSpace = text.find(' ');
    const std::string_view first = text.substr(0, firstSpace);
    std::string_view second = text;
    std::string_view third = text;
    if (firstSpace != std::string_view::npos) {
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

// Drops the first character, whatever it is, and reads the rest as one hexadecimal number:
// "#FF8000" gives (1, 128/255, 0). The digits are not counted, so the short form "#FFF" is
// 0x000FFF and gives (0, 15/255, 1).
std::optional<glm::vec3> parseColor(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    const std::string digits(text.substr(1));
    const char* begin = digits.c_str();
    char* end = nullptr;
    const unsigned long v = std::strtoul(begin, &end, 16);
    if (end == begin)
        return std::nullopt;
    return glm::vec3(static_cast<float>((v >> 16) & 255) / 255.0f,
                     static_cast<float>((v >> 8) & 255) / 255.0f, static_cast<float>(v & 255) / 255.0f);
}

// Only the first character counts: "yes", "T" and "1st" are true, while "on", "false" and an empty
// text are false.
bool parseBool(std::string_view text) {
    if (text.empty())
        return false;
    const char c = text.front();
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

// Reads the number at the start and drops the rest without a sign of it: "12px" gives 12 and "abc"
// gives 0. Callers that care ask isNumberText as well.
float parseFloat(std::string_view text) {
    const std::string copy(text);
    return static_cast<float>(std::strtod(copy.c_str(), nullptr));
}

// Accepts exactly one number with optional white space around it: strtod skips the leading blanks,
// the loop skips the trailing ones, and the text has to end there. "1.5 " passes; "1.5 2", "12px"
// and an empty text do not.
bool isNumberText(std::string_view text) {
    const std::string copy(text);
    const char* begin = copy.c_str();
    char* end = nullptr;
    std::strtod(begin, &end);
    if (end == begin)
        return false;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')
        ++end;
    return *end == '\0';
}

// Compares the whole word, whatever its case, where parseBool looks at one character. "tomorrow"
// therefore reads as true there but is refused here, which is what gets it reported.
bool isBooleanWord(std::string_view text) {
    std::string word(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, and a
    // plain char can hold those for bytes outside ASCII.
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word == "true" || word == "false" || word == "yes" || word == "no" || word == "1" || word == "0";
}

// Splits at commas and trims nothing, so "a, b" gives "a" and " b". An empty text gives an empty
// list, "a,,b" keeps the empty name in the middle, and a trailing comma adds no name.
std::vector<std::string> parseNameList(std::string_view text) {
    std::vector<std::string> names;
    std::size_t start = 0;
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
    // A null scene makes the run a check. The path is held by reference, so the caller's string
    // has to outlive the run.
    LoadRun(Scene* scene, const std::string& path, bool loadAssets = false)
        : scene(scene), path(path), loadAssets(loadAssets) {}

    bool building() const { return scene != nullptr; }
    // Stays false while building, because fail() then ends the process before a problem is stored.
    // The loops that test it therefore stop early only in a check.
    bool failed() const { return !problem.empty(); }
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
    // The ids met so far, kept to find duplicates where no scene holds the names.
    std::unordered_set<std::string> entityIds;
    // Set by readCamera and read at the end of checkSceneContent, once the walk has seen the whole
    // file.
    bool primaryCamera = false;
    UiCanvasComponent::BatchTallies uiBatches;
};

// Climbs two levels, from the component through its list to the entity element, so it needs an
// element in that place. An entity without an id is shown with an empty one, since pugixml's null
// handles give empty text.
std::string entityLabel(Entity entity, const pugi::xml_node& componentElement) {
    const pugi::xml_attribute id = componentElement.parent().parent().attribute("id");
    return "entity " + std::to_string(entity) + " (id \"" + id.value() + "\")";
}

// Attribute access with the scene file's rules: the first occurrence of a name counts, and a
// present but empty value counts as present. A value that does not parse fails the run (and
// reads as a neutral value when the run only checks).
class ElementReader {
public:
    // The load pointer is untyped, and the cast relies on loadComponent having stored its LoadRun
    // there. The reader keeps references to the element and the run, so it must not outlive the
    // call that made it.
    explicit ElementReader(const ComponentElement& in)
        : element(in.element), entity(in.entity), run(*static_cast<LoadRun*>(in.load)) {}

    bool has(const char* name) const { return static_cast<bool>(element.attribute(name)); }
    std::string text(const char* name) const { return element.attribute(name).value(); }

    // The fallback stands in for a missing attribute only; one written as "" gives an empty
    // string.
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
        // Has to come before the test of the text: "inf" and "nan" are numbers to strtod, so
        // isNumberText accepts them and they would pass unreported.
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
        const bool value = parseBool(a.value());
        if (!isBooleanWord(a.value()))
            report(name, value ? "not true or false; read as true" : "not true or false; read as false",
                   a.value());
        return value;
    }
    // The fallback is in degrees like the attribute, and only the result is in radians: 30 gives
    // about 0.524.
    float angle(const char* name, float fallbackDegrees) const {
        return number(name, fallbackDegrees) * glm::pi<float>() / 180.0f;
    }
    // A null fallbackText makes the attribute mandatory. The zero vector after a failure is
    // reached only in a check, where it lets the reader run to its end.
    glm::vec3 vector(const char* name, const char* fallbackText) const {
        auto a = element.attribute(name);
        const char* value = a ? a.value() : fallbackText;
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
    // A missing colour is white and goes unreported, while a malformed one fails the run.
    glm::vec3 color(const char* name) const {
        auto a = element.attribute(name);
        if (!a)
            return glm::vec3(1.0f);
        auto parsed = parseColor(a.value());
        if (!parsed) {
            fail(name, "not a colour #RRGGBB", a.value());
            return glm::vec3(1.0f);
        }
        return *parsed;
    }
    std::vector<std::string> names(const char* name) const { return parseNameList(text(name)); }

    void fail(const char* attribute, const char* problem, const std::string& value) const {
        run.fail(run.path + ": <" + element.name() + "> " + attribute + " \"" + value + "\": " + problem);
    }
    // A value the load goes on with, logged once: by the load that builds the scene (a reload's
    // check that comes before it stays quiet).
    void report(const char* attribute, const std::string& problem, const std::string& value) const {
        if (run.building())
            ORB_ERROR("{0}: {1} <{2}> {3} \"{4}\": {5}", run.path, entityLabel(entity, element),
                      element.name(), attribute, value, problem);
    }

private:
    const pugi::xml_node& element;
    const Entity entity;
    LoadRun& run;
};

// The error_code overload gives false where the other one would throw, and a directory of that
// name does not count.
bool fileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// What a check can tell about a mesh reference without loading a model: a built-in name must be
// valid and a model file must exist; a model already loaded must have the named nodes and
// animation.
void checkMesh(LoadRun& run, Entity entity, const pugi::xml_node& element, const std::string& mesh,
               const std::vector<std::string>& nodes, const std::string* animation) {
    const std::string where = run.path + ": " + entityLabel(entity, element) + " <" + element.name() + ">";
    const BuiltinMeshName parsed = parseBuiltinMeshName(mesh);
    if (parsed.kind == BuiltinMeshName::Kind::Invalid) {
        run.fail(where + ": built-in mesh \"" + mesh + "\": " + parsed.problem);
        return;
    }
    // A valid built-in name needs no file, so node and animation names are not tested for it.
    if (parsed.kind != BuiltinMeshName::Kind::Model)
        return;
    ResourceManager& resources = ResourceManager::current();
    // The cache is keyed by the name as the scene file writes it; gamePath is applied only for the
    // test on disk.
    if (!resources.has<MeshVertices>(mesh)) {
        if (!fileExists(gamePath(mesh))) {
            run.fail(where + ": model file \"" + gamePath(mesh) + "\" does not exist");
            return;
        }
        // A check without loadAssets ends here for a model not yet cached, because node and
        // animation names can be compared only with a loaded one.
        if (!run.loadAssets)
            return;
        std::string problem;
        std::unique_ptr<MeshVertices> loaded = importModel(mesh, &problem);
        if (!loaded) {
            run.fail(where + ": " + problem);
            return;
        }
        // Stored under the key tested above, so that the get below finds it and later elements
        // naming the same model skip the import.
        resources.add<MeshVertices>(mesh, std::move(loaded));
    }
    const MeshVertices& loaded = *resources.get<MeshVertices>(mesh);
    // Empty names are let through: readMeshCollider passes its mesh-node as a list of one even
    // when the attribute is absent.
    for (const std::string& node : nodes)
        if (!node.empty() && !loaded.nodeIndexByName.contains(node))
            run.fail(where + ": model \"" + mesh + "\" has no node named \"" + node + "\"");
    // Null for plain meshes and colliders. An animated mesh passes a pointer even if it names no
    // animation, and its model must then still have at least one.
    if (animation) {
        if (loaded.animations.empty())
            run.fail(where + ": model \"" + mesh + "\" has no animations");
        else if (!animation->empty() && !loaded.animations.contains(*animation))
            run.fail(where + ": model \"" + mesh + "\" has no animation named \"" + *animation + "\"");
    }
}

// Creates the component while building; while checking, looks at what creating it would need.
template <typename Desc>
void create(LoadRun& run, Entity entity, const Desc& desc) {
    // The description's type selects the createComponent overload. A convex collider cannot go
    // through here, because it shares its description type with the triangle collider.
    if (run.building())
        run.scene->createComponent(entity, desc);
}

#if defined(_MSC_VER)
// Used by loadComponent, which has to keep its own stack frame; each compiler family spells the
// attribute differently.
#define ORB_NOINLINE __declspec(noinline)
#else
#define ORB_NOINLINE __attribute__((noinline))
#endif

LoadRun& runOf(const ComponentElement& in) {
    return *static_cast<LoadRun*>(in.load);
}

// The readers of the component elements. Each fills the type's description from the element's
// attributes and creates the component; a check run only looks at what creating it would need.
void readTransform(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const ElementReader r(in);
    TransformDesc d;
    d.position = r.vector("position", nullptr);
    // The file gives degrees and the description takes radians, so "0 90 0" becomes about (0,
    // 1.571, 0).
    d.rotation = r.vector("rotation", nullptr) * (glm::pi<float>() / 180.0f);
    d.scale = r.vector("scale", nullptr);
    create(run, entity, d);
}

void readMeshRenderer(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const pugi::xml_node& element = in.element;
    const ElementReader r(in);
    MeshRendererDesc d;
    d.assetFile = r.string("asset-file", "");
    d.mesh = r.string("mesh", "");
    d.material = r.string("material", "");
    d.castShadows = r.boolean("cast-shadows", true);
    d.meshNodes = r.names("mesh-nodes");
    // The check looks at mesh when it is given and at asset-file otherwise. The node names are
    // tested only against asset-file, hence the empty list in the other case.
    if (!run.building())
        checkMesh(run, entity, element, d.mesh.empty() ? d.assetFile : d.mesh,
                  d.mesh.empty() ? d.meshNodes : std::vector<std::string>{}, nullptr);
    create(run, entity, d);
}

void readAnimatedMeshRenderer(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const pugi::xml_node& element = in.element;
    const ElementReader r(in);
    AnimatedMeshRendererDesc d;
    d.assetFile = r.string("asset-file", "");
    d.material = r.string("material", "");
    d.castShadows = r.boolean("cast-shadows", true);
    d.meshNodes = r.names("mesh-nodes");
    d.animation = r.string("animation", "");
    d.animationSpeed = r.number("animation-speed", 1.0f);
    d.autoPlay = r.boolean("auto-play", true);
    d.loop = r.boolean("loop", true);
    if (!run.building())
        checkMesh(run, entity, element, d.assetFile, d.meshNodes, &d.animation);
    create(run, entity, d);
}

void readCamera(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const ElementReader r(in);
    CameraDesc d;
    d.projectionName = r.string("projection", "perspective");
    d.near = r.number("near", 0.1f);
    d.far = r.number("far", 100.0f);
    d.fov = r.number("fov", 60.0f);
    d.orthoSize = r.number("ortho-size", 10.0f);
    d.primary = r.boolean("primary", false);
    d.exposure = r.number("exposure", 1.0f);
    d.bloomIntensity = r.number("bloom-intensity", 1.0f);
    d.bloomThreshold = r.number("bloom-threshold", 0.2f);
    // Accumulates over the whole file, so a later camera that is not primary does not clear the
    // flag.
    run.primaryCamera = run.primaryCamera || d.primary;
    create(run, entity, d);
}

void readScript(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const pugi::xml_node& element = in.element;
    const ElementReader r(in);
    const std::string& path = run.path;
    const ScriptDesc d{r.string("script-name", "")};
    // Asked only in a check, so that an unknown script name comes back as a problem before a scene
    // is built from the file.
    if (!run.building() && !ScriptRegistry::current().contains(d.scriptName))
        run.fail(path + ": " + entityLabel(entity, element) + " <ScriptComponent> script-name \"" +
                 d.scriptName + "\": no script is registered under that name");
    create(run, entity, d);
}

void readDirectionalLight(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const ElementReader r(in);
    DirectionalLightDesc d;
    d.color = r.color("color");
    d.intensity = r.number("intensity", 1.0f);
    d.castShadows = r.boolean("cast-shadows", true);
    create(run, entity, d);
}

void readPointLight(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const ElementReader r(in);
    PointLightDesc d;
    d.color = r.color("color");
    d.intensity = r.number("intensity", 1.0f);
    d.radius = r.number("radius", 5.0f);
    d.falloff = r.number("falloff", 1.0f);
    create(run, entity, d);
}

void readSpotLight(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const pugi::xml_node& element = in.element;
    const ElementReader r(in);
    const std::string& path = run.path;
    SpotLightDesc d;
    d.color = r.color("color");
    d.intensity = r.number("intensity", 1.0f);
    d.radius = r.number("radius", 5.0f);
    d.falloff = r.number("falloff", 1.0f);
    d.innerAngle = r.angle("inner-angle", 30.0f);
    d.outerAngle = r.angle("outer-angle", 35.0f);
    // The cone fades from the inner to the outer angle; without room between them the fade
    // is undefined, so the inner angle moves inside the outer one.
    if (!(d.innerAngle < d.outerAngle) && run.building()) {
        // Both angles are already in radians here, and the message turns them back into the file's
        // degrees. With inner 40 and outer 35 the inner angle becomes 31.5. A check passes over
        // this case, since the load can go on.
        const float degrees = 180.0f / glm::pi<float>();
        ORB_ERROR("{0}: entity \"{1}\" <SpotLightComponent> inner-angle {2} is not below outer-angle {3}; "
                  "using inner-angle {4}",
                  path, element.parent().parent().attribute("id").value(), d.innerAngle * degrees,
                  d.outerAngle * degrees, 0.9f * d.outerAngle * degrees);
        d.innerAngle = 0.9f * d.outerAngle;
    }
    create(run, entity, d);
}

void readSkybox(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const pugi::xml_node& element = in.element;
    const ElementReader r(in);
    const std::string& path = run.path;
    SkyboxDesc d;
    d.hdriPath = r.string("hdri-path", "");
    d.intensity = r.number("intensity", 1.0f);
    d.lod = r.number("lod", 1.0f);
    // The irradiance map stands for the whole set: once it is cached under the image path plus
    // "-irradiance", neither the file nor its contents are looked at again.
    if (!run.building() && !ResourceManager::current().has<TextureCube>(d.hdriPath + "-irradiance")) {
        const std::string where = path + ": " + entityLabel(entity, element) +
                                  " <SkyboxComponent> hdri-path \"" + d.hdriPath + "\": ";
        std::string problem;
        // Existence is tested first because it is cheap and gives the clearer message. The maps
        // are created only when the check may load assets, and a result without an irradiance map
        // counts as failure.
        if (!fileExists(gamePath(d.hdriPath)))
            run.fail(where + "no such image under assets/game/");
        else if (run.loadAssets && !createEnvironmentMaps(d.hdriPath, &problem).irradiance)
            run.fail(where + problem);
    }
    create(run, entity, d);
}

void readRigidBody(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const ElementReader r(in);
    RigidBodyDesc d;
    d.dynamic = r.boolean("dynamic", false);
    d.kinematic = r.boolean("kinematic", false);
    d.disableGravity = r.boolean("disable-gravity", false);
    d.mass = r.number("mass", 1.0f);
    d.linearDrag = r.number("linear-drag", 0.0f);
    d.angularDrag = r.number("angular-drag", 0.0f);
    // Any text other than exactly "discrete" turns continuous collision on, an empty attribute
    // included; a missing attribute reads as "discrete".
    d.continuousCollision = r.string("collision-detection", "discrete") != "discrete";
    create(run, entity, d);
}

void readBoxCollider(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const ElementReader r(in);
    BoxColliderDesc d;
    // The defaults are given as text so that they pass through the same parser as the attribute.
    d.halfSize = r.vector("half-size", "0.5 0.5 0.5");
    d.offset = r.vector("offset", "0 0 0");
    d.trigger = r.boolean("trigger", false);
    d.material = r.string("material", "default-physics-material");
    create(run, entity, d);
}

void readSphereCollider(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const ElementReader r(in);
    SphereColliderDesc d;
    d.radius = r.number("radius", 1.0f);
    d.offset = r.vector("offset", "0 0 0");
    d.trigger = r.boolean("trigger", false);
    d.material = r.string("material", "default-physics-material");
    create(run, entity, d);
}

void readCapsuleCollider(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const ElementReader r(in);
    CapsuleColliderDesc d;
    d.radius = r.number("radius", 1.0f);
    d.halfHeight = r.number("half-height", 0.5f);
    d.offset = r.vector("offset", "0 0 0");
    d.trigger = r.boolean("trigger", false);
    d.material = r.string("material", "default-physics-material");
    create(run, entity, d);
}

void readMeshCollider(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const pugi::xml_node& element = in.element;
    const ElementReader r(in);
    const std::string& path = run.path;
    // Both mesh collider elements are registered with this reader and fill the same description,
    // so the element's name decides which component the build creates.
    const std::string_view name = element.name();
    MeshColliderDesc d;
    d.assetFile = r.string("asset-file", "");
    // Without a model the collider would never get a shape (a floor nobody stands on). Mesh
    // colliders made in code may still wait for a mesh cooked there.
    if (d.assetFile.empty()) {
        // The return below matters only in a check; while building, fail does not come back.
        run.fail(path + ": " + entityLabel(entity, element) + ": <" + element.name() +
                 "> has no asset-file: its collider would have no shape");
        return;
    }
    d.meshNode = r.string("mesh-node", "");
    d.trigger = r.boolean("trigger", false);
    d.material = r.string("material", "default-physics-material");
    if (!run.building())
        checkMesh(run, entity, element, d.assetFile, {d.meshNode}, nullptr);
    else if (name == "TriangleColliderComponent")
        run.scene->createComponent(entity, d);
    else
        run.scene->createConvexCollider(entity, d);
}

// Sees only its own element. That a box or capsule collider comes earlier in the same entity is
// tested by loadEntityAt, which knows the components read so far.
void readCharacterController(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const ElementReader r(in);
    CharacterControllerDesc d;
    d.hasGravity = r.boolean("has-gravity", true);
    d.stepOffset = r.number("step-offset", 0.0f);
    d.stepDownOffset = r.number("step-down-offset", 0.0f);
    d.slopeLimit = r.number("slope-limit", 0.0f);
    create(run, entity, d);
}

// Finite values that are out of range, such as a volume of 3, pass through here and are replaced
// by Scene::createComponent while building. A check does not look for the sound file.
void readAudioSource(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const ElementReader r(in);
    AudioSourceDesc d;
    d.assetFile = r.string("asset-file", "");
    d.volume = r.number("volume", 1.0f);
    d.pitch = r.number("pitch", 1.0f);
    d.loop = r.boolean("loop", false);
    d.autoplay = r.boolean("autoplay", true);
    d.spatial = r.boolean("spatial", false);
    d.minDistance = r.number("min-distance", 4.0f);
    d.maxDistance = r.number("max-distance", 60.0f);
    create(run, entity, d);
}

void readUiCanvas(ComponentElement& in) {
    LoadRun& run = runOf(in);
    const Entity entity = in.entity;
    const pugi::xml_node& element = in.element;
    const std::string& path = run.path;
    // The canvas takes the whole element, because its content is in the child elements and not in
    // attributes. In a check the run's tallies are handed to one canvas after another, so they
    // carry over between canvases.
    if (run.building()) {
        run.scene->createCanvas(entity, element);
    } else if (std::optional<std::string> problem = UiCanvasComponent::check(element, run.uiBatches)) {
        run.fail(path + ": " + entityLabel(entity, element) + " <UiCanvasComponent>: " + *problem);
    }
}

// Reads one component element; false for an element name that is not a component (ignored). Kept
// out of line: inlined into the recursive entity walk, the reader's locals would sit in each
// level's stack frame, and a file nested a thousand levels deep would overflow the stack (it did
// under AddressSanitizer, whose frames are larger).
ORB_NOINLINE bool loadComponent(LoadRun& run, Entity entity, const pugi::xml_node& element) {
    // A registered type without a reader is treated like an unknown name, and the walk passes over
    // its element.
    const ComponentType* type = ComponentRegistry::get().byElement(element.name());
    if (!type || !type->read)
        return false;
    // Wraps the run as the untyped load pointer that runOf and ElementReader cast back. It points
    // at the caller's run, so a reader must not keep it.
    ComponentElement in(run.scene, entity, element, &run);
    type->read(in);
    return true;
}

// Entities are loaded (and later updated and destroyed) recursively, one stack frame per level; a
// file nested deeper than this would overflow the stack.
constexpr int MaxEntityDepth = 1000;

// Works in a fixed order: create the entity, read its components, make sure it has a transform,
// then descend. A parent is thus complete before its first child exists. The result is the entity,
// which in a check is only a running number, or NullEntity when it is nested too deep.
Entity loadEntityAt(LoadRun& run, Entity parent, const pugi::xml_node& element, int depth) {
    const std::string& path = run.path;
    // A top entity has depth 1, so 1000 levels are accepted and the 1001st fails.
    if (depth > MaxEntityDepth) {
        run.fail(path + ": entities nested more than " + std::to_string(MaxEntityDepth) + " levels deep");
        return NullEntity;
    }
    const pugi::xml_attribute id = element.attribute("id");
    const pugi::xml_attribute tag = element.attribute("tag");

    Entity entity = NullEntity;
    if (Scene* scene = run.scene) {
        // The overloads that take a parent end in a fatal error for one that does not exist,
        // NullEntity included, so a top entity has to use those without.
        if (parent != NullEntity)
            entity = id ? scene->createEntity(parent, id.value()) : scene->createEntity(parent);
        else
            entity = id ? scene->createEntity(std::string(id.value())) : scene->createEntity();
        if (tag)
            scene->setTag(entity, tag.value());
    } else {
        // Counts entities in document order, so that messages can number them although no scene
        // hands out numbers. Entities without an id are not compared with each other; for the
        // rest, insert reports an id it already holds.
        entity = ++run.lastEntity;
        if (id && !run.entityIds.insert(id.value()).second)
            run.fail(path + ": entity " + std::to_string(entity) + ": id \"" + id.value() +
                     "\" is already used by another entity");
    }

    // Without a <Components> element this is an empty handle: the loop does not run, and the
    // missing transform is found below.
    const pugi::xml_node componentList = element.child("Components");
    // The views point at element names inside the XML document, which stays alive during the walk.
    std::unordered_set<std::string_view> kinds; // checking: each component kind once per entity
    bool transform = false;
    for (pugi::xml_node component = componentList.first_child(); component && !run.failed();
         component = component.next_sibling()) {
        // XML comments, text and unknown elements are skipped before the tests below, so an
        // unknown element may appear twice without a message.
        if (component.type() != pugi::node_element || !loadComponent(run, entity, component))
            continue;
        const std::string_view kind = component.name();
        transform = transform || kind == "TransformComponent";
        if (run.building())
            continue;
        const std::string where =
            path + ": entity " + std::to_string(entity) + " (id \"" + id.value() + "\")";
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
    // Building asks the scene for the component; a check has only the flag set by the loop above.
    if (run.building() ? !run.scene->has<TransformComponent>(entity) : !transform) {
        const std::string detail = path + ": entity " + std::to_string(entity) + " (id \"" + id.value() +
                                   "\") has no <TransformComponent>";
        if (!run.building()) {
            run.fail(detail);
            return entity;
        }
        // Logged first because the fatal message names neither the file nor the entity.
        ORB_ERROR("{0}", detail);
        FatalError("Every entity must contain a TransformComponent!");
    }

    // Only <Entity> elements directly below this one are followed; other elements next to
    // <Components> are passed over silently. A check stops at the first child that fails.
    for (pugi::xml_node child = element.child("Entity"); child && !run.failed();
         child = child.next_sibling("Entity"))
        loadEntityAt(run, entity, child, depth + 1);
    return entity;
}

} // namespace

// Loads one element and its subtree into a scene that may already hold entities. The ancestors of
// the parent are counted so that the depth limit covers the whole chain: below a top entity the
// new one starts at depth 2.
Entity loadEntity(Scene& scene, Entity parent, const pugi::xml_node& element, const std::string& path) {
    int depth = 1;
    for (Entity e = parent; e != NullEntity; e = scene.getParent(e))
        ++depth;
    LoadRun run(&scene, path);
    return loadEntityAt(run, parent, element, depth);
}

// Each element directly below <Scene> is loaded as an entity whatever it is called, while nested
// ones must be named Entity. A document without <Scene> loads nothing here; checkSceneContent
// reports that case.
void loadSceneContent(Scene& scene, const XMLFile& file, const std::string& path) {
    const pugi::xml_node root = file.document.child("Scene");
    for (pugi::xml_node element = root.first_child(); element; element = element.next_sibling()) {
        if (element.type() == pugi::node_element)
            loadEntity(scene, NullEntity, element, path);
    }
}

// An empty result means that the walk found no problem. No entity is created, but with loadAssets
// the models it imports stay in the resource cache, ready for the build.
std::optional<std::string> checkSceneContent(const XMLFile& file, const std::string& path, bool loadAssets) {
    LoadRun run(nullptr, path, loadAssets);
    const pugi::xml_node root = file.document.child("Scene");
    if (!root)
        return path + ": no <Scene> element";
    for (pugi::xml_node element = root.first_child(); element && !run.failed();
         element = element.next_sibling()) {
        if (element.type() == pugi::node_element)
            loadEntityAt(run, NullEntity, element, 1);
    }
    // Can be judged only after the full walk, since the camera may belong to the last entity. A
    // walk that stopped early may not have reached it, so the test is then skipped.
    if (!run.failed() && !run.primaryCamera)
        run.fail(path + ": no <CameraComponent> with primary=\"true\": the scene could not be drawn");
    if (run.failed())
        return run.problem;
    return std::nullopt;
}

// This and the next three members give code that holds only a ComponentElement the same attribute
// rules and messages as the readers above. Each makes a short-lived ElementReader, so load has to
// point at a LoadRun.
std::string ComponentElement::string(const char* name, const std::string& fallback) const {
    return ElementReader(*this).string(name, fallback);
}

float ComponentElement::number(const char* name, float fallback) const {
    return ElementReader(*this).number(name, fallback);
}

bool ComponentElement::boolean(const char* name, bool fallback) const {
    return ElementReader(*this).boolean(name, fallback);
}

glm::vec3 ComponentElement::vector(const char* name, const char* fallbackText) const {
    return ElementReader(*this).vector(name, fallbackText);
}

// For a problem with the element as a whole. It returns in a check, so the calling reader has to
// stop by itself; while building it ends the process.
void ComponentElement::fail(const std::string& problem) const {
    LoadRun& run = *static_cast<LoadRun*>(load);
    run.fail(run.path + ": " + entityLabel(entity, element) + " <" + element.name() + ">: " + problem);
}

// Ties each element name to a component type and a reader. loadEntityAt and readMeshCollider
// compare some of these names as literal text, such as "TransformComponent" and
// "CapsuleColliderComponent", so a name changed here has to be changed there too.
void registerComponentTypes(ComponentRegistry& registry) {
    registry.add<TransformComponent>("TransformComponent", readTransform);
    registry.add<ScriptComponent>("ScriptComponent", readScript);
    registry.add<MeshRendererComponent>("MeshRendererComponent", readMeshRenderer);
    registry.add<AnimatedMeshRendererComponent>("AnimatedMeshRendererComponent", readAnimatedMeshRenderer);
    registry.add<CameraComponent>("CameraComponent", readCamera);
    registry.add<DirectionalLightComponent>("DirectionalLightComponent", readDirectionalLight);
    registry.add<PointLightComponent>("PointLightComponent", readPointLight);
    registry.add<SpotLightComponent>("SpotLightComponent", readSpotLight);
    registry.add<SkyboxComponent>("SkyboxComponent", readSkybox);
    registry.add<BoxColliderComponent>("BoxColliderComponent", readBoxCollider);
    registry.add<SphereColliderComponent>("SphereColliderComponent", readSphereCollider);
    registry.add<CapsuleColliderComponent>("CapsuleColliderComponent", readCapsuleCollider);
    registry.add<TriangleColliderComponent>("TriangleColliderComponent", readMeshCollider);
    registry.add<ConvexColliderComponent>("ConvexColliderComponent", readMeshCollider);
    registry.add<RigidBodyComponent>("RigidBodyComponent", readRigidBody);
    registry.add<CharacterControllerComponent>("CharacterControllerComponent", readCharacterController);
    registry.add<UiCanvasComponent>("UiCanvasComponent", readUiCanvas);
    registry.add<AudioSourceComponent>("AudioSourceComponent", readAudioSource);
}

} // namespace OrbEngine
