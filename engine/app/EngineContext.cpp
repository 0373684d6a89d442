/*
 * Creates the engine's process-wide services in one place and takes them down in a fixed order.
 * The first call of get runs the constructor, which installs the platform hooks and registers one
 * cache per resource type; the destructor hands over to destroy, which can also be called earlier.
 */
#include "engine/app/EngineContext.h"

#include "engine/assets/MeshVertices.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundBuffer.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/XMLFile.h"
#include "engine/physics/PhysicsCore.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/platform/Console.h"
#include "engine/platform/GLContext.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/ui/Font.h"

namespace OrbEngine {

EngineContext& EngineContext::get() {
    // Constructed on the first call and destroyed at process exit; the language makes this first
    // construction thread-safe.
    static EngineContext context;
    return context;
}

EngineContext::EngineContext() {
    // Set here as well as in Application, so programs that use only the context, such as the
    // benchmarks, have it too.
    setFatalErrorPause(Console::pause);
    // Every context a window makes gets the renderer's shared GPU objects.
    GLContext::setSharedObjectRoutines(RenderCommand::createSharedObjects,
                                       RenderCommand::releaseSharedObjects);
    sceneManager = std::make_unique<SceneManager>();
    resourceManager = std::make_unique<ResourceManager>();
    // What refers to other resources comes after them, so it is released before them: materials
    // hold textures and shaders, meshes hold materials.
    resourceManager->addCache<XMLFile>();
    resourceManager->addCache<Shader>();
    resourceManager->addCache<ComputeShader>();
    resourceManager->addCache<Texture2D>();
    resourceManager->addCache<TextureCube>();
    resourceManager->addCache<PhysicsMaterial>();
    resourceManager->addCache<SoundBuffer>();
    resourceManager->addCache<Font>();
    resourceManager->addCache<Material>();
    resourceManager->addCache<MeshVertices>();
    scriptRegistry = std::make_unique<ScriptRegistry>();
    physics = std::make_unique<PhysicsCore>();
    audio = std::make_unique<AudioDevice>();
}

EngineContext::~EngineContext() {
    destroy();
}

// Leaves the pointers null, so a second call, as from the destructor, does nothing. get does not
// create the members again.
void EngineContext::destroy() {
    sceneManager.reset();
    // Sound buffers and physics materials live in these caches, so they go before the physics core
    // and the audio device.
    resourceManager.reset();
    scriptRegistry.reset();
    physics.reset();
    audio.reset();
}

} // namespace OrbEngine
