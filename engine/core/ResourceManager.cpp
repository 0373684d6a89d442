/*
 * Keeps the pointer to the current manager and takes the caches apart newest first, pairing each
 * entry of the unordered map with its place in the registration list by comparing pointers.
 */
#include "engine/core/ResourceManager.h"

#include <algorithm>

namespace OrbEngine {

namespace {
ResourceManager* currentManager = nullptr;
} // namespace

ResourceManager::ResourceManager() {
    if (!currentManager)
        currentManager = this;
}

ResourceManager& ResourceManager::current() {
    if (!currentManager)
        FatalError("No resource caches: the engine context has not been created");
    return *currentManager;
}

std::vector<const char*> ResourceManager::teardownOrder() const {
    std::vector<const char*> order;
    for (auto it = registrationOrder.rbegin(); it != registrationOrder.rend(); ++it)
        for (const auto& [type, map] : maps)
            if (map == *it)
                order.push_back(type);
    return order;
}

ResourceManager::~ResourceManager() {
    if (currentManager == this)
        currentManager = nullptr;
    // Newest cache first: a resource may hold pointers into caches added before its own.
    while (!registrationOrder.empty()) {
        // This local pointer keeps the cache alive while both containers drop their references, so
        // its resources go at the end of the pass, after the bookkeeping is done, unless a
        // getMap() caller still holds it.
        std::shared_ptr<IResourceMap> map = std::move(registrationOrder.back());
        registrationOrder.pop_back();
        std::erase_if(maps, [&](const auto& entry) { return entry.second == map; });
    }
}

} // namespace OrbEngine
