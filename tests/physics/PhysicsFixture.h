// A scene with a physics world, a floor and helpers to build bodies and step it, plus a script
// that records the physics callbacks it receives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsController.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"

namespace OrbTest {

// One physics callback as a script saw it.
struct PhysicsCall {
    std::string callback; // "collisionEnter", "collisionExit", "triggerEnter", "triggerExit"
    OrbEngine::Entity self;
    OrbEngine::Entity other;
    bool operator==(const PhysicsCall&) const = default;
};
std::ostream& operator<<(std::ostream& out, const PhysicsCall& call);

// Registered as "physicsRecorder"; appends to PhysicsTest::calls.
class PhysicsRecorder : public OrbEngine::NativeScript {
public:
    void onFixedUpdate(OrbEngine::Timestep) override;
    void onCollisionEnter(OrbEngine::Entity other) override;
    void onCollisionExit(OrbEngine::Entity other) override;
    void onTriggerEnter(OrbEngine::Entity other) override;
    void onTriggerExit(OrbEngine::Entity other) override;
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float Step = 1.0f / 60.0f;

    void SetUp() override;
    void TearDown() override;

    // An entity with a transform.
    OrbEngine::Entity entity(const glm::vec3& position, const glm::vec3& scale = glm::vec3(1.0f));
    // A static box whose top face lies at `top`, spanning x and z from `from` to `to`.
    OrbEngine::Entity floorBox(float top, glm::vec2 from = {-50, -50}, glm::vec2 to = {50, 50});
    OrbEngine::RigidBodyDesc dynamicDesc(float mass = 1.0f) const;
    OrbEngine::Entity dynamicSphere(const glm::vec3& position, float radius, bool gravity = true);
    void withScript(OrbEngine::Entity e);
    // A capsule character (radius 0.5, half height 0.5) standing with its foot at `foot`.
    OrbEngine::Entity character(const glm::vec3& foot, float stepDown = 0.0f, bool gravity = true,
                                float stepOffset = 0.0f, float slopeLimitDegrees = 45.0f);
    // A static box whose top face rises at `degrees` towards +x, crossing y = 0 at x = `foot`.
    OrbEngine::Entity ramp(float degrees, float foot);
    OrbEngine::PhysicsController& controllerOf(OrbEngine::Entity e);
    OrbEngine::PhysicsActor& actorOf(OrbEngine::Entity e);
    // Runs whole frames of one fixed step each.
    void steps(int count);
    // Lets a controller settle onto what is below it.
    void settle(int count = 30) { steps(count); }

    std::unique_ptr<OrbEngine::Scene> scene;

public:
    static std::vector<PhysicsCall> calls;
    static int fixedUpdates;
};

} // namespace OrbTest
