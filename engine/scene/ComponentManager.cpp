#include "engine/scene/ComponentManager.h"

#include "engine/scene/Components.h"

namespace OrbEngine {

ComponentManager::ComponentManager() {
    for (const ComponentType& type : ComponentRegistry::get().all())
        arrays.push_back(type.makeStore());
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
