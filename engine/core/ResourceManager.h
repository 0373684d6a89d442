// Per-type resource caches keyed by name. Each cached type has one ResourceMap that owns its
// resources; get() loads a missing key once with the type's loader and hands out a plain
// pointer. Entries are never removed before the manager is destroyed (at process exit), so the
// pointers stay valid for the rest of the run. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>
#include <unordered_map>

#include "engine/core/Log.h"

namespace OrbEngine {

// The loader of each cached type: builds the resource for a key on a cache miss. Every cached
// type declares its specialisation next to the type.
template <typename T>
std::unique_ptr<T> loadResource(const std::string& key);

class IResourceMap {
public:
    virtual ~IResourceMap() = default;
};

template <typename T>
class ResourceMap : public IResourceMap {
public:
    std::unordered_map<std::string, std::unique_ptr<T>> resources;
};

class ResourceManager {
public:
    ResourceManager();
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // The resource under key, loaded on first request. Never null.
    template <typename T>
    T* get(const std::string& key) {
        auto& resources = getMap<T>()->resources;
        if (auto it = resources.find(key); it != resources.end())
            return it->second.get();
        std::unique_ptr<T> loaded = loadResource<T>(key);
        T* result = loaded.get();
        resources.emplace(key, std::move(loaded));
        return result;
    }

    template <typename T>
    bool has(const std::string& key) {
        return getMap<T>()->resources.contains(key);
    }

    // Takes ownership when key is absent and returns true; an existing entry stays and the
    // offered resource is destroyed (false).
    template <typename T>
    bool add(const std::string& key, std::unique_ptr<T> resource) {
        return getMap<T>()->resources.try_emplace(key, std::move(resource)).second;
    }

    template <typename T>
    std::shared_ptr<ResourceMap<T>> getMap() {
        auto it = maps.find(typeid(T).name());
        if (it == maps.end())
            FatalError(std::string("No resource cache for type ") + typeid(T).name());
        return std::static_pointer_cast<ResourceMap<T>>(it->second);
    }

private:
    template <typename T>
    void registerMap() {
        auto map = std::make_shared<ResourceMap<T>>();
        maps.emplace(typeid(T).name(), map);
        registrationOrder.push_back(map);
    }

    std::unordered_map<const char*, std::shared_ptr<IResourceMap>> maps;
    std::vector<std::shared_ptr<IResourceMap>> registrationOrder;

public:
    // The order the destructor empties the caches in: resources that refer to others go before
    // what they refer to (meshes before their materials, materials before textures and shaders).
    // Each entry is a cached type's run-time type name.
    static const std::vector<const char*>& teardownOrder();
};

} // namespace OrbEngine
