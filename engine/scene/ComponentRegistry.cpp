/*
 * Builds the list of component types once and looks types up by scene-file element. Types sit in a
 * vector whose positions are their store indices; a map leads from element name to position.
 * Registration mistakes end in FatalError.
 */
#include "engine/scene/ComponentRegistry.h"

#include "engine/core/Log.h"

namespace OrbEngine {

ComponentRegistry& ComponentRegistry::get() {
    // Registration works on the local `filled`, since calling get() again while this initialiser
    // runs is undefined behaviour.
    static ComponentRegistry registry = [] {
        ComponentRegistry filled;
        registerComponentTypes(filled);
        return filled;
    }();
    return registry;
}

void registerComponentTypes(ComponentRegistry& registry) {
    registerSceneComponents(registry);
    registerRenderComponents(registry);
    registerPhysicsComponents(registry);
    registerUiComponents(registry);
    registerAudioComponents(registry);
}

void ComponentRegistry::addType(ComponentType type) {
    types.push_back(std::move(type));
    const ComponentType& added = types.back();
    // The third type added gets index 2, matching the size add() read before the push. Types with
    // an empty name skip the map, so several can coexist.
    if (!added.elementName.empty() && !elements.try_emplace(added.elementName, types.size() - 1).second)
        FatalError("Two component types under the scene-file element <" + added.elementName + ">");
}

const ComponentType* ComponentRegistry::byElement(std::string_view elementName) const {
    const auto it = elements.find(std::string(elementName));
    return it == elements.end() ? nullptr : &types[it->second];
}

void ComponentRegistry::fatalTwice(const char* typeName) {
    FatalError(std::string("Component type registered twice: ") + typeName);
}

void unregisteredComponentType(const char* typeName) {
    FatalError(std::string("Component type was never registered: ") + typeName);
}

} // namespace OrbEngine
