// Per-type resource caches keyed by name. Each cached type has one ResourceMap that owns its
// resources; get() loads a missing key once with the type's loader and hands out a plain
// pointer. Entries are never removed before the manager is destroyed (at process exit), so the
// pointers stay valid for the rest of the run. Main thread only.
//
// The manager knows no resource type: whoever creates it (the engine context) adds one cache per
// type with addCache(), resources that refer to others after what they refer to. The destructor
// empties the caches in the reverse order. The engine context's manager is the current one,
// reached from every module through ResourceManager::current().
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

// The type-erased base of every cache, so that the manager can hold caches of any type.
class IResourceMap {
public:
    virtual ~IResourceMap() = default;
};

// The cache of one resource type: each resource owned under its key.
template <typename T>
class ResourceMap : public IResourceMap {
public:
    std::unordered_map<std::string, std::unique_ptr<T>> resources;
};

class ResourceManager {
public:
    // The first manager created becomes the current one, until it is destroyed.
    ResourceManager();
    ~ResourceManager();

    // The engine's caches. Fatal when none exists (nothing created the engine context yet).
    static ResourceManager& current();

    // Adds the cache of type T; a second cache of the same type is fatal.
    template <typename T>
    void addCache() {
        auto map = std::make_shared<ResourceMap<T>>();
        if (!maps.emplace(typeid(T).name(), map).second)
            FatalError(std::string("Two resource caches for type ") + typeid(T).name());
        registrationOrder.push_back(map);
    }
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

    // Whether key is cached; loads nothing.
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

    // The cache of type T, for callers that walk or fill it themselves; fatal when T has no cache.
    template <typename T>
    std::shared_ptr<ResourceMap<T>> getMap() {
        auto it = maps.find(typeid(T).name());
        if (it == maps.end())
            FatalError(std::string("No resource cache for type ") + typeid(T).name());
        return std::static_pointer_cast<ResourceMap<T>>(it->second);
    }

    // The cached types' run-time names in the order the destructor empties their caches.
    std::vector<const char*> teardownOrder() const;

private:
    std::unordered_map<const char*, std::shared_ptr<IResourceMap>> maps;
    std::vector<std::shared_ptr<IResourceMap>> registrationOrder;
};

} // namespace OrbEngine
