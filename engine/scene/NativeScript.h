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

    // Once, right after the script is attached to its entity (while the scene file is read, or when a script
    // creates the entity); `scene` and `entity` are set.
    virtual void onCreate() {}
    // When the entity is destroyed (not when its whole scene goes), before any of its other
    // components are removed: the script can still read its transform and physics components.
    virtual void onDestroy() {}
    // Once per fixed physics step (1/60 s), before the step is simulated.
    virtual void onFixedUpdate(Timestep) {}
    // Once per frame after the physics steps, with the frame time.
    virtual void onUpdate(Timestep) {}
    // Once per frame after every script's onUpdate and the transform update.
    virtual void onLateUpdate(Timestep) {}
    // A contact with the other entity began (also a character controller's hit).
    virtual void onCollisionEnter(Entity) {}
    // A contact with the other entity ended.
    virtual void onCollisionExit(Entity) {}
    // A shape entered a trigger: called on the trigger's entity and on the other one.
    virtual void onTriggerEnter(Entity) {}
    // A shape left a trigger.
    virtual void onTriggerExit(Entity) {}
    // The input events, offered to the active scene's scripts in storage order until one sets `handled`.
    virtual void onMouseScrolled(MouseScrolledEvent&) {}
    // A mouse button went down (see onMouseScrolled for the order).
    virtual void onMouseButtonPressed(MouseButtonPressedEvent&) {}
    // The pointer moved.
    virtual void onMouseMoved(MouseMovedEvent&) {}
    // A key went down (never the engine's F1, F2, F4 to F6).
    virtual void onKeyPressed(KeyPressedEvent&) {}
    // The window gained or lost the keyboard focus.
    virtual void onWindowFocus(WindowFocusEvent&) {}
    // A gamepad button went down.
    virtual void onGamepadButtonPressed(GamepadButtonPressedEvent&) {}
    // The gamepad was plugged in or went away.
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
