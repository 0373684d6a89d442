// Dense storage of one component type for one scene. Components lie in `components` without
// gaps, in storage order; removal moves the last component into the freed place
// (swap-and-pop), so it changes the storage order.
//
// Invalidation: add() may reallocate (every reference and iterator into the array is invalid
// afterwards); remove() invalidates the reference to the moved last component and to the end.
// Loops that may run scripts walk by index and re-read size() on every step.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Component.h"

namespace OrbEngine {

// The type-erased side of a component store, which the scene uses when an entity goes.
class IComponentArray {
public:
    virtual ~IComponentArray() = default;
    // Runs the entity's component's onRemove and removes it; nothing when it has none.
    virtual void entityDestroyed(Entity entity, Scene& scene) = 0;
};

template <typename T>
class ComponentArray final : public IComponentArray {
public:
    // Stores the component under its entity; a second one for the same entity is fatal ("Component added to
    // same entity more than once.").
    T& add(T component) {
        const Entity owner = component.entity;
        if (entityToIndex.contains(owner))
            FatalError("Component added to same entity more than once.");
        entityToIndex.emplace(owner, components.size());
        indexToEntity.push_back(owner);
        components.push_back(std::move(component));
        return components.back();
    }

    // The entity's component; fatal when it has none ("Getting non-existent component.").
    T& get(Entity entity) {
        auto it = entityToIndex.find(entity);
        if (it == entityToIndex.end())
            FatalError("Getting non-existent component.");
        return components[it->second];
    }

    // The entity's component, or null.
    T* tryGet(Entity entity) {
        auto it = entityToIndex.find(entity);
        return it == entityToIndex.end() ? nullptr : &components[it->second];
    }

    // Whether the entity has a component of this type.
    bool has(Entity entity) const { return entityToIndex.contains(entity); }

    // Removes the entity's component without onRemove; fatal when it has none.
    void remove(Entity entity) {
        auto it = entityToIndex.find(entity);
        if (it == entityToIndex.end())
            FatalError("Removing non-existent component.");
        const std::size_t index = it->second;
        const std::size_t last = components.size() - 1;
        if (index != last) {
            components[index] = std::move(components[last]);
            const Entity moved = indexToEntity[last];
            entityToIndex[moved] = index;
            indexToEntity[index] = moved;
        }
        components.pop_back();
        indexToEntity.pop_back();
        entityToIndex.erase(entity);
    }

    void entityDestroyed(Entity entity, Scene& scene) override {
        auto it = entityToIndex.find(entity);
        if (it == entityToIndex.end())
            return;
        components[it->second].onRemove(scene);
        remove(entity);
    }

    // How many components are stored.
    std::size_t size() const { return components.size(); }
    // The component at `index` in storage order (below size()).
    T& operator[](std::size_t index) { return components[index]; }
    // Iteration in storage order, while nothing adds or removes a component of this type.
    auto begin() { return components.begin(); }
    // The end of the iteration.
    auto end() { return components.end(); }

    std::vector<T> components;
    std::unordered_map<Entity, std::size_t> entityToIndex;
    std::vector<Entity> indexToEntity; // dense: the owner of components[i]
};

} // namespace OrbEngine
