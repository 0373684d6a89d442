#include "engine/scene/ComponentManager.h"

#include "engine/scene/Components.h"

namespace OrbEngine {

namespace {
template <typename... Ts>
void createArrays(std::array<std::unique_ptr<IComponentArray>, ComponentTypeCount>& arrays,
                  std::tuple<Ts...>*) {
    ((arrays[componentIndex<Ts>] = std::make_unique<ComponentArray<Ts>>()), ...);
}
} // namespace

ComponentManager::ComponentManager() {
    createArrays(arrays, static_cast<ComponentTypes*>(nullptr));
}

ComponentManager::~ComponentManager() = default;

void ComponentManager::entityDestroyed(Entity entity, Scene& scene) {
    // Scripts first: onDestroy still finds every other component of its entity (its transform,
    // its body, its colliders).
    arrays[componentIndex<ScriptComponent>]->entityDestroyed(entity, scene);
    for (auto& array : arrays)
        array->entityDestroyed(entity, scene);
}

} // namespace OrbEngine
