/*
 * Builds small scenes through the PhysicsTest fixture, steps them at a fixed rate and checks which
 * contact and trigger callbacks the scripts receive and what raycasts hit. Colliders, bodies and
 * the recording script are put on entities, and the callbacks land in the shared static list
 * calls. Tests that need a settled start step the scene, clear calls and only then act, so the
 * checks see just what followed. CrateInCoinTest gives one resting scene to the tests that add and
 * remove shapes on live bodies.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/physics/PhysicsMesh.h"
#include "tests/physics/PhysicsFixture.h"

using namespace OrbEngine;
using OrbTest::PhysicsCall;
using OrbTest::PhysicsTest;

namespace {

// Bits 0, 1 and 2 of i choose the signs of x, y and z, so each corner comes once: i = 5 (binary
// 101) gives (half, -half, half).
std::vector<glm::vec3> cubePoints(float half) {
    std::vector<glm::vec3> points;
    for (int i = 0; i < 8; ++i)
        points.emplace_back(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half);
    return points;
}

TEST_F(PhysicsTest, TriggerEnterAndExitOnceEachOnBothScripts) {
    const Entity coin = entity(glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(0.1f));
    SphereColliderDesc sphere;
    sphere.radius = 1.4f;
    sphere.trigger = true;
    scene->createComponent(coin, sphere);
    scene->createComponent(coin, RigidBodyDesc{});
    withScript(coin);

    const Entity ball = dynamicSphere(glm::vec3(-2.0f, 0.5f, 0.0f), 0.25f, false);
    withScript(ball);
    // At 3 m/s, 120 steps of 1/60 s take the ball from x = -2 to x = 4, past the coin at x = 0, so
    // enter and exit both fall within the run.
    actorOf(ball).setLinearVelocity(glm::vec3(3.0f, 0.0f, 0.0f));
    steps(120);

    // Comparing whole lists fixes the order too: the coin's side comes before the ball's, and one
    // extra callback, such as a repeated enter, fails the test.
    EXPECT_EQ(calls, (std::vector<PhysicsCall>{{"triggerEnter", coin, ball},
                                               {"triggerEnter", ball, coin},
                                               {"triggerExit", coin, ball},
                                               {"triggerExit", ball, coin}}));
    EXPECT_NEAR(actorOf(ball).getLinearVelocity().x, 3.0f, 1e-4f) << "a trigger does not push";
}

TEST_F(PhysicsTest, ProjectileTouchingAKinematicGhostReportsEnterAndExitOnBoth) {
    static const PhysicsConvexMesh hull = cookConvexMesh(cubePoints(0.5f));
    const Entity ghost = entity(glm::vec3(0.0f, 1.0f, 0.0f));
    ConvexColliderComponent& collider = scene->createConvexCollider(ghost, MeshColliderDesc{});
    collider.setCookedMesh(*scene, hull);
    RigidBodyDesc ghostDesc = dynamicDesc(0.0f);
    ghostDesc.kinematic = true;
    scene->createComponent(ghost, ghostDesc);
    withScript(ghost);

    const Entity shot = entity(glm::vec3(0.0f, 1.0f, 4.0f), glm::vec3(0.15f));
    SphereColliderDesc sphere;
    sphere.material = "projectiles";
    scene->createComponent(shot, sphere);
    withScript(shot);
    RigidBodyDesc shotDesc = dynamicDesc(5.0f);
    shotDesc.disableGravity = true;
    shotDesc.continuousCollision = true;
    scene->createComponent(shot, shotDesc);
    // Acting for one step on 5 kg, the force gives 8000 / 5 / 60, about 27 m/s or 0.44 m a step.
    // Twenty steps then cover some 8.9 m, from z = 4 through the ghost at z = 0.
    actorOf(shot).addForce(glm::vec3(0.0f, 0.0f, -8000.0f));

    // Kinematic pairs get no response: the shot passes through, touching on the way.
    steps(20);
    EXPECT_EQ(calls, (std::vector<PhysicsCall>{{"collisionEnter", ghost, shot},
                                               {"collisionEnter", shot, ghost},
                                               {"collisionExit", ghost, shot},
                                               {"collisionExit", shot, ghost}}));
    // The hull spans z from -0.5 to 0.5, so the shot's centre must have left through the far face.
    EXPECT_LT(actorOf(shot).getGlobalPosition().z, -0.5f);
    EXPECT_EQ(actorOf(ghost).getGlobalPosition(), glm::vec3(0.0f, 1.0f, 0.0f));
}

TEST_F(PhysicsTest, RayFromInsideTheIgnoredPlayerReturnsTheWall) {
    floorBox(0.0f);
    const Entity player = character(glm::vec3(0.0f));
    const Entity wall = entity(glm::vec3(5.0f, 1.0f, 0.0f));
    BoxColliderDesc box;
    box.halfSize = glm::vec3(0.5f, 2.0f, 5.0f);
    scene->createComponent(wall, box);
    scene->createComponent(wall, RigidBodyDesc{});

    const glm::vec3 centre = controllerOf(player).getPosition();
    // The direction has length 2, yet the distance must come back in world units: the wall's near
    // face is at 5 - 0.5 = 4.5, while a multiple of the direction would be 2.25. The last argument
    // lists entities the ray skips.
    const RaycastResult hit =
        scene->physicsScene->raycast(centre, glm::vec3(2.0f, 0.0f, 0.0f), 100.0f, {player});
    EXPECT_TRUE(hit.hit);
    EXPECT_EQ(hit.entity, wall);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.position.x, 4.5f, 1e-3f);

    // From outside, the same ray finds the player itself.
    const RaycastResult fromOutside = scene->physicsScene->raycast(centre - glm::vec3(3.0f, 0.0f, 0.0f),
                                                                   glm::vec3(1.0f, 0.0f, 0.0f), 100.0f);
    EXPECT_EQ(fromOutside.entity, player);
    EXPECT_NEAR(fromOutside.distance, 2.5f, 5e-3f);
}

TEST_F(PhysicsTest, RayThatMeetsNothingReturnsZeros) {
    const Entity ground = floorBox(0.0f);
    // Three ways to miss: up, away from the floor; down, where the floor is 5 m off but the ray
    // ends after 2 m; and a zero direction, which has to count as a miss.
    for (const glm::vec3& direction : {glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), glm::vec3(0.0f)}) {
        const RaycastResult hit = scene->physicsScene->raycast(glm::vec3(0.0f, 5.0f, 0.0f), direction, 2.0f);
        EXPECT_FALSE(hit.hit);
        EXPECT_EQ(hit.entity, NullEntity);
        EXPECT_EQ(hit.position, glm::vec3(0.0f));
        EXPECT_EQ(hit.distance, 0.0f);
    }
    EXPECT_EQ(scene->physicsScene->raycast(glm::vec3(0, 5, 0), glm::vec3(0, -1, 0), 10.0f).entity, ground);
}

TEST_F(PhysicsTest, RaysPassThroughTriggers) {
    const Entity coin = entity(glm::vec3(0.0f, 1.0f, 0.0f));
    SphereColliderDesc sphere;
    sphere.trigger = true;
    scene->createComponent(coin, sphere);
    scene->createComponent(coin, RigidBodyDesc{});
    const Entity ground = floorBox(0.0f);
    const RaycastResult hit = scene->physicsScene->raycast(glm::vec3(0, 5, 0), glm::vec3(0, -1, 0), 10.0f);
    EXPECT_EQ(hit.entity, ground);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
}

TEST_F(PhysicsTest, ControllerHitsReachBothScripts) {
    floorBox(0.0f);
    const Entity player = character(glm::vec3(0.0f));
    withScript(player);
    const Entity crate = entity(glm::vec3(1.2f, 0.5f, 0.0f));
    scene->createComponent(crate, BoxColliderDesc{});
    scene->createComponent(crate, dynamicDesc(20.0f));
    withScript(crate);
    settle();
    calls.clear();
    controllerOf(player).move(glm::vec3(0.5f, 0.0f, 0.0f));
    steps(1);
    const PhysicsCall playerHit{"collisionEnter", player, crate};
    const PhysicsCall crateHit{"collisionEnter", crate, player};
    // Searched for, not compared as a whole list: both bodies also rest on the floor, and those
    // contacts may add calls.
    EXPECT_NE(std::find(calls.begin(), calls.end(), playerHit), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), crateHit), calls.end());
}

TEST_F(PhysicsTest, ControllerEntersCoinTriggers) {
    floorBox(0.0f);
    const Entity player = character(glm::vec3(0.0f));
    withScript(player);
    const Entity coin = entity(glm::vec3(2.0f, 0.5f, 0.0f), glm::vec3(0.1f));
    SphereColliderDesc sphere;
    sphere.radius = 1.4f;
    sphere.trigger = true;
    scene->createComponent(coin, sphere);
    scene->createComponent(coin, RigidBodyDesc{});
    settle();
    calls.clear();
    for (int i = 0; i < 60; ++i) {
        // 7 m/s for 1/60 s is about 0.117 m a step, so 60 steps bring the player from x = 0 to
        // about 7, in and out of the coin at x = 2.
        controllerOf(player).move(glm::vec3(7.0f * Step, 0.0f, 0.0f));
        steps(1);
    }
    std::vector<PhysicsCall> triggers;
    for (const PhysicsCall& call : calls)
        if (call.callback.starts_with("trigger"))
            triggers.push_back(call);
    EXPECT_EQ(triggers,
              (std::vector<PhysicsCall>{{"triggerEnter", player, coin}, {"triggerExit", player, coin}}));
}

TEST_F(PhysicsTest, GhostMovingIntoAStandingPlayerReachesBothScripts) {
    floorBox(0.0f);
    const Entity player = character(glm::vec3(0.0f));
    withScript(player);
    const Entity ghost = entity(glm::vec3(3.0f, 1.0f, 0.0f));
    scene->createComponent(ghost, BoxColliderDesc{});
    RigidBodyDesc desc = dynamicDesc(0.0f);
    desc.kinematic = true;
    scene->createComponent(ghost, desc);
    withScript(ghost);
    settle();
    calls.clear();
    for (int i = 1; i <= 60; ++i) {
        // The target runs from x = 2.9 at i = 1 to x = -3 at i = 60, so the ghost sweeps through
        // the player at x = 0, who makes no move.
        actorOf(ghost).setKinematicTarget(glm::vec3(3.0f - 0.1f * i, 1.0f, 0.0f));
        steps(1);
    }
    // Exactly one means the touch is reported once, although it lasts for many steps.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), PhysicsCall{"collisionEnter", player, ghost}), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), PhysicsCall{"collisionEnter", ghost, player}), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), PhysicsCall{"collisionExit", player, ghost}), 1);
}

// A crate resting on the floor inside a coin's trigger sphere, all three with the recording script,
// stepped until the crate rests; the calls so far are cleared.
class CrateInCoinTest : public PhysicsTest {
protected:
    // The base SetUp must run first, as it creates the scene. Coin and crate share one centre, so
    // the crate is inside the sensor from the start. The ASSERT checks confirm the starting
    // touches: if one fails, GoogleTest skips the test body, whose checks for exits would mean
    // nothing without them.
    void SetUp() override {
        PhysicsTest::SetUp();
        ground = floorBox(0.0f);
        withScript(ground);
        coin = entity(glm::vec3(0.0f, 0.5f, 0.0f));
        SphereColliderDesc coinSphere;
        coinSphere.radius = 0.8f;
        coinSphere.trigger = true;
        scene->createComponent(coin, coinSphere);
        scene->createComponent(coin, RigidBodyDesc{});
        withScript(coin);
        crate = entity(glm::vec3(0.0f, 0.5f, 0.0f));
        scene->createComponent(crate, BoxColliderDesc{});
        scene->createComponent(crate, dynamicDesc());
        withScript(crate);
        steps(30);
        ASSERT_EQ(std::count(calls.begin(), calls.end(), PhysicsCall{"collisionEnter", crate, ground}), 1);
        ASSERT_EQ(std::count(calls.begin(), calls.end(), PhysicsCall{"triggerEnter", crate, coin}), 1);
        ASSERT_EQ(std::count(calls.begin(), calls.end(), PhysicsCall{"triggerEnter", coin, crate}), 1);
        calls.clear();
    }

    Entity ground = NullEntity, coin = NullEntity, crate = NullEntity;
};

// Adding and removing colliders on a body rebuilds its collision objects; the touches it has go
// on through that, and only a touch that really ends is reported.
TEST_F(CrateInCoinTest, CollidersAddedToALiveBodyKeepItsTouches) {

    // A small sphere on top, touching nothing: added, then removed again.
    SphereColliderDesc hat;
    // The hat reaches from y = 0.5 + 0.7 - 0.2 = 1.0 up to 1.4 and the coin's sphere ends at 0.5 +
    // 0.8 = 1.3, so these two overlap. Crate and coin already touch as entities, so this must not
    // bring a second enter.
    hat.radius = 0.2f;
    hat.offset = glm::vec3(0.0f, 0.7f, 0.0f);
    const uint32_t hatShape = scene->createComponent(crate, hat).shapeId;
    // Id 0 stands for a collider with no shape on the body.
    ASSERT_NE(hatShape, 0u);
    steps(10);
    actorOf(crate).removeShape(hatShape);
    steps(10);
    // A trigger shape above the crate, added and removed again.
    BoxColliderComponent& box = scene->get<BoxColliderComponent>(crate);
    const uint32_t sensorShape =
        actorOf(crate).addBoxShape(*box.physicsMaterial, glm::vec3(0.1f), glm::vec3(0.0f, 2.0f, 0.0f), true);
    steps(10);
    actorOf(crate).removeShape(sensorShape);
    steps(10);
    // The touching box itself taken off and put back between two steps.
    actorOf(crate).removeShape(box.shapeId);
    // The new shape's id must go back into the component, which is where later code looks it up.
    // No step runs between removal and return, so the touch must not count as ended.
    box.shapeId = actorOf(crate).addBoxShape(*box.physicsMaterial, box.halfSize, box.offset, false);
    steps(10);
    EXPECT_EQ(calls, std::vector<OrbTest::PhysicsCall>{}) << "touches reported again after a rebuild";

    // Lifted off the floor and out of the coin: one exit each.
    actorOf(crate).setGlobalPose(glm::vec3(0.0f, 5.0f, 0.0f));
    // One step must be enough for the exits: at y = 5 the crate is far above the floor and the
    // coin's top at 1.3.
    steps(1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), PhysicsCall{"collisionExit", crate, ground}), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), PhysicsCall{"triggerExit", crate, coin}), 1);
}

// A body whose trigger shapes move between its own object and its companion (it gains its first
// solid shape, or loses its last one) keeps its touches: no second enter for a touch that goes on,
// and an exit for each touch of the solid shapes that went.
TEST_F(CrateInCoinTest, ABodyChangingBetweenTriggerAndSolidKeepsItsTouches) {

    // The trigger-only coin gains a solid shape up high (touching nothing), then loses it again.
    const PhysicsMaterial& material = *scene->get<BoxColliderComponent>(crate).physicsMaterial;
    const uint32_t lid =
        actorOf(coin).addBoxShape(material, glm::vec3(0.1f), glm::vec3(0.0f, 3.0f, 0.0f), false);
    steps(10);
    actorOf(coin).removeShape(lid);
    steps(10);
    EXPECT_EQ(calls, std::vector<PhysicsCall>{}) << "the crate in the coin was reported again";

    // The crate gains a trigger shape up high, then loses its solid box: it is a trigger from now
    // on, so its touch of the floor ends, reported once on both sides at the next step.
    actorOf(crate).addBoxShape(material, glm::vec3(0.1f), glm::vec3(0.0f, 3.0f, 0.0f), true);
    // Adding comes before removing, so the crate has at least one shape throughout.
    steps(1);
    EXPECT_EQ(calls, std::vector<PhysicsCall>{});
    actorOf(crate).removeShape(scene->get<BoxColliderComponent>(crate).shapeId);
    steps(1);
    // The crate has not moved, but its only remaining shape is a trigger near y = 3.5, which
    // reaches neither the floor nor the coin.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), PhysicsCall{"collisionExit", crate, ground}), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), PhysicsCall{"collisionExit", ground, crate}), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), PhysicsCall{"triggerExit", coin, crate}), 1)
        << "the coin sensed the crate's solid box, which went";
}

TEST_F(PhysicsTest, BodyWithASolidAndATriggerShapeRestsAndSenses) {
    floorBox(0.0f);
    const Entity post = entity(glm::vec3(0.0f, 0.5f, 3.0f));
    BoxColliderDesc postBox;
    postBox.halfSize = glm::vec3(0.2f);
    scene->createComponent(post, postBox);
    scene->createComponent(post, RigidBodyDesc{});
    withScript(post);

    const Entity cart = entity(glm::vec3(0.0f, 0.5f, 0.0f));
    SphereColliderDesc wheel;
    wheel.radius = 0.5f;
    scene->createComponent(cart, wheel);
    BoxColliderDesc sensor;
    sensor.halfSize = glm::vec3(0.5f, 0.5f, 1.5f);
    // With the cart at y = 0.5 the sensor spans y from 0.3 to 1.3 and z from 0 to 3. It overlaps
    // the post, whose near side is at z = 2.8, and stays 0.3 m above the floor, so the floor adds
    // no trigger call.
    sensor.offset = glm::vec3(0.0f, 0.3f, 1.5f);
    sensor.trigger = true;
    scene->createComponent(cart, sensor);
    scene->createComponent(cart, dynamicDesc());
    withScript(cart);
    steps(30);
    EXPECT_NEAR(actorOf(cart).getGlobalPosition().y, 0.5f, 0.02f) << "the solid sphere rests on the floor";
    std::vector<PhysicsCall> triggers;
    for (const PhysicsCall& call : calls)
        if (call.callback.starts_with("trigger"))
            triggers.push_back(call);
    EXPECT_EQ(triggers,
              (std::vector<PhysicsCall>{{"triggerEnter", cart, post}, {"triggerEnter", post, cart}}))
        << "the cart's trigger box senses the post, never the cart itself";
}

} // namespace
