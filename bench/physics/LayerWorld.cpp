// The benchmark world built through the engine: a scene with components, stepped by its
// PhysicsScene exactly as the frame loop does.
#include <chrono>
#include <memory>
#include <vector>

#include "bench/physics/BenchWorld.h"
#include "bench/physics/PhysicsBench.h"
#include "engine/app/EngineContext.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsController.h"
#include "engine/physics/PhysicsMesh.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"

using namespace OrbEngine;

namespace OrbBench {

namespace {
// Builds the maze world from engine entities and records how long each PhysicsScene step takes.
// Every entity gets its transform first, then a collider, then a rigid body or a character
// controller. The loop keeps plain pointers to the ghost and projectile actors, feeds them and the
// controller their motion for the step, and only then starts the clock.
Entity makeEntity(Scene& scene, const glm::vec3& position, const glm::vec3& scale = glm::vec3(1.0f)) {
    const Entity e = scene.createEntity();
    scene.createComponent(e, TransformDesc{position, glm::vec3(0.0f), scale});
    return e;
}
} // namespace

std::vector<double> runLayer(int warmup, int measured, RunSummary& summary) {
    EngineContext::get();
    const TriangleSoup soup = maze();
    // Both meshes are cooked once per process, and being static they outlive the scene that uses
    // them.
    static const PhysicsTriangleMesh mazeMesh = cookTriangleMesh(soup.points, soup.indices);
    static const PhysicsConvexMesh ghostHull = cookConvexMesh(ghostPoints());
    const std::vector<Waypoint> points = waypoints();

    auto scene = std::make_unique<Scene>(0, 0);
    const Entity level = makeEntity(*scene, glm::vec3(0.0f));
    scene->createComponent(level, MeshColliderDesc{}).setCookedMesh(*scene, mazeMesh);
    scene->createComponent(level, RigidBodyDesc{});

    for (const glm::vec3& position : coinPositions()) {
        const Entity coin = makeEntity(*scene, position, glm::vec3(0.1f));
        SphereColliderDesc sphere;
        // The entity scale of 0.1 brings this to 0.14 m, the coin radius of the raw Bullet world.
        sphere.radius = 1.4f;
        sphere.trigger = true;
        scene->createComponent(coin, sphere);
        scene->createComponent(coin, RigidBodyDesc{});
    }

    std::vector<PhysicsActor*> ghosts;
    std::vector<GhostPath> paths;
    for (int i = 0; i < GhostCount; ++i) {
        paths.push_back(ghostStart(i));
        // The scale flattens the hull from about 1.6 m to 1.28 m in height.
        const Entity ghost = makeEntity(*scene, paths.back().position, glm::vec3(1.0f, 0.8f, 1.0f));
        scene->createConvexCollider(ghost, MeshColliderDesc{}).setCookedMesh(*scene, ghostHull);
        RigidBodyDesc desc;
        desc.dynamic = true;
        desc.kinematic = true;
        desc.mass = 0.0f;
        scene->createComponent(ghost, desc);
        // The component keeps ownership of the actor, so this pointer is good only while the scene
        // and its rigid body exist.
        ghosts.push_back(scene->get<RigidBodyComponent>(ghost).actor.get());
    }

    std::vector<PhysicsActor*> shots;
    for (int i = 0; i < ProjectileCount; ++i) {
        // Projectiles wait 2 m apart at z = -60 until their first launch; the last of the six
        // leaves at step 125.
        const Entity shot = makeEntity(*scene, glm::vec3(2.0f * i, 0.5f, -60.0f), glm::vec3(0.15f));
        SphereColliderDesc sphere;
        sphere.material = "projectiles";
        scene->createComponent(shot, sphere);
        RigidBodyDesc desc;
        desc.dynamic = true;
        desc.mass = 5.0f;
        desc.linearDrag = 0.25f;
        desc.angularDrag = 0.5f;
        desc.continuousCollision = true;
        scene->createComponent(shot, desc);
        shots.push_back(scene->get<RigidBodyComponent>(shot).actor.get());
    }

    // The capsule reaches 0.5 + 0.5 = 1 m below its centre, so at y = 1.05 it starts 0.05 m above
    // the floor.
    const Entity player = makeEntity(*scene, points[0].position + glm::vec3(0.0f, 0.05f, 0.0f));
    CapsuleColliderDesc capsule;
    capsule.radius = 0.5f;
    capsule.halfHeight = 0.5f;
    scene->createComponent(player, capsule);
    CharacterControllerDesc controllerDesc;
    controllerDesc.stepOffset = 0.3f;
    controllerDesc.stepDownOffset = 0.3f;
    controllerDesc.slopeLimit = 45.0f;
    scene->createComponent(player, controllerDesc);
    PhysicsController& controller = *scene->get<CharacterControllerComponent>(player).controller;

    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(measured));
    PhysicsScene& physics = *scene->physicsScene;
    for (int step = 0; step < warmup + measured; ++step) {
        for (int g = 0; g < GhostCount; ++g)
            ghosts[static_cast<std::size_t>(g)]->setKinematicTarget(
                paths[static_cast<std::size_t>(g)].advance(points));
        controller.move(characterMove(step));
        // Projectiles are reused in turn: step 150 is shot 6, which takes slot 0 again.
        if (step % RelaunchEvery == 0) {
            const int shot = step / RelaunchEvery;
            PhysicsActor& actor = *shots[static_cast<std::size_t>(shot % ProjectileCount)];
            const glm::vec3 direction = shotDirection(shot);
            actor.setGlobalPose(controller.getPosition() + direction * 0.8f + glm::vec3(0.0f, 0.5f, 0.0f));
            // The old speed must go first or it would add to the launch. 8000 N on 5 kg for 1/60 s
            // gives about 26.7 m/s.
            actor.setLinearVelocity(glm::vec3(0.0f));
            actor.addForce(direction * ShotForce);
        }
        // Only physics.step is inside the clock; whatever the calls above do at once is not
        // counted.
        const auto start = std::chrono::steady_clock::now();
        physics.step(Step);
        const auto end = std::chrono::steady_clock::now();
        // Warm-up steps run in full but are not recorded, so the result has one entry per measured
        // step.
        if (step >= warmup)
            times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    // Describes the state after the last step; touchingPairs keeps the value the caller passed in.
    summary.characterEnd = controller.getPosition();
    summary.grounded = controller.isGrounded();
    return times;
}

} // namespace OrbBench
