// Base class of game behaviour. A script is attached to one entity through a ScriptComponent,
// which holds it by shared pointer; the engine calls the operations below on the main thread at
// fixed points of the frame (see Scene::update). Every operation has an empty default body.
#pragma once

#include <string>

#include "engine/core/Timestep.h"
#include "engine/platform/Event.h"
#include "engine/core/Entity.h"

namespace OrbEngine {

class Scene;

class NativeScript {
public:
    virtual ~NativeScript() = default;

    virtual void onCreate() {}
    // When the entity is destroyed (not when its whole scene goes), before any of its other
    // components are removed: the script can still read its transform and physics components.
    virtual void onDestroy() {}
    virtual void onFixedUpdate(Timestep) {}
    virtual void onUpdate(Timestep) {}
    virtual void onLateUpdate(Timestep) {}
    virtual void onCollisionEnter(Entity) {}
    virtual void onCollisionExit(Entity) {}
    virtual void onTriggerEnter(Entity) {}
    virtual void onTriggerExit(Entity) {}
    virtual void onMouseScrolled(MouseScrolledEvent&) {}
    virtual void onMouseButtonPressed(MouseButtonPressedEvent&) {}
    virtual void onMouseMoved(MouseMovedEvent&) {}
    virtual void onKeyPressed(KeyPressedEvent&) {}
    virtual void onWindowFocus(WindowFocusEvent&) {}
    virtual void onGamepadButtonPressed(GamepadButtonPressedEvent&) {}
    virtual void onGamepadConnection(GamepadConnectionEvent&) {}

    Scene* scene = nullptr;
    Entity entity = NullEntity;
    std::string scriptName; // the name it was created under (ScriptRegistry), for messages

protected:
    // Queues the destruction of the entity and its subtree; it happens at the scene's next run
    // of deferred actions, never during the current callback.
    void destroyEntity(Entity target);
    // The entity with that unique name, or 0 with a warning.
    Entity findEntity(const std::string& name) const;
    // The entity's tag, or an empty string.
    std::string getTag(Entity target) const;
};

} // namespace OrbEngine
