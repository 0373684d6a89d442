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

class IComponentArray {
public:
    virtual ~IComponentArray() = default;
    // Runs the entity's component's onRemove and removes it; nothing when it has none.
    virtual void entityDestroyed(Entity entity, Scene& scene) = 0;
};

template <typename T>
class ComponentArray final : public IComponentArray {
public:
    T& add(T component) {
        const Entity owner = component.entity;
        if (entityToIndex.contains(owner))
            FatalError("Component added to same entity more than once.");
        entityToIndex.emplace(owner, components.size());
        indexToEntity.push_back(owner);
        components.push_back(std::move(component));
        return components.back();
    }

    T& get(Entity entity) {
        auto it = entityToIndex.find(entity);
        if (it == entityToIndex.end())
            FatalError("Getting non-existent component.");
        return components[it->second];
    }

    T* tryGet(Entity entity) {
        auto it = entityToIndex.find(entity);
        return it == entityToIndex.end() ? nullptr : &components[it->second];
    }

    bool has(Entity entity) const { return entityToIndex.contains(entity); }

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

    std::size_t size() const { return components.size(); }
    T& operator[](std::size_t index) { return components[index]; }
    auto begin() { return components.begin(); }
    auto end() { return components.end(); }

    std::vector<T> components;
    std::unordered_map<Entity, std::size_t> entityToIndex;
    std::vector<Entity> indexToEntity; // dense: the owner of components[i]
};

} // namespace OrbEngine
