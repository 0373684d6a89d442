/*
 * Pins down how the character controller moves: resting, stepping up and down, falling, jumping,
 * sliding, slopes and contact between characters. Tests build boxes, ramps and characters through
 * the fixture, usually let them settle, then queue a move before each physics step and read
 * position and grounded state afterwards. A move covers one step only, so walking means repeating
 * move and step in a loop. Expected positions follow from sizes, speeds and the contact offset the
 * controller keeps from surfaces.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/physics/PhysicsFixture.h"

using namespace OrbEngine;
using OrbTest::PhysicsTest;

namespace {

TEST_F(PhysicsTest, GroundedControllerWithoutMovesStaysPut) {
    floorBox(0.0f);
    const Entity player = character(glm::vec3(0.0f));
    settle();
    PhysicsController& controller = controllerOf(player);
    ASSERT_TRUE(controller.isGrounded());
    const glm::vec3 rest = controller.getPosition();
    EXPECT_NEAR(controller.getFootPosition().y, 0.0f, 0.003f);
    steps(60);
    EXPECT_TRUE(controller.isGrounded());
    // Exact equality on purpose: a resting character may not creep by even a rounding error from
    // step to step.
    EXPECT_EQ(controller.getPosition(), rest);
    EXPECT_EQ(scene->get<TransformComponent>(player).worldPosition, rest);
}

// The grounded state set before the update and the one expected after it.
struct HoverCase {
    bool wasGrounded;
    bool grounded;
};

class HoverTest : public PhysicsTest, public ::testing::WithParamInterface<HoverCase> {};

// The same height gives both answers, depending on the state before: at 3 cm a grounded character
// stays grounded and an airborne one stays airborne. This keeps the state from flickering near the
// floor.
TEST_P(HoverTest, ThreeCentimetresAboveTheGround) {
    floorBox(0.0f);
    PhysicsController& controller = controllerOf(character(glm::vec3(0.0f, 0.03f, 0.0f)));
    ASSERT_NEAR(controller.groundDistance(), 0.03f, 1e-4f);
    // The flag is set by hand to choose the history, and a single update then makes the decision.
    controller.grounded = GetParam().wasGrounded;
    controller.update(Step);
    EXPECT_EQ(controller.isGrounded(), GetParam().grounded);
}

INSTANTIATE_TEST_SUITE_P(Hysteresis, HoverTest,
                         ::testing::Values(HoverCase{true, true}, HoverCase{false, false}),
                         [](const auto& info) {
                             return info.param.wasGrounded ? "WasGrounded" : "WasAirborne";
                         });

// How far the lower floor lies beneath the upper one, and whether the character should stay
// grounded all the way across the edge.
struct StepDownCase {
    float drop;
    bool staysGrounded;
};

class StepDownTest : public PhysicsTest, public ::testing::WithParamInterface<StepDownCase> {};

TEST_P(StepDownTest, WalkingOffALedgeWithStepDownOffset) {
    const float drop = GetParam().drop;
    // The two floors meet at x = 1, the upper one to the left and the lower one to the right.
    floorBox(0.0f, {-50, -50}, {1, 50});
    floorBox(-drop, {1, -50}, {50, 50});
    // The second argument is the step-down offset: a drop of 0.2 lies within 0.3 and is followed,
    // a drop of 0.5 is not.
    const Entity player = character(glm::vec3(0.0f), 0.3f);
    settle();
    PhysicsController& controller = controllerOf(player);
    bool alwaysGrounded = true;
    // 60 moves at 3 units per second come to 3 units, so the edge is crossed about a third of the
    // way through.
    for (int i = 0; i < 60; ++i) {
        controller.move(glm::vec3(3.0f * Step, 0.0f, 0.0f));
        steps(1);
        // Once false it stays false, so a single airborne step is enough to tell a fall from a
        // snap.
        alwaysGrounded = alwaysGrounded && controller.isGrounded();
    }
    // Gives the character that fell time to land, so both cases can expect it grounded on the
    // lower floor.
    settle();
    EXPECT_EQ(alwaysGrounded, GetParam().staysGrounded);
    EXPECT_TRUE(controller.isGrounded());
    EXPECT_NEAR(controller.getFootPosition().y, -drop, 0.003f);
    EXPECT_NEAR(controller.getPosition().x, 3.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Ledges, StepDownTest,
                         ::testing::Values(StepDownCase{0.2f, true}, StepDownCase{0.5f, false}),
                         [](const auto& info) { return info.param.staysGrounded ? "Snapped" : "Falls"; });

TEST_F(PhysicsTest, TeleportWinsOverThatStepsMoves) {
    floorBox(0.0f);
    const Entity player = character(glm::vec3(0.0f));
    settle();
    PhysicsController& controller = controllerOf(player);
    // One move is queued before the teleport and one after it; both must be dropped.
    controller.move(glm::vec3(5.0f, 0.0f, 0.0f));
    controller.teleport(glm::vec3(3.0f, 2.0f, 10.0f));
    controller.move(glm::vec3(0.0f, 0.0f, 5.0f));
    steps(1);
    // The height is exact as well, although the target hangs in the air: gravity does not act in
    // the step of the teleport.
    EXPECT_EQ(controller.getPosition(), glm::vec3(3.0f, 2.0f, 10.0f));
    EXPECT_EQ(scene->get<TransformComponent>(player).worldPosition, glm::vec3(3.0f, 2.0f, 10.0f));
    // Nothing may be left over to be walked in the next step.
    EXPECT_EQ(controller.displacement, glm::vec3(0.0f));
}

TEST_F(PhysicsTest, ControllerOverEmptySpaceFalls) {
    const Entity player = character(glm::vec3(0.0f, 10.0f, 0.0f), 0.3f);
    PhysicsController& controller = controllerOf(player);
    steps(10);
    EXPECT_FALSE(controller.isGrounded());
    // A distance of -1 means that no ground was found. The step-down offset must not pull the
    // character anywhere in that case.
    EXPECT_EQ(controller.groundDistance(), -1.0f);
    EXPECT_LT(controller.getFootPosition().y, 10.0f - 0.1f);
    EXPECT_LT(controller.velocity.y, -1.0f);
}

TEST_F(PhysicsTest, BoxControllerTakesItsSizeFromTheScaledCollider) {
    floorBox(0.0f);
    // The scale doubles the height only: a half height of 1 becomes 2, while the offset of 0.5 is
    // added as it is, putting the controller at 3 + 0.5 = 3.5.
    const Entity player = entity(glm::vec3(0.0f, 3.0f, 0.0f), glm::vec3(1.0f, 2.0f, 1.0f));
    BoxColliderDesc box;
    box.halfSize = glm::vec3(0.5f, 1.0f, 0.5f);
    box.offset = glm::vec3(0.0f, 0.5f, 0.0f);
    scene->createComponent(player, box);
    scene->createComponent(player, CharacterControllerDesc{});
    PhysicsController& controller = controllerOf(player);
    EXPECT_EQ(controller.character->desc().halfExtents, glm::vec3(0.5f, 2.0f, 0.5f));
    EXPECT_FALSE(controller.character->desc().capsule);
    EXPECT_EQ(controller.getPosition(), glm::vec3(0.0f, 3.5f, 0.0f));
    steps(90);
    EXPECT_TRUE(controller.isGrounded());
    EXPECT_NEAR(controller.getPosition().y, 2.0f + ControllerContactOffset, 0.003f);
    // The controller's centre rests at 2 plus the contact offset; less the collider's 0.5 this
    // leaves 1.5 for the entity.
    EXPECT_NEAR(scene->get<TransformComponent>(player).worldPosition.y, 1.5f + ControllerContactOffset,
                0.003f)
        << "the write-back takes the collider offset off";
}

TEST_F(PhysicsTest, JumpOfHalfAMetreRisesAboutThreeQuarters) {
    floorBox(0.0f);
    const Entity player = character(glm::vec3(0.0f));
    settle();
    PhysicsController& controller = controllerOf(player);
    const float start = controller.getPosition().y;
    controller.jump(0.5f);
    float highest = start;
    // 90 steps are 1.5 s, enough to rise and land again. The peak lies somewhere between, so the
    // height is sampled after each step.
    for (int i = 0; i < 90; ++i) {
        steps(1);
        highest = std::max(highest, controller.getPosition().y);
    }
    EXPECT_NEAR(highest - start, 0.75f, 0.05f);
    EXPECT_TRUE(controller.isGrounded());
    EXPECT_FALSE(controller.jumping);
    EXPECT_NEAR(controller.getPosition().y, start, 0.003f);
}

TEST_F(PhysicsTest, ControllerSlidesAlongAWall) {
    floorBox(0.0f);
    // The wall is centred at x = 2 and half a unit thick to each side, so its near face is at 1.5.
    // A character of radius 0.5 stops at 1, less the contact offset.
    const Entity wall = entity(glm::vec3(2.0f, 1.0f, 0.0f));
    BoxColliderDesc box;
    box.halfSize = glm::vec3(0.5f, 2.0f, 10.0f);
    scene->createComponent(wall, box);
    scene->createComponent(wall, RigidBodyDesc{});
    const Entity player = character(glm::vec3(0.0f));
    settle();
    PhysicsController& controller = controllerOf(player);
    for (int i = 0; i < 60; ++i) {
        controller.move(glm::vec3(2.0f, 0.0f, 2.0f) * Step);
        steps(1);
    }
    const glm::vec3 p = controller.getPosition();
    EXPECT_NEAR(p.x, 1.5f - 0.5f - ControllerContactOffset, 0.003f);
    // The walk asks for 2 units along the wall; being blocked in x must cost almost nothing of it.
    EXPECT_GT(p.z, 1.9f);
    EXPECT_TRUE(controller.isGrounded());
}

TEST_F(PhysicsTest, StepOffsetClimbsALowStep) {
    floorBox(0.0f);
    // The raised floor starts at x = 1 and is 0.25 high, below the step offset of 0.3 given to the
    // character as its last argument.
    floorBox(0.25f, {1, -50}, {50, 50});
    const Entity player = character(glm::vec3(0.0f), 0.0f, true, 0.3f);
    settle();
    PhysicsController& controller = controllerOf(player);
    for (int i = 0; i < 60; ++i) {
        controller.move(glm::vec3(3.0f * Step, 0.0f, 0.0f));
        steps(1);
    }
    EXPECT_NEAR(controller.getPosition().x, 3.0f, 0.01f);
    EXPECT_NEAR(controller.getFootPosition().y, 0.25f, 0.003f);
}

// A ramp's angle, whether the character should get up it, and the name shown for the test.
struct SlopeCase {
    const char* name;
    float degrees;
    bool climbs;
};

class SlopeLimitTest : public PhysicsTest, public ::testing::WithParamInterface<SlopeCase> {};

// The game's player: a step offset of 0.35, a step-down offset of 0.3 and a slope limit of 40
// degrees, walking straight at a ramp for two seconds.
TEST_P(SlopeLimitTest, StepOffsetClimbsNoSlopeSteeperThanTheLimit) {
    floorBox(0.0f);
    ramp(GetParam().degrees, 1.0f);
    const Entity player = character(glm::vec3(0.0f), 0.3f, true, 0.35f, 40.0f);
    settle();
    PhysicsController& controller = controllerOf(player);
    // The greatest height is tracked as well as the last one, so climbing a steep ramp and sliding
    // back down would still be noticed.
    float highest = controller.getFootPosition().y;
    for (int i = 0; i < 120; ++i) {
        controller.move(glm::vec3(3.0f * Step, 0.0f, 0.0f));
        steps(1);
        highest = std::max(highest, controller.getFootPosition().y);
    }
    if (GetParam().climbs) {
        EXPECT_GT(controller.getFootPosition().y, 1.5f) << "a walkable ramp is walked up";
    } else {
        EXPECT_LT(highest, 0.01f) << "the character went up a slope steeper than its limit";
        // The steep ramps begin at x = 1. With a radius of 0.5 the character's centre has to stay
        // short of that.
        EXPECT_LT(controller.getPosition().x, 1.0f) << "and stopped at its foot";
        EXPECT_TRUE(controller.isGrounded());
    }
}

INSTANTIATE_TEST_SUITE_P(CharacterControllerRamps, SlopeLimitTest,
                         ::testing::Values(SlopeCase{"Walkable30", 30.0f, true},
                                           SlopeCase{"Steep60", 60.0f, false},
                                           SlopeCase{"NearlyVertical85", 85.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ControllersWalkingIntoEachOtherStopAtContact) {
    floorBox(0.0f);
    const Entity a = character(glm::vec3(0.0f));
    const Entity b = character(glm::vec3(3.0f, 0.0f, 0.0f));
    settle();
    // The gap of 3 shrinks by 4 units per second, so they touch after about half a second and push
    // against each other for the remaining second.
    for (int i = 0; i < 90; ++i) {
        controllerOf(a).move(glm::vec3(2.0f * Step, 0.0f, 0.0f));
        controllerOf(b).move(glm::vec3(-2.0f * Step, 0.0f, 0.0f));
        steps(1);
    }
    const float gap = controllerOf(b).getPosition().x - controllerOf(a).getPosition().x;
    // Two radii of 0.5 and the contact offset the moving one keeps.
    EXPECT_GT(gap, 1.0f) << "the characters passed into or through each other";
    EXPECT_LT(gap, 1.0f + 2.0f * ControllerContactOffset + 0.01f) << "they stopped short of each other";
    EXPECT_TRUE(controllerOf(a).isGrounded());
    EXPECT_TRUE(controllerOf(b).isGrounded());
}

TEST_F(PhysicsTest, ControllersMeetingOffCentreSlideAlongEachOther) {
    floorBox(0.0f);
    const Entity a = character(glm::vec3(0.0f));
    // An offset of 0.4 is less than the two radii together, so walking straight along x must run
    // into this character, but not head-on.
    const Entity b = character(glm::vec3(3.0f, 0.0f, 0.4f));
    settle();
    for (int i = 0; i < 60; ++i) {
        controllerOf(a).move(glm::vec3(3.0f * Step, 0.0f, 0.0f));
        steps(1);
    }
    const glm::vec3 pa = controllerOf(a).getPosition();
    const glm::vec3 pb = controllerOf(b).getPosition();
    // Only the horizontal distance counts, and two radii of 0.5 make 1 the closest they may come.
    EXPECT_GT(glm::length(glm::vec2(pb.x - pa.x, pb.z - pa.z)), 1.0f) << "never inside the other";
    EXPECT_LT(pa.z, -0.05f) << "the moving one slid aside";
    EXPECT_EQ(pb.x, 3.0f) << "the standing one was not pushed";
}

using PhysicsDeathTest = PhysicsTest;

// EXPECT_DEATH runs its statement in a child process, so the fatal error does not end the test
// run. GoogleTest runs suites whose names end in DeathTest before the others.
TEST_F(PhysicsDeathTest, JumpWithoutGravityIsFatal) {
    floorBox(0.0f);
    PhysicsController& controller = controllerOf(character(glm::vec3(0.0f), 0.0f, false));
    // The text is a pattern searched for in the dying process's error output, so it has to follow
    // the engine's wording exactly. The character's third argument switches gravity off.
    EXPECT_DEATH(controller.jump(0.5f), "Cannot jump is gravity is disabled");
}

TEST_F(PhysicsDeathTest, ControllerWithoutColliderIsFatal) {
    // A bare entity, with neither a box nor a capsule collider to take the controller's shape
    // from.
    const Entity e = entity(glm::vec3(0.0f));
    EXPECT_DEATH(
        scene->createComponent(e, CharacterControllerDesc{}),
        "Cannot create PhysicsController! Entity using Controller must have: BoxColliderComponent or "
        "CapsuleColliderComponent");
}

} // namespace
