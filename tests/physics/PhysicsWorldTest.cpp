/*
 * Runs a physics scene in fixed steps and checks what comes out: steps per frame, body poses
 * written back to transforms, and bodies released on destruction. The scene tests create
 * components through the PhysicsTest fixture first, then step, then read the transform, the actor
 * or the fixture's counters. The material and error tests need no scene; they call the loaders or
 * the SDK's report function directly and, where a message matters, read it from a captured log.
 */
#include <gtest/gtest.h>

#include "engine/app/EngineContext.h"
#include "engine/core/XMLFile.h"
#include "engine/physics/PhysicsCore.h"
#include "engine/physics/PhysicsMaterial.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/support/LogCapture.h"

using namespace OrbEngine;
using OrbTest::PhysicsTest;

namespace {

struct AccumulatorCase {
    float frameTime;
    std::vector<int> stepsPerFrame;
    float remainder;
};

class AccumulatorTest : public PhysicsTest, public ::testing::WithParamInterface<AccumulatorCase> {};

// Each frame adds its time to the accumulator, and whole steps of 1/60 s are taken out of it. With
// 0.01 s the first frame runs nothing; the second reaches 0.02 s, runs one step and leaves about
// 0.0033 s. With 0.1 s six steps would fit, but one call runs at most four, so about 0.033 s stays
// behind.
TEST_P(AccumulatorTest, RunsWholeFixedStepsAndKeepsTheRest) {
    const AccumulatorCase& c = GetParam();
    withScript(entity(glm::vec3(0.0f)));
    for (int expected : c.stepsPerFrame) {
        fixedUpdates = 0;
        EXPECT_EQ(scene->physicsScene->step(c.frameTime), expected > 0);
        EXPECT_EQ(fixedUpdates, expected);
    }
    EXPECT_NEAR(scene->physicsScene->accumulator, c.remainder, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Frames, AccumulatorTest,
                         ::testing::Values(AccumulatorCase{0.01f, {0, 1}, 0.02f - 1.0f / 60.0f},
                                           AccumulatorCase{0.1f, {4}, 0.1f - 4.0f / 60.0f}));

// Ten seconds hold about 600 fixed steps. One call runs four of them, and the accumulator may keep
// no more than four steps' worth, so the excess is discarded rather than owed.
TEST_F(PhysicsTest, AStallIsNotCaughtUpForEver) {
    withScript(entity(glm::vec3(0.0f)));
    fixedUpdates = 0;
    scene->physicsScene->step(10.0f); // ten seconds without a frame
    EXPECT_EQ(fixedUpdates, 4);
    // Afterwards the world is back to one step a frame within a few frames; the ten seconds are
    // not replayed at four steps a frame for the next 150 frames.
    int steps = 0;
    for (int frame = 0; frame < 20; ++frame) {
        fixedUpdates = 0;
        scene->physicsScene->step(Step);
        steps += fixedUpdates;
        EXPECT_LE(scene->physicsScene->accumulator, 4.0f * Step + 1e-6f) << frame;
    }
    // Twenty frames bring in twenty steps of new time, and at most four more can come from what
    // the stall left in the accumulator.
    EXPECT_LE(steps, 20 + 4);
}

TEST_F(PhysicsTest, FallingBodyIsWrittenBackUntilItSleeps) {
    floorBox(0.0f);
    // The box starts 1.5 m above its resting height: the floor's top is at 0 and the half size is
    // 0.5, so it settles with its centre at 0.5.
    const Entity box = entity(glm::vec3(0.0f, 2.0f, 0.0f));
    scene->createComponent(box, BoxColliderDesc{});
    scene->createComponent(box, dynamicDesc());

    steps(1);
    const TransformComponent& t = scene->get<TransformComponent>(box);
    EXPECT_LT(t.worldPosition.y, 2.0f);
    EXPECT_EQ(t.position, glm::vec3(0.0f, 2.0f, 0.0f)); // the local value is the writer's

    int frames = 0;
    while (!actorOf(box).isSleeping() && frames < 600) {
        steps(1);
        ++frames;
    }
    ASSERT_TRUE(actorOf(box).isSleeping());
    EXPECT_NEAR(scene->get<TransformComponent>(box).worldPosition.y, 0.5f, 0.02f);

    // The transform is changed behind the body's back. A write-back on every step would restore
    // 0.5 for y; the value survives because a sleeping body is left out of it.
    scene->get<TransformComponent>(box).worldPosition = glm::vec3(7.0f);
    steps(3);
    EXPECT_EQ(scene->get<TransformComponent>(box).worldPosition, glm::vec3(7.0f));
}

TEST_F(PhysicsTest, KinematicTargetMovesTheBodyAndItsTransform) {
    const Entity ghost = entity(glm::vec3(0.0f, 1.0f, 0.0f));
    scene->createComponent(ghost, BoxColliderDesc{});
    RigidBodyDesc desc = dynamicDesc(0.0f);
    desc.kinematic = true;
    scene->createComponent(ghost, desc);

    actorOf(ghost).setKinematicTarget(glm::vec3(0.1f, 1.0f, 0.0f));
    steps(1);
    EXPECT_NEAR(scene->get<TransformComponent>(ghost).worldPosition.x, 0.1f, 1e-5f);
    EXPECT_NEAR(actorOf(ghost).getGlobalPosition().y, 1.0f, 1e-5f); // no gravity on kinematics

    // setGlobalPose places the body directly, not through a target, and the next step must still
    // copy the new pose. The comparison is exact because nothing is integrated on the way.
    actorOf(ghost).setGlobalPose(glm::vec3(-4.0f, 1.0f, -2.0f));
    steps(1);
    EXPECT_EQ(scene->get<TransformComponent>(ghost).worldPosition, glm::vec3(-4.0f, 1.0f, -2.0f));
}

// An unknown name gives a usable material with all coefficients 0, not null. The second lookup
// must return the same address for that name too, so the fallback is kept like a material that was
// found.
TEST(PhysicsMaterialTest, BuiltInFileAndMissingMaterials) {
    struct Case {
        const char* name;
        float staticFriction, dynamicFriction, restitution;
    };
    for (const Case& c :
         {Case{"default-physics-material", 0.6f, 0.6f, 0.0f}, Case{"projectiles", 0.2f, 0.15f, 0.6f},
          Case{"felt", 0.9f, 0.8f, 0.0f}, Case{"no-such-material", 0.0f, 0.0f, 0.0f}}) {
        const PhysicsMaterial* material = getPhysicsMaterial(c.name);
        ASSERT_NE(material, nullptr) << c.name;
        EXPECT_FLOAT_EQ(material->staticFriction, c.staticFriction) << c.name;
        EXPECT_FLOAT_EQ(material->dynamicFriction, c.dynamicFriction) << c.name;
        EXPECT_FLOAT_EQ(material->restitution, c.restitution) << c.name;
        EXPECT_EQ(getPhysicsMaterial(c.name), material) << "cached";
    }
}

// Values the simulation cannot take would turn every body they touch into NaN: each is reported
// with file, material, element and text, and counts as 0 like a missing value.
TEST(PhysicsMaterialTest, UnusableValuesAreReportedAndCountAsZero) {
    struct Case {
        const char* text;
        const char* problem; // empty: the value is used as written
        float value;
    };
    // 1e39 is finite as a decimal but exceeds the largest float, about 3.4e38, so it counts as
    // infinite. Friction has no upper limit at 1: the text 3 is taken as it stands.
    const Case cases[] = {{"nan", "not a finite number", 0.0f},
                          {"inf", "not a finite number", 0.0f},
                          {"-inf", "not a finite number", 0.0f},
                          {"1e39", "not a finite number", 0.0f},
                          {"sticky", "not a number", 0.0f},
                          {"-5", "negative", 0.0f},
                          {"0.75", "", 0.75f},
                          {"3", "", 3.0f}};
    for (const Case& c : cases) {
        const std::string xml = std::string("<Materials><Material name=\"wild\"><StaticFriction>") + c.text +
                                "</StaticFriction><DynamicFriction>0.5</DynamicFriction>"
                                "<Restitution>0.25</Restitution></Material></Materials>";
        OrbTest::LogCapture log;
        auto material =
            loadPhysicsMaterial("wild", *XMLFile::fromString(xml), "assets/game/physics-materials.xml");
        EXPECT_EQ(material->staticFriction, c.value) << c.text;
        EXPECT_EQ(material->sdkMaterial.staticFriction, c.value) << c.text;
        EXPECT_EQ(material->dynamicFriction, 0.5f) << c.text;
        if (*c.problem)
            EXPECT_EQ(log.lines(),
                      std::vector<std::string>{std::string("[error]: assets/game/physics-materials.xml: "
                                                           "physics material \"wild\" <StaticFriction> \"") +
                                               c.text + "\": " + c.problem + ", using 0"});
        else
            EXPECT_TRUE(log.lines().empty()) << c.text;
    }
    // Restitution does have an upper limit: 1.5 would give back more speed than came in and is
    // refused. One line per text also shows that the friction elements left out here are not
    // reported.
    for (const char* restitution : {"1.5", "-0.5", "1e39"}) {
        const std::string xml = std::string("<Materials><Material name=\"bouncy\"><Restitution>") +
                                restitution + "</Restitution></Material></Materials>";
        OrbTest::LogCapture log;
        auto material = loadPhysicsMaterial("bouncy", *XMLFile::fromString(xml), "p.xml");
        EXPECT_EQ(material->restitution, 0.0f) << restitution;
        EXPECT_EQ(log.lines().size(), 1u) << restitution;
    }
}

TEST(PhysicsErrorTest, SdkReportsAreLoggedAtErrorLevelWithFileAndLine) {
    EngineContext::get(); // the core installs the error callback
    OrbTest::LogCapture log;
    Sdk::reportError(Sdk::ErrorCode::DebugWarning, "something odd", "World.cpp", 42);
    Sdk::reportError(Sdk::ErrorCode::InvalidParameter, "bad value", "Body.cpp", 7);
    // 4 | 8 is 12, a value with two bits set that matches no named code, so the text falls back to
    // Unknown Error.
    Sdk::reportError(static_cast<Sdk::ErrorCode>(4 | 8), "two bits", "x.cpp", 1);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"[error]: PhysX: [Warning]: something odd at: World.cpp, 42",
                                        "[error]: PhysX: [Invalid Parameter]: bad value at: Body.cpp, 7",
                                        "[error]: PhysX: [Unknown Error]: two bits at: x.cpp, 1"}));
}

TEST_F(PhysicsTest, ANonFinitePoseIsReportedAndIgnored) {
    const Entity ghost = entity(glm::vec3(1.0f, 2.0f, 3.0f));
    scene->createComponent(ghost, BoxColliderDesc{});
    scene->createComponent(ghost, RigidBodyDesc{});
    OrbTest::LogCapture log;
    actorOf(ghost).setGlobalPose(glm::vec3(NAN, 0.0f, 0.0f));
    EXPECT_EQ(log.count("PhysX: [Invalid Parameter]"), 1);
    EXPECT_EQ(actorOf(ghost).getGlobalPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(PhysicsTest, DestroyingAWholeSceneReleasesBodiesAndControllers) {
    // liveCount covers the bodies of the whole process, so the test compares with the value at its
    // start, not with 0.
    const std::size_t before = Sdk::Body::liveCount();
    floorBox(0.0f);
    const Entity ball = dynamicSphere(glm::vec3(0.0f, 0.5f, 0.0f), 0.5f);
    withScript(ball);
    character(glm::vec3(3.0f, 0.0f, 0.0f));
    steps(5);
    // Floor, ball and character make three objects in the world, while two of them are Bodies.
    EXPECT_EQ(scene->physicsScene->getWorld().objectCount(), 3u);
    EXPECT_EQ(Sdk::Body::liveCount(), before + 2) << "the character is no Body";
    scene.reset(); // components first, then the world they live in
    EXPECT_EQ(Sdk::Body::liveCount(), before);
}

TEST_F(PhysicsTest, DestroyingAnEntityTakesItsBodyOutOfTheWorld) {
    const std::size_t before = Sdk::Body::liveCount();
    floorBox(0.0f);
    const Entity ball = dynamicSphere(glm::vec3(0.0f, 0.5f, 0.0f), 0.5f);
    steps(2);
    EXPECT_EQ(scene->physicsScene->getWorld().objectCount(), 2u);
    scene->destroyEntity(ball);
    steps(2);
    EXPECT_EQ(scene->physicsScene->getWorld().objectCount(), 1u);
    EXPECT_EQ(Sdk::Body::liveCount(), before + 1);
}

TEST_F(PhysicsTest, DestroyingAnEntityDropsItsTouchesWithoutReports) {
    floorBox(0.0f);
    const Entity coin = entity(glm::vec3(0.0f, 0.5f, 0.0f));
    SphereColliderDesc sphere;
    sphere.trigger = true;
    scene->createComponent(coin, sphere);
    scene->createComponent(coin, RigidBodyDesc{});
    withScript(coin);
    // Both spheres have the same centre, so they overlap from the first step on, and the two
    // scripts account for the two calls. Once the ball is gone the coin's script is still alive,
    // yet it must not be told that the touch has ended.
    const Entity ball = dynamicSphere(glm::vec3(0.0f, 0.5f, 0.0f), 0.25f, false);
    withScript(ball);
    steps(2);
    ASSERT_EQ(calls.size(), 2u);
    scene->destroyEntity(ball);
    steps(3);
    EXPECT_EQ(calls.size(), 2u);
}

} // namespace
