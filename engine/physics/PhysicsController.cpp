/*
 * Moves a character through the physics world and keeps track of whether it stands on the ground.
 * move(), jump() and teleport() only record requests; update() carries them out once per step, in
 * a fixed order: teleport, ground test, jump, gravity, movement, step down, reports. The grounded
 * and jumping flags and the velocity carry over from one update to the next, while the
 * displacement and the list of touched objects are for one update alone.
 */
#include "engine/physics/PhysicsController.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsCore.h"
#include "engine/physics/PhysicsSceneOwner.h"
#include "engine/physics/PhysicsScene.h"

namespace OrbEngine {

namespace {
constexpr const char* CreateFailure =
    "Cannot create PhysicsController! Entity using Controller must have: BoxColliderComponent or "
    "CapsuleColliderComponent";
constexpr float GroundedKeepDistance = 0.05f;  // a grounded controller stays grounded this close
constexpr float GroundedLandDistance = 0.001f; // an airborne one must come this close
} // namespace

PhysicsController::PhysicsController(PhysicsScene& world, Entity owningEntity,
                                     const CharacterControllerDesc& desc, const CharacterShape& shape) {
    entity = owningEntity;
    physicsScene = &world;

    Sdk::CharacterDesc character;
    character.capsule = shape.capsule;
    character.halfExtents = shape.halfExtents;
    character.radius = shape.radius;
    character.height = shape.height;
    character.position = shape.centre;
    // The SDK takes the cosine of the limit, given in degrees: 45 becomes about 0.707. Angles past
    // 90 would give a negative cosine and are held at 0.
    character.slopeLimitCos = std::max(std::cos(desc.slopeLimit * glm::pi<float>() / 180.0f), 0.0f);
    character.stepOffset = desc.stepOffset;
    character.contactOffset = ControllerContactOffset;

    this->character = physicsScene->getWorld().createCharacter(character);
    if (!this->character)
        FatalError(CreateFailure);
    this->character->userData = this;
    // The filter captures nothing and gets the controller through passContext instead. It looks
    // passThrough up on each call, so changes to that set apply at once; an object without user
    // data never matches.
    this->character->passFilter = [](const void* context, const void* userData) {
        const auto* controller = static_cast<const PhysicsController*>(context);
        const auto* other = static_cast<const AbstractPhysicsActor*>(userData);
        return other && controller->passThrough.contains(other->entity);
    };
    this->character->passContext = this;

    hasGravity = desc.hasGravity;
    stepDownOffset = desc.stepDownOffset;
    gravity = physicsScene->gravity;
    self.insert(owningEntity);
    physicsScene->controllers.push_back(this);
}

PhysicsController::~PhysicsController() {
    auto& list = physicsScene->controllers;
    // The scene's list holds plain pointers, so the controller must leave it before it is gone.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    character.reset();
}

// Calls add up until the next update, which uses the sum and clears it.
void PhysicsController::move(const glm::vec3& delta) {
    displacement += delta;
}

// The height waits for the next update, and a second call before then replaces it. Gravity is
// required because update() applies the velocity only when it is enabled.
void PhysicsController::jump(float height) {
    if (!hasGravity)
        FatalError("Cannot jump is gravity is disabled");
    jumpHeight = height;
}

void PhysicsController::teleport(const glm::vec3& position) {
    teleportTarget = position;
    teleportPending = true;
}

glm::vec3 PhysicsController::getPosition() const {
    return character->position();
}

glm::vec3 PhysicsController::getFootPosition() const {
    return character->footPosition();
}

// Returns the gap below the foot, or -1 when the ray meets nothing. With the centre 0.9 above the
// foot, a hit at 0.93 gives 0.03; a hit slightly above the foot counts as 0.
float PhysicsController::groundDistance() {
    // Cast from the centre, passing through the controller itself, and measure from the foot:
    // a ray that starts within a centimetre of a surface misses it in Bullet, and the foot
    // rests right on the ground.
    const glm::vec3 centre = character->position();
    const float footDepth = centre.y - character->footPosition().y;
    const RaycastResult hit = physicsScene->raycast(centre, glm::vec3(0.0f, -1.0f, 0.0f), INFINITY, self);
    return hit.hit ? std::max(hit.distance - footDepth, 0.0f) : -1.0f;
}

void PhysicsController::update(float dt) {
    touched.clear();
    // A teleport takes up the whole update: movement requested so far is dropped and no contacts
    // are reported, while a requested jump waits for the next update.
    if (teleportPending) {
        character->setPosition(teleportTarget);
        teleportPending = false;
        displacement = glm::vec3(0.0f);
        return;
    }

    // Clears the fall speed built up before landing, so that it does not carry into the next fall,
    // and ends the jump.
    if (grounded && velocity.y < 0.0f) {
        velocity.y = 0.0f;
        jumping = false;
    }
    const float distance = groundDistance();
    // Two thresholds stop the state from flickering: at a gap of 0.03 a grounded controller stays
    // grounded, but an airborne one keeps falling until it is closer than 0.001. The first test
    // rejects the -1 that means no ground.
    grounded = distance >= 0.0f &&
               ((grounded && distance < GroundedKeepDistance) || distance < GroundedLandDistance);

    if (jumpHeight != 0.0f) {
        for (int c = 0; c < 3; ++c) {
            // Only axes where gravity is negative get a push. Height 1 under gravity -9.81 gives
            // 29.43, so about 5.42 is added to the speed.
            const float speed2 = -3.0f * jumpHeight * gravity[c];
            if (speed2 > 0.0f)
                velocity[c] += std::sqrt(speed2);
        }
        jumpHeight = 0.0f;
        grounded = false;
        jumping = true;
    }

    // A grounded controller with no requested movement skips the move, so it reports no contacts
    // while it stands still.
    if (displacement != glm::vec3(0.0f) || !grounded) {
        if (hasGravity) {
            // Velocity changes before it is used: from rest, with gravity -9.81 and a step of
            // 0.02, it becomes -0.1962 and adds about -0.0039 to the vertical displacement.
            velocity += gravity * dt;
            displacement.y += velocity.y * dt;
        }
        const uint32_t flags = character->move(displacement, ControllerMinMoveDistance, touched);
        if (flags & Sdk::CollisionDown) {
            grounded = true;
        } else if (!jumping) {
            // Having walked off an edge, the controller is set down on ground within
            // stepDownOffset, so it follows stairs and slopes without falling. A jump skips this,
            // or it would be pulled back down as it leaves the ground.
            const float below = groundDistance();
            if (below >= 0.0f && below <= stepDownOffset) {
                character->move(glm::vec3(0.0f, -below, 0.0f), ControllerMinMoveDistance, touched);
                grounded = true;
            }
        }
    }
    displacement = glm::vec3(0.0f);
    reportHits();
}

void PhysicsController::reportHits() {
    for (void* user : touched) {
        const auto* other = static_cast<const AbstractPhysicsActor*>(user);
        // Touching another controller reports nothing.
        if (!other || other->getKind() == PhysicsActorKind::Controller)
            continue;
        const Entity hit = other->entity;
        if (PhysicsSceneOwner* owner = physicsScene->owner) {
            // Each contact is reported once from either side, so both entities hear of it.
            owner->report(PhysicsReport::CollisionEnter, entity, hit);
            owner->report(PhysicsReport::CollisionEnter, hit, entity);
        }
    }
}

} // namespace OrbEngine
