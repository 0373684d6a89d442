#include "engine/core/ResourceManager.h"

#include "engine/core/XMLFile.h"

namespace OrbEngine {

ResourceManager::ResourceManager() {
    registerMap<XMLFile>();
}

ResourceManager::~ResourceManager() {
    maps.clear();
    while (!registrationOrder.empty())
        registrationOrder.pop_back();
}

} // namespace OrbEngine
