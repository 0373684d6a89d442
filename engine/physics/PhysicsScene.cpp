/*
 * Advances one scene's physics world in fixed steps and carries the results to its owner. In each
 * step the owner's fixed update comes first, so moves requested there reach the controllers and
 * then the simulation within that step; touches are reported last. Poses are written back once,
 * after the final step. The userData of bodies and hits is read as an AbstractPhysicsActor
 * pointer, which is how reports, write-back and ray casts find the entity, so anything else stored
 * there would break them.
 */
#include "engine/physics/PhysicsScene.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/ResourceManager.h"
#include "engine/core/Log.h"
#include "engine/physics/AbstractPhysicsActor.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsController.h"
#include "engine/physics/PhysicsCore.h"
#include "engine/physics/PhysicsSceneOwner.h"

namespace OrbEngine {

PhysicsScene::PhysicsScene() {
    PhysicsCore* core = PhysicsCore::current();
    if (!core) {
        ORB_ERROR(
            "The physics core is gone: a physics scene was created after the engine context was destroyed");
        FatalError("Error creating PhysXScene!");
    }
    // Settings are copied here, so changing the core later does not affect an existing scene.
    timeStep = core->fixedTimeStep;
    gravity = core->gravity;
    Sdk::WorldDesc desc;
    desc.gravity = core->gravity;
    desc.solverIterations = static_cast<int>(core->solverPositionIterations);
    world = std::make_unique<Sdk::World>(desc);
}

PhysicsScene::~PhysicsScene() = default;

bool PhysicsScene::step(float frameTime) {
    accumulator += frameTime;
    if (accumulator < timeStep)
        return false;
    // Rounds down: a 0.04 s frame at 1/60 s runs 2 steps and leaves about 0.0067 s for the next
    // call.
    int steps = static_cast<int>(accumulator / timeStep);
    if (steps > MaxStepsPerFrame)
        steps = MaxStepsPerFrame;
    for (int i = 0; i < steps; ++i) {
        accumulator -= timeStep;
        if (owner)
            owner->runFixedUpdate(timeStep);
        // By index: a hit report may create controllers.
        for (std::size_t c = 0; c < controllers.size(); ++c)
            controllers[c]->update(timeStep);
        world->simulate(timeStep);
        // Done inside the loop so scripts hear of a touch before the next step's fixed update.
        reportTouches();
    }
    // After a stall (a slow load, a dragged window) the world falls behind instead of racing
    // through the backlog at the most steps a frame for as long as the stall lasted: keep only
    // what the next frame's steps can use.
    accumulator = std::min(accumulator, MaxStepsPerFrame * timeStep);
    writeBack();
    return true;
}

void PhysicsScene::reportTouches() {
    if (!owner)
        return;
    // A copy: scripts may add bodies while the reports are delivered.
    touchScratch.assign(world->touchEvents().begin(), world->touchEvents().end());
    for (const Sdk::TouchEvent& event : touchScratch) {
        const auto* first = static_cast<const AbstractPhysicsActor*>(event.userData0);
        const auto* second = static_cast<const AbstractPhysicsActor*>(event.userData1);
        if (!first || !second)
            continue;
        // Copied out so that the second report need not read the actors again after the first has
        // run.
        const Entity a = first->entity;
        const Entity b = second->entity;
        const PhysicsReport kind =
            event.trigger ? (event.found ? PhysicsReport::TriggerEnter : PhysicsReport::TriggerExit)
                          : (event.found ? PhysicsReport::CollisionEnter : PhysicsReport::CollisionExit);
        owner->report(kind, a, b);
        owner->report(kind, b, a);
    }
}

void PhysicsScene::writeBack() {
    if (!owner)
        return;
    for (Sdk::Body* body : world->activeBodies()) {
        const auto* actor = static_cast<const AbstractPhysicsActor*>(body->userData);
        // Controllers are left to the loop below, which writes their centre rather than a body
        // pose.
        if (!actor || actor->getKind() != PhysicsActorKind::RigidBody)
            continue;
        // The sleep test applies to dynamic bodies only; other active bodies are written
        // regardless.
        if (body->isDynamic() && body->isSleeping())
            continue;
        const Sdk::Pose pose = body->globalPose();
        owner->writeBodyPose(actor->entity, pose.position, pose.rotation);
    }
    for (PhysicsController* controller : controllers)
        owner->writeCharacterCentre(controller->entity, controller->getPosition());
}

namespace {
bool ignoredByScene(const void* context, const void* userData) {
    const auto* set = static_cast<const std::unordered_set<Entity>*>(context);
    // Objects without an actor cannot be matched to an entity, so they are never ignored.
    if (!set || set->empty() || !userData)
        return false;
    return set->contains(static_cast<const AbstractPhysicsActor*>(userData)->entity);
}
} // namespace

RaycastResult PhysicsScene::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                    const std::unordered_set<Entity>& ignore) {
    RaycastResult result;
    const float length = glm::length(direction);
    // Written as a negation so that a NaN length is rejected along with zero.
    if (!(length > 0.0f) || !std::isfinite(length))
        return result;
    // Points at the caller's set, which only has to live for this call; it is cleared before
    // returning.
    ignoreSet = &ignore;
    Sdk::RayHit hit;
    // Normalising keeps maxDistance in world units whatever the direction's length: (0, -2, 0)
    // with a maximum of 5 reaches 5 units down, not 10.
    const bool found =
        world->raycast(origin, direction / length, maxDistance, ignoredByScene, ignoreSet, hit);
    ignoreSet = nullptr;
    // A hit on something without an actor has no entity to name and counts as a miss.
    if (!found || !hit.userData)
        return result;
    result.hit = true;
    result.entity = static_cast<const AbstractPhysicsActor*>(hit.userData)->entity;
    result.position = hit.position;
    result.distance = hit.distance;
    return result;
}

} // namespace OrbEngine
