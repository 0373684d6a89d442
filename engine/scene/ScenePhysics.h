// The scene's side of its physics world: before each fixed step the scripts' onFixedUpdate and
// the deferred actions run, contact and trigger reports reach the scripts of the entities
// involved, and simulated poses are written into the transforms. Owned by the scene, which
// installs it as its physics world's owner and keeps it until that world is gone.
#pragma once

#include "engine/physics/PhysicsSceneOwner.h"

namespace OrbEngine {

class Scene;

class ScenePhysics final : public PhysicsSceneOwner {
public:
    explicit ScenePhysics(Scene& scene) : scene(scene) {}

    void runFixedUpdate(float timeStep) override;
    void report(PhysicsReport kind, Entity target, Entity other) override;
    void writeBodyPose(Entity entity, const glm::vec3& position, const glm::quat& rotation) override;
    void writeCharacterCentre(Entity entity, const glm::vec3& centre) override;
    glm::vec3 entityScale(Entity entity) override;

private:
    Scene& scene;
};

} // namespace OrbEngine
