#include "engine/scene/ComponentManager.h"

#include "engine/scene/Components.h"

namespace OrbEngine {

ComponentManager::ComponentManager() {
    addStores();
}

void ComponentManager::addStores() {
    const std::vector<ComponentType>& types = ComponentRegistry::get().all();
    for (std::size_t i = arrays.size(); i < types.size(); ++i)
        arrays.push_back(types[i].makeStore());
}

ComponentManager::~ComponentManager() = default;

void ComponentManager::entityDestroyed(Entity entity, Scene& scene) {
    // Scripts first: onDestroy still finds every other component of its entity (its transform,
    // its body, its colliders).
    arrays[componentIndex<ScriptComponent>()]->entityDestroyed(entity, scene);
    for (auto& array : arrays)
        array->entityDestroyed(entity, scene);
}

} // namespace OrbEngine
