// The component types scenes hold. Each type is registered once with the element that names it in
// scene files and the reader that turns that element into the component; registration gives it
// its store index. The engine's own types are registered on first use, each module's by a function
// beside its components (registerComponentTypes); a module above the engine adds its own with
// add(), at any time before a scene file names them. Adding a component type is its class plus one add() with
// its reader.
//
// add() invalidates the ComponentType pointers handed out before it. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Entity.h"
#include "engine/scene/ComponentArray.h"

namespace pugi {
class xml_node;
}

namespace OrbEngine {

class Scene;

// One component element of a scene file on its way to becoming a component, as its reader sees it.
// While a file is only checked (a reload's dry run) `scene` is null: the reader then creates
// nothing and reports what it finds wrong with fail(). The engine's own readers use nothing
// beyond this class, as a game's do.
class ComponentElement {
public:
    // Made by the scene loader for each component element; `load` is its walk over the file.
    ComponentElement(Scene* scene, Entity entity, const pugi::xml_node& element, void* load)
        : scene(scene), entity(entity), element(element), load(load) {}

    // Attribute values with the scene file's rules: a missing attribute gives the fallback. A vector
    // or colour that does not parse fails the load, naming the file, the element, the attribute and
    // the value. A number that is not wholly one number reads as what strtod reads from its start
    // (0 when nothing; 0 too for "nan", "inf" and values beyond a float), and a boolean that is not
    // true/false/yes/no/1/0 (any case) as its first character says (1, t, y: true); either logs one
    // error line naming the file, the entity, the element, the attribute and the text, and the load
    // goes on.
    std::string string(const char* name, const std::string& fallback) const;
    // A number, read as described above.
    float number(const char* name, float fallback) const;
    // A boolean, read as described above.
    bool boolean(const char* name, bool fallback) const;
    float angle(const char* name, float fallbackDegrees) const; // degrees in the file, radians here
    // Three numbers "x y z" (one number stands for all three); `fallbackText` is read when the attribute is
    // missing.
    glm::vec3 vector(const char* name, const char* fallbackText) const;
    glm::vec3 color(const char* name) const;                // "#RRGGBB"; white when missing
    std::vector<std::string> names(const char* name) const; // a comma-separated list; empty when missing

    // True while the scene is built; false while the file is only checked.
    bool building() const { return scene != nullptr; }
    // True when a check loads the assets not cached yet (so that the build after it cannot fail).
    bool loadsAssets() const;
    // The scene file, and "<file>: entity N (id "x") <Element>" for messages of the reader's own.
    const std::string& file() const;
    // "<file>: entity N (id "x") <Element>", for the reader's own messages.
    std::string where() const;

    // Ends the load with the problem (or keeps it as a check's first problem), after where().
    void fail(const std::string& problem) const;
    // The same with the whole message as given.
    void failWith(const std::string& message) const;

    // Checks a mesh reference as a build would need it: a built-in mesh name must be valid and a
    // model file must exist; a model in the cache (or loaded into it when loadsAssets()) must have
    // the named nodes and, when `animation` is given, animations and the named one. Problems go to
    // fail(). Does nothing while building, which reports the same problems itself.
    void checkModel(const std::string& mesh, const std::vector<std::string>& nodes,
                    const std::string* animation) const;

    // State a check keeps across all elements of one file (a tally, a flag), made value-initialised
    // on first use and gone with the check. Only while checking.
    template <typename T>
    T& checkState() const {
        std::shared_ptr<void>& slot = stateSlot(typeid(T));
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

    Scene* const scene;
    const Entity entity;
    const pugi::xml_node& element;
    void* const load; // the loader's walk over the file

private:
    std::shared_ptr<void>& stateSlot(const std::type_info& type) const;
};
using ComponentReader = void (*)(ComponentElement& element);

// One registered component type: its element, its reader and how to make its store.
struct ComponentType {
    std::string elementName; // the scene file's element; empty for types made only in code
    ComponentReader read = nullptr;
    std::unique_ptr<IComponentArray> (*makeStore)() = nullptr;
    const char* typeName = ""; // for messages
};

// The store index of T, set when T is registered.
template <typename T>
struct ComponentTypeIndex {
    static inline std::size_t value = std::numeric_limits<std::size_t>::max();
};

class ComponentRegistry {
public:
    // The registry, holding every engine component type from the first call on.
    static ComponentRegistry& get();

    // Registers T as the next type; a type registered twice, or a second type under one element
    // name, is fatal.
    template <typename T>
    void add(std::string elementName, ComponentReader read) {
        if (ComponentTypeIndex<T>::value != std::numeric_limits<std::size_t>::max())
            fatalTwice(typeid(T).name());
        ComponentTypeIndex<T>::value = types.size();
        addType(ComponentType{std::move(elementName), read,
                              [] { return std::unique_ptr<IComponentArray>(new ComponentArray<T>()); },
                              typeid(T).name()});
    }

    // Every type in registration order (the store index).
    const std::vector<ComponentType>& all() const { return types; }
    // The type a scene-file element names, or null. Valid until the next add().
    const ComponentType* byElement(std::string_view elementName) const;

private:
    void addType(ComponentType type);
    [[noreturn]] static void fatalTwice(const char* typeName);

    std::vector<ComponentType> types; // in registration order: the store index
    std::unordered_map<std::string, std::size_t> elements;
};

// Fills the registry with the engine's component types, module by module, each module adding its
// own beside its components with the add() a game's module uses. The order is the order an
// entity's components are removed in, after its script.
void registerComponentTypes(ComponentRegistry& registry);
void registerSceneComponents(ComponentRegistry& registry);   // transform, script (SceneLoader.cpp)
void registerRenderComponents(ComponentRegistry& registry);  // meshes, camera, lights, sky
void registerPhysicsComponents(ComponentRegistry& registry); // colliders, bodies, controllers
void registerUiComponents(ComponentRegistry& registry);      // the canvas
void registerAudioComponents(ComponentRegistry& registry);   // audio sources

// The store index of T. Fatal, naming the type, when T was never registered.
[[noreturn]] void unregisteredComponentType(const char* typeName);
// The store index of T; registers the engine's types on first use.
template <typename T>
std::size_t componentIndex() {
    const std::size_t index = ComponentTypeIndex<T>::value;
    if (index != std::numeric_limits<std::size_t>::max()) [[likely]]
        return index;
    ComponentRegistry::get();
    if (ComponentTypeIndex<T>::value == std::numeric_limits<std::size_t>::max())
        unregisteredComponentType(typeid(T).name());
    return ComponentTypeIndex<T>::value;
}

} // namespace OrbEngine
