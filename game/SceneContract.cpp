/*
 * Looks an id up in a scene's name table; an unknown id ends in a fatal error.
 */
#include "game/SceneContract.h"

namespace Game {

OrbEngine::Entity requireEntity(OrbEngine::Scene& scene, const std::string& id) {
    auto it = scene.entityNames.find(id);
    if (it == scene.entityNames.end())
        OrbEngine::FatalError(scene.name + ": needs an entity with id \"" + id + "\"");
    return it->second;
}

} // namespace Game
