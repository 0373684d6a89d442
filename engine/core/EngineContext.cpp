/*
 * Builds the engine's long-lived services together on first access and tears them down in a fixed
 * order.
 */
#include "engine/core/EngineContext.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/ResourceManager.h"
#include "engine/physics/PhysicsCore.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/ScriptRegistry.h"

namespace OrbEngine {

EngineContext& EngineContext::get() {
    static EngineContext context;
    return context;
}

EngineContext::EngineContext() {
    sceneManager = std::make_unique<SceneManager>();
    resourceManager = std::make_unique<ResourceManager>();
    scriptRegistry = std::make_unique<ScriptRegistry>();
    physics = std::make_unique<PhysicsCore>();
    audio = std::make_unique<AudioDevice>();
}

EngineContext::~EngineContext() {
    destroy();
}

// Audio goes last, so component and sound buffer destructors can still reach the device. Resetting
// an empty pointer does nothing, so the destructor may follow an explicit call.
void EngineContext::destroy() {
    sceneManager.reset();
    resourceManager.reset();
    scriptRegistry.reset();
    physics.reset();
    audio.reset();
}

} // namespace OrbEngine
