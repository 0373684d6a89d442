#include <gtest/gtest.h>

#include <algorithm>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <glm/gtc/constants.hpp>

#include "engine/core/Random.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsController.h"
#include "engine/platform/Input.h"
#include "engine/scene/Components.h"
#include "game/GhostsController.h"
#include "game/PlayerScript.h"
#include "tests/game/GameFixture.h"

using namespace OrbEngine;
using Game::GhostRecord;
using Game::GhostsController;
using Game::GhostState;

TEST(GhostLayout, CoinsAlongTheCorridors) {
    const auto waypoints = GhostsController::levelWaypoints();
    ASSERT_EQ(waypoints.size(), 34u);
    const auto coins = GhostsController::coinPoints(waypoints);
    EXPECT_EQ(coins.size(), 622u);
    EXPECT_EQ(coins.front(), glm::vec3(0, 1, -17));
    // Waypoint 0's first corridor leads to waypoint 1, 9 units away: 5 coins 1.5 apart.
    for (int j = 1; j <= 5; ++j)
        EXPECT_NEAR(glm::distance(coins[static_cast<std::size_t>(j)], glm::vec3(1.5f * j, 1, -17)), 0.0f,
                    1e-5f)
            << j;
    EXPECT_NEAR(glm::distance(coins[6], glm::vec3(-1.5f, 1, -17)), 0.0f, 1e-5f)
        << "then the corridor to waypoint 2";
}

TEST(GhostChoice, SightWithinTenDegreesTakesThatCorridor) {
    GhostsController controller;
    controller.waypoints = GhostsController::levelWaypoints();
    GhostRecord ghost;
    ghost.previousNode = 1;
    // At waypoint 3 (9, 1, 0): neighbours 1 (-z), 4 (-x), 5 (+z), 6 (+x).
    EXPECT_EQ(controller.chooseNextNode(ghost, 3, {9.5f, 1, 20}, true), 5);
    EXPECT_EQ(ghost.previousNode, 3);
    EXPECT_EQ(ghost.targetNode, 5);
    // 20 degrees off every corridor: the random choice, which never turns back to waypoint 5.
    const glm::vec3 skewed = glm::vec3(9, 1, 0) + glm::vec3(std::sin(0.35f), 0, std::cos(0.35f)) * 10.0f;
    for (int i = 0; i < 40; ++i) {
        ghost.previousNode = 5;
        EXPECT_NE(controller.chooseNextNode(ghost, 3, skewed, true), 5);
    }
}

TEST(GhostChoice, RandomChoiceSkipsTheWayBackAndTakenTargets) {
    GhostsController controller;
    controller.waypoints = GhostsController::levelWaypoints();
    for (GhostRecord& other : controller.ghosts)
        other.targetNode = -1;
    GhostRecord& ghost = controller.ghosts[0];
    for (int i = 0; i < 40; ++i) {
        // Waypoint 1 has two neighbours (0 and 3): a ghost coming from 0 always goes on to 3.
        ghost.previousNode = 0;
        EXPECT_EQ(controller.chooseNextNode(ghost, 1, {}, false), 3);
        // Waypoint 26 has one neighbour... of two; waypoint 28 (30, 32) from 30 goes on to 32.
        ghost.previousNode = 30;
        EXPECT_EQ(controller.chooseNextNode(ghost, 28, {}, false), 32);
        // Waypoint 0 has three (1, 2, 21): coming from 1 with another ghost heading for 2, it takes 21.
        controller.ghosts[1].targetNode = 2;
        ghost.previousNode = 1;
        EXPECT_EQ(controller.chooseNextNode(ghost, 0, {}, false), 21);
    }
}

TEST(GhostChoice, TheSameSeedMakesTheSameChoices) {
    GhostsController controller;
    controller.waypoints = GhostsController::levelWaypoints();
    // Waypoint 3 has four neighbours: random walks from it, recorded for two seeds.
    auto walk = [&](uint64_t seed) {
        setRunSeed(seed);
        std::vector<int> choices;
        GhostRecord ghost;
        int node = 3;
        for (int i = 0; i < 60; ++i) {
            const int next = controller.chooseNextNode(ghost, node, {}, false);
            choices.push_back(next);
            node = next;
        }
        return choices;
    };
    const std::vector<int> first = walk(7);
    EXPECT_EQ(walk(7), first);
    EXPECT_NE(walk(8), first) << "another seed, another walk";
}

struct Ghosts : ::testing::Test {
    OrbTest::GameFixture game{"scenes/game_scene.xml"};
    GhostsController& ghosts() { return *game.script<GhostsController>("ghostsCoins"); }
};

TEST_F(Ghosts, LeaveTheHouseThreeSecondsApart) {
    auto released = [&] {
        int count = 0;
        for (const GhostRecord& g : ghosts().ghosts)
            count += g.state != GhostState::Waiting ? 1 : 0;
        return count;
    };
    EXPECT_EQ(released(), 0);
    game.frames(170);
    EXPECT_EQ(released(), 0) << "2.85 s";
    game.frames(20);
    EXPECT_EQ(released(), 1) << "3.2 s; the player's countdown does not hold them back";
    // Active ghosts move along the corridors. Their turns are random, so the first one may be
    // anywhere by now, even back near the house: what counts is how far it got.
    const auto& first = ghosts().ghosts[0];
    float farthest = 0.0f;
    for (int i = 0; i < 71; ++i) {
        game.frames(10);
        const glm::vec3 position =
            game.scene().get<RigidBodyComponent>(first.entity).actor->getGlobalPosition();
        farthest = std::max(farthest, glm::distance(position, first.spawnPosition));
    }
    EXPECT_EQ(released(), 4) << "15 s minus a few frames";
    game.frames(15);
    EXPECT_EQ(released(), 5) << "15.25 s";
    EXPECT_EQ(first.state, GhostState::Active);
    EXPECT_GT(farthest, 5.0f);
}

TEST_F(Ghosts, FiveProjectileHitsSendAGhostHome) {
    game.frames(200); // the first ghost is out
    GhostRecord& ghost = ghosts().ghosts[0];
    ASSERT_EQ(ghost.state, GhostState::Active);
    auto& player = *game.script<Game::PlayerScript>("player");
    player.countdown = 0.0f;
    Scene& scene = game.scene();
    const Entity projectiles = scene.findEntity("projectiles");
    for (int hit = 1; hit <= 5; ++hit) {
        player.projectiles = 6;
        game.click(160, 90);
        const Entity shot = scene.getChildren(projectiles).back();
        auto* projectile =
            dynamic_cast<Game::ProjectileScript*>(scene.get<ScriptComponent>(shot).script.get());
        ASSERT_NE(projectile, nullptr);
        projectile->onCollisionEnter(ghost.entity);
        projectile->onCollisionEnter(scene.findEntity("player")); // not a ghost: no effect
        EXPECT_EQ(ghost.health, hit < 5 ? 5 - hit : 5) << hit;
        game.frames(1);
        EXPECT_FALSE(scene.exists(shot)) << "a projectile that hits a ghost is gone";
    }
    EXPECT_NE(ghost.state, GhostState::Active);
    game.frames(2);
    EXPECT_EQ(ghost.state, GhostState::Waiting) << "back in the house, waiting its turn";
    const glm::vec3 position = scene.get<RigidBodyComponent>(ghost.entity).actor->getGlobalPosition();
    EXPECT_NEAR(glm::distance(position, ghost.spawnPosition), 0.0f, 0.01f);
}

// The real maze through physics: nothing below calls a contact handler directly.
struct InTheMaze : Ghosts {
    Game::PlayerScript& player() { return *game.script<Game::PlayerScript>("player"); }
    PhysicsController& character() {
        Scene& scene = game.scene();
        return *scene.get<CharacterControllerComponent>(scene.findEntity("player")).controller;
    }
    glm::vec3 ghostPosition(const GhostRecord& ghost) {
        return game.scene().get<RigidBodyComponent>(ghost.entity).actor->getGlobalPosition();
    }
    // The player stands on the centre line of the corridor left of the ghost house door (z = 0,
    // between waypoints 4 and 8), looking along it towards the house (+x). The first ghost leaves
    // the house onto this corridor after 3 seconds; from waypoint 4 it sees the player.
    void standInTheGhostsWay() {
        setRunSeed(3);
        character().teleport({-15.0f, 1.0f, 0.0f});
        player().yaw = -glm::half_pi<float>();
        game.frames(2);
    }
};

TEST_F(InTheMaze, AGhostCatchesAPlayerStandingInItsCorridor) {
    standInTheGhostsWay();
    int frame = 0;
    while (frame < 900 && player().lives == 4) {
        game.frames(1);
        ++frame;
    }
    ASSERT_EQ(player().lives, 3u) << "no ghost reached the player in 15 s";
    float nearest = 1e9f;
    for (const GhostRecord& ghost : ghosts().ghosts)
        nearest = std::min(nearest, glm::distance(ghostPosition(ghost), glm::vec3(-15.0f, 1.0f, 0.0f)));
    EXPECT_LT(nearest, 2.0f) << "a ghost touched the player where it stood";
    EXPECT_FALSE(
        game.scene().get<UiCanvasComponent>(game.scene().findEntity("inGameCanvas")).contains("live3"));
    EXPECT_EQ(player().countdown, 3.0f) << "back at the start for a new round";
}

TEST_F(InTheMaze, AShotAtAGhostInTheCorridorHitsIt) {
    standInTheGhostsWay();
    // Wait until a ghost comes down the corridor towards the player, 5 units away.
    auto coming = [&]() -> GhostRecord* {
        for (GhostRecord& ghost : ghosts().ghosts)
            if (ghost.state == GhostState::Active && ghost.targetNode == 8 && ghostPosition(ghost).x < -10.0f)
                return &ghost;
        return nullptr;
    };
    int frame = 0;
    while (frame < 900 && !coming()) {
        game.frames(1);
        ++frame;
    }
    GhostRecord* ghost = coming();
    ASSERT_NE(ghost, nullptr) << "no ghost came down the corridor in 15 s";
    ASSERT_LE(player().countdown, 0.0f);
    const glm::vec2 pointer = OrbEngine::Input::getMousePosition();
    game.click(pointer.x, pointer.y);
    ASSERT_EQ(player().projectiles, 5u);
    for (int i = 0; i < 30 && ghost->health == 5; ++i)
        game.frames(1);
    EXPECT_EQ(ghost->health, 4) << "the shot did not hit the ghost";
    EXPECT_EQ(player().lives, 4u);
}

TEST_F(InTheMaze, WalkingOverCoinsCollectsThem) {
    Scene& scene = game.scene();
    const Entity coinGroup = scene.getChildren(scene.findEntity("ghostsCoins")).front();
    auto coinsOnThePath = [&] {
        // The corridor from waypoint 9 (0, 1, 12) towards waypoint 16 (0, 1, 32).
        int count = 0;
        for (Entity coin : scene.getChildren(coinGroup)) {
            const glm::vec3 p = scene.get<TransformComponent>(coin).worldPosition;
            count += std::abs(p.x) < 0.01f && p.z > 11.0f && p.z < 17.0f ? 1 : 0;
        }
        return count;
    };
    ASSERT_EQ(coinsOnThePath(), 4);
    player().countdown = 0.0f;
    game.frames(2);
    // Backwards (+z) from the start at (0, 1, 10) for a second: 7 units along the corridor.
    game.keyDown(GLFW_KEY_S);
    game.frames(60);
    game.keyUp(GLFW_KEY_S);
    game.frames(2);
    EXPECT_EQ(coinsOnThePath(), 0);
    EXPECT_EQ(scene.getChildren(coinGroup).size(), 622u - 4u);
    EXPECT_LT(player().remainingCoins, 622u);
    EXPECT_EQ(player().totalCoins, 622u);
}
