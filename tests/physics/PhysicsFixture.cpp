/*
 * Creates a fresh scene for each test, fills it with simple bodies and advances it frame by frame,
 * while a recording script logs the physics callbacks. SetUp registers the script by name before
 * anything can attach it through withScript(), and empties the log left by the test before. The
 * recorder writes to static members of the fixture, so it needs no pointer to the running test.
 */
#include "tests/physics/PhysicsFixture.h"

#include <cmath>
#include <ostream>

#include <glm/trigonometric.hpp>

#include "engine/app/EngineContext.h"
#include "engine/scene/ScriptRegistry.h"

using namespace OrbEngine;

namespace OrbTest {

std::vector<PhysicsCall> PhysicsTest::calls;
int PhysicsTest::fixedUpdates = 0;

std::ostream& operator<<(std::ostream& out, const PhysicsCall& call) {
    return out << call.callback << "(" << call.self << " <- " << call.other << ")";
}

// Counts per script instance: with two recording entities, one fixed step adds two.
void PhysicsRecorder::onFixedUpdate(Timestep) {
    ++PhysicsTest::fixedUpdates;
}
void PhysicsRecorder::onCollisionEnter(Entity other) {
    PhysicsTest::calls.push_back({"collisionEnter", entity, other});
}
void PhysicsRecorder::onCollisionExit(Entity other) {
    PhysicsTest::calls.push_back({"collisionExit", entity, other});
}
void PhysicsRecorder::onTriggerEnter(Entity other) {
    PhysicsTest::calls.push_back({"triggerEnter", entity, other});
}
void PhysicsRecorder::onTriggerExit(Entity other) {
    PhysicsTest::calls.push_back({"triggerExit", entity, other});
}

void PhysicsTest::SetUp() {
    EngineContext::get().scriptRegistry->registerScript<PhysicsRecorder>("physicsRecorder");
    calls.clear();
    fixedUpdates = 0;
    scene = std::make_unique<Scene>(800, 600);
}

void PhysicsTest::TearDown() {
    scene.reset();
}

Entity PhysicsTest::entity(const glm::vec3& position, const glm::vec3& scale) {
    const Entity e = scene->createEntity();
    scene->createComponent(e, TransformDesc{position, glm::vec3(0.0f), scale});
    return e;
}

// The box is 1 m thick, so its centre lies 0.5 below top; the y of from and to holds world z. The
// default corners with top = 0 give centre (0, -0.5, 0) and half size (50, 0.5, 50).
Entity PhysicsTest::floorBox(float top, glm::vec2 from, glm::vec2 to) {
    const glm::vec2 centre = 0.5f * (from + to);
    const glm::vec2 half = 0.5f * (to - from);
    const Entity e = entity(glm::vec3(centre.x, top - 0.5f, centre.y));
    BoxColliderDesc box;
    box.halfSize = glm::vec3(half.x, 0.5f, half.y);
    scene->createComponent(e, box);
    scene->createComponent(e, RigidBodyDesc{});
    return e;
}

RigidBodyDesc PhysicsTest::dynamicDesc(float mass) const {
    RigidBodyDesc desc;
    desc.dynamic = true;
    desc.mass = mass;
    return desc;
}

Entity PhysicsTest::dynamicSphere(const glm::vec3& position, float radius, bool gravity) {
    const Entity e = entity(position);
    SphereColliderDesc sphere;
    sphere.radius = radius;
    scene->createComponent(e, sphere);
    RigidBodyDesc desc = dynamicDesc();
    desc.disableGravity = !gravity;
    scene->createComponent(e, desc);
    return e;
}

void PhysicsTest::withScript(Entity e) {
    scene->createComponent(e, ScriptDesc{"physicsRecorder"});
}

// Starts from the top face's lower edge at x = foot, goes half the length up the slope, then half
// the thickness down along the normal to reach the box centre. For 30 degrees and foot 0, the face
// centre is (4.33, 2.5, 0) and the box centre about (4.58, 2.07, 0).
Entity PhysicsTest::ramp(float degrees, float foot) {
    const float angle = glm::radians(degrees);
    const glm::vec3 up(-std::sin(angle), std::cos(angle), 0.0f);   // the top face's normal
    const glm::vec3 along(std::cos(angle), std::sin(angle), 0.0f); // up the slope
    constexpr float halfLength = 5.0f;
    const glm::vec3 topCentre = glm::vec3(foot, 0.0f, 0.0f) + halfLength * along;
    const Entity e = scene->createEntity();
    scene->createComponent(
        e, TransformDesc{topCentre - 0.5f * up, glm::vec3(0.0f, 0.0f, angle), glm::vec3(1.0f)});
    BoxColliderDesc box;
    box.halfSize = glm::vec3(halfLength, 0.5f, 3.0f);
    scene->createComponent(e, box);
    scene->createComponent(e, RigidBodyDesc{});
    return e;
}

Entity PhysicsTest::character(const glm::vec3& foot, float stepDown, bool gravity, float stepOffset,
                              float slopeLimitDegrees) {
    // Centre = foot + radius + half height + the contact offset kept below the shape.
    const Entity e = entity(foot + glm::vec3(0.0f, 1.0f + ControllerContactOffset, 0.0f));
    // The 1.0 in the centre height above is this radius plus this half height, so change them
    // together.
    CapsuleColliderDesc capsule;
    capsule.radius = 0.5f;
    capsule.halfHeight = 0.5f;
    scene->createComponent(e, capsule);
    CharacterControllerDesc desc;
    desc.hasGravity = gravity;
    desc.stepDownOffset = stepDown;
    desc.stepOffset = stepOffset;
    desc.slopeLimit = slopeLimitDegrees;
    scene->createComponent(e, desc);
    return e;
}

// The entity needs a character controller, as character() gives it; that helper adds no rigid body
// component, so actorOf() is not for characters.
PhysicsController& PhysicsTest::controllerOf(Entity e) {
    return *scene->get<CharacterControllerComponent>(e).controller;
}

PhysicsActor& PhysicsTest::actorOf(Entity e) {
    return *scene->get<RigidBodyComponent>(e).actor;
}

void PhysicsTest::steps(int count) {
    for (int i = 0; i < count; ++i)
        scene->update(Timestep(Step));
}

} // namespace OrbTest
