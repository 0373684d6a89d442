/*
 * Fills the engine context's script registry with the game's script classes, each under its own
 * string, so a new script needs both its header here and a line in registerGameScripts.
 */
#include "game/GameScripts.h"

#include "engine/app/EngineContext.h"
#include "engine/scene/ScriptRegistry.h"
#include "game/FPSCounter.h"
#include "game/FlyingCameraScript.h"
#include "game/GhostsController.h"
#include "game/MenuScripts.h"
#include "game/PauseMenu.h"
#include "game/PlayerScript.h"

namespace Game {

void registerGameScripts() {
    OrbEngine::ScriptRegistry& registry = *OrbEngine::EngineContext::get().scriptRegistry;
    // The strings are independent of the class names, as "player" for PlayerScript shows: a class
    // can be renamed freely, but a changed string no longer matches the scenes that use it.
    registry.registerScript<FlyingCameraScript>("flyingCameraScript");
    registry.registerScript<GhostsController>("ghostsController");
    registry.registerScript<PlayerScript>("player");
    registry.registerScript<ProjectileScript>("projectileScript");
    registry.registerScript<EndScript>("endScript");
    registry.registerScript<StartScript>("startScript");
    registry.registerScript<FPSCounter>("fpsCounter");
    registry.registerScript<PauseMenu>("pauseMenu");
}

} // namespace Game
