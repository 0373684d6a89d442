// What a physics world needs from the scene that owns it: the scene's scripts run before each
// fixed step and hear of contacts and triggers, simulated poses go back to the entities'
// transforms, and shapes take their entity's scale when they are attached. The scene implements
// it and outlives its physics world. Every call comes on the main thread: from
// PhysicsScene::step, from a controller's update, or while a shape is attached.
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Entity.h"

namespace OrbEngine {

enum class PhysicsReport { CollisionEnter, CollisionExit, TriggerEnter, TriggerExit };

class PhysicsSceneOwner {
public:
    // The scripts' onFixedUpdate and the deferred actions, before one fixed step of `timeStep` seconds.
    virtual void runFixedUpdate(float timeStep) = 0;
    // Tells the script of `target`, if it has one, that `other` began or ended touching it.
    virtual void report(PhysicsReport kind, Entity target, Entity other) = 0;
    // A body's simulated world pose.
    virtual void writeBodyPose(Entity entity, const glm::vec3& position, const glm::quat& rotation) = 0;
    // A character's simulated centre (its collider's, not the entity's).
    virtual void writeCharacterCentre(Entity entity, const glm::vec3& centre) = 0;
    // The entity's world scale, which shapes are sized by.
    virtual glm::vec3 entityScale(Entity entity) = 0;

protected:
    ~PhysicsSceneOwner() = default;
};

} // namespace OrbEngine
