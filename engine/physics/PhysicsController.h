// A character controller, owned by a CharacterControllerComponent: a box or capsule (from the
// entity's collider) that scripts move by displacements each fixed step. Its update slides the
// requested move along the world, applies gravity and jumps, snaps down small steps and keeps
// the grounded flag; what it touches reaches both entities' onCollisionEnter.
//
// Scripts call move(), jump(), teleport() and isGrounded(); the state fields are public so the
// game can read them directly. The destructor releases the character from the world, so it
// must run while the scene's PhysicsScene exists.
#pragma once

#include <memory>
#include <unordered_set>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/AbstractPhysicsActor.h"
#include "engine/physics/bullet/PhysicsSdk.h"
#include "engine/physics/PhysicsDescs.h"

namespace OrbEngine {

class PhysicsScene;

inline constexpr float ControllerContactOffset = 0.05f; // metres
inline constexpr float ControllerMinMoveDistance = 0.001f;

class PhysicsController : public AbstractPhysicsActor {
public:
    // Fatal "Cannot create PhysicsController! ..." when the physics world cannot make the body.
    PhysicsController(PhysicsScene& physicsScene, Entity entity, const CharacterControllerDesc& desc,
                      const CharacterShape& shape);
    ~PhysicsController() override;
    PhysicsController(const PhysicsController&) = delete;
    PhysicsController& operator=(const PhysicsController&) = delete;

    PhysicsActorKind getKind() const override { return PhysicsActorKind::Controller; }

    // --- For scripts ------------------------------------------------------------------------
    // Adds to this step's displacement (metres).
    void move(const glm::vec3& displacement);
    // Requests a jump of that height (metres); fatal "Cannot jump is gravity is disabled"
    // without gravity.
    void jump(float height);
    // Places the controller's centre there at the next update; that step's moves are dropped.
    void teleport(const glm::vec3& position);
    // Whether the last update ended standing on something.
    bool isGrounded() const { return grounded; }
    glm::vec3 getPosition() const;     // centre
    glm::vec3 getFootPosition() const; // the ground point under the shape

    // Distance from the foot straight down to the ground, or -1 when there is none.
    float groundDistance();
    // One fixed step of dt seconds (called by the physics scene).
    void update(float dt);

    PhysicsScene* physicsScene = nullptr; // not owned
    std::unique_ptr<Sdk::Character> character;
    bool hasGravity = true;
    float stepDownOffset = 0.0f;  // metres
    glm::vec3 displacement{0.0f}; // requested this step
    glm::vec3 velocity{0.0f};     // m/s; only its vertical part moves the controller
    float jumpHeight = 0.0f;      // requested jump, 0 = none
    bool jumping = false;         // from a jump until grounded while falling
    glm::vec3 gravity{0.0f};      // from the physics core
    bool grounded = false;
    glm::vec3 teleportTarget{0.0f};
    bool teleportPending = false;
    // Entities the character walks through and is never pushed out of (a shooter's own shots,
    // which start inside it). Entries of destroyed entities are harmless: ids are never reused.
    std::unordered_set<Entity> passThrough;

private:
    void reportHits();

    std::vector<void*> touched;      // kept between steps to avoid allocating
    std::unordered_set<Entity> self; // what the ground test passes through
};

} // namespace OrbEngine
