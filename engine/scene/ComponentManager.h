// The component store of one scene: one dense ComponentArray per registered component type (see
// ComponentRegistry), in registration order. Access to one entity's component is an array lookup
// by type followed by one hash lookup of the entity.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/scene/ComponentArray.h"
#include "engine/scene/ComponentRegistry.h"

namespace OrbEngine {

class ComponentManager {
public:
    ComponentManager();
    ~ComponentManager();

    // The store of type T; fatal when T was never registered.
    template <typename T>
    ComponentArray<T>& array() {
        const std::size_t index = componentIndex<T>();
        if (index >= arrays.size()) [[unlikely]]
            addStores(); // a type registered after this store was made
        return *static_cast<ComponentArray<T>*>(arrays[index].get());
    }

    // As ComponentArray::add.
    template <typename T>
    T& add(T component) {
        return array<T>().add(std::move(component));
    }
    // As ComponentArray::get.
    template <typename T>
    T& get(Entity entity) {
        return array<T>().get(entity);
    }
    // As ComponentArray::tryGet.
    template <typename T>
    T* tryGet(Entity entity) {
        return array<T>().tryGet(entity);
    }
    // As ComponentArray::has.
    template <typename T>
    bool has(Entity entity) {
        return array<T>().has(entity);
    }
    // As ComponentArray::remove (no onRemove).
    template <typename T>
    void remove(Entity entity) {
        array<T>().remove(entity);
    }

    // Runs onRemove and removes the entity's component from every array. The script goes first,
    // so onDestroy sees all of the entity's other components; the other types follow in
    // registration order.
    void entityDestroyed(Entity entity, Scene& scene);

private:
    void addStores();

    std::vector<std::unique_ptr<IComponentArray>> arrays; // by store index
};

} // namespace OrbEngine
