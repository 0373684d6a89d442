#include "game/GameScripts.h"

#include "engine/core/EngineContext.h"
#include "engine/scene/ScriptRegistry.h"

namespace Game {

void registerGameScripts() {
    OrbEngine::ScriptRegistry& registry = *OrbEngine::EngineContext::get().scriptRegistry;
    (void)registry;
}

} // namespace Game
