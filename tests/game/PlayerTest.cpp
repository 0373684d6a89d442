/*
 * Plays the shipped game scene through simulated input and checks the rules PlayerScript enforces:
 * countdown, walking, ammunition, zoom, lives, respawn, winning and a refused reload. The fixture
 * loads the scene, and its helpers look up the player, HUD and projectiles afresh on each call.
 * Input is queued through the game fixture and takes effect as frames of a fixed step run, so
 * durations are counted in frames. Ghost hits and coin pickups skip the physics: the tests call
 * the script's callbacks directly. The end screens are inspected while they still wait in the
 * pending slot.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/physics/PhysicsController.h"
#include "engine/platform/Process.h"
#include "engine/scene/Components.h"
#include "engine/scene/SceneManager.h"
#include "game/GhostsController.h"
#include "game/PlayerScript.h"
#include "game/MenuScripts.h"
#include "tests/game/GameFixture.h"
#include "tests/support/LogCapture.h"

using namespace OrbEngine;
using Game::PlayerScript;

namespace {

// Sixty steps make one second, so frame counts below convert directly: 60 frames are 1 s and 300
// are 5 s.
constexpr float Step = 1.0f / 60.0f;

struct Player : ::testing::Test {
    OrbTest::GameFixture game{"scenes/game_scene.xml"};
    PlayerScript& player() { return *game.script<PlayerScript>("player"); }
    UiCanvasComponent& hud() {
        return game.scene().get<UiCanvasComponent>(game.scene().findEntity("inGameCanvas"));
    }
    glm::vec3 position() {
        return game.scene().get<TransformComponent>(game.scene().findEntity("player")).worldPosition;
    }
    std::size_t projectiles() {
        return game.scene().getChildren(game.scene().findEntity("projectiles")).size();
    }
    // 185 frames are about 3.08 s, just past the 3 s countdown, which leaves roughly five frames
    // of real play on the round's clock.
    void skipCountdown() { game.frames(185, Step); }
    // The round the end screen built next was given.
    std::optional<Game::RoundResult> endScreenRound() {
        // The pending scene is dereferenced without a check, so callers first assert that it is
        // not null. An end screen without an EndScript on its canvas yields an empty optional.
        Scene& next = *game.app->sceneManager->pendingScene;
        auto* script = next.tryGet<ScriptComponent>(next.findEntity("canvas"));
        auto* end = script ? dynamic_cast<Game::EndScript*>(script->script.get()) : nullptr;
        return end ? end->round : std::nullopt;
    }
    // Stands in as the other party of a collision; the ghost need not be anywhere near the player.
    Entity aGhost() { return game.script<Game::GhostsController>("ghostsCoins")->ghosts[0].entity; }
};

} // namespace

// The text is cut, not rounded: 2.999 gives 2.99 where rounding would give 3.00, and 0.016 gives
// 0.01 instead of 0.02.
TEST(PlayerScriptText, CountdownKeepsTwoDecimalsCut) {
    EXPECT_EQ(PlayerScript::countdownText(3.0f), "3.00");
    EXPECT_EQ(PlayerScript::countdownText(2.999f), "2.99");
    EXPECT_EQ(PlayerScript::countdownText(0.016f), "0.01");
}

TEST_F(Player, CountdownFreezesThenTheRoundStarts) {
    ASSERT_TRUE(hud().contains("start"));
    EXPECT_EQ(hud().get<UiText>("startTimer")->text, "3.00");
    EXPECT_EQ(hud().get<UiCircle>("cross")->fillColor.a, 0.0f);
    const glm::vec3 before = position();
    // W stays held from here to the end of the test, so the same key press is ignored during the
    // countdown and moves the player afterwards.
    game.keyDown(GLFW_KEY_W);
    game.click(160, 90);
    game.frames(60, Step);
    EXPECT_NEAR(glm::length(position() - before), 0.0f, 0.05f) << "frozen during the countdown";
    EXPECT_EQ(projectiles(), 0u) << "no shots during the countdown";
    EXPECT_NEAR(player().countdown, 2.0f, 0.02f);
    EXPECT_EQ(hud().get<UiText>("startTimer")->text, PlayerScript::countdownText(player().countdown));
    // Together with the 60 frames above this makes 190, about 3.17 s, so the countdown has ended
    // and its HUD elements must be gone.
    game.frames(130, Step);
    EXPECT_FALSE(hud().contains("start"));
    EXPECT_FALSE(hud().contains("startTimer"));
    EXPECT_FLOAT_EQ(hud().get<UiCircle>("cross")->fillColor.a, 0.8f);
    game.frames(20, Step);
    EXPECT_GT(before.z - position().z, 1.0f) << "W walks away from the camera (-z at yaw 0)";
}

// W with S must move towards +z, as S alone would. W with A must cover the same 1.4 units (7 * 12
// / 60) as W alone; adding the two directions without normalising would give about 1.98, far
// outside the tolerance.
TEST_F(Player, SBeatsWAndDiagonalsKeepTheSpeed) {
    skipCountdown();
    struct Case {
        std::vector<int> keys;
        glm::vec3 direction;
    };
    const float r = std::sqrt(0.5f);
    for (const Case& c : {Case{{GLFW_KEY_W, GLFW_KEY_S}, {0, 0, 1}},
                          Case{{GLFW_KEY_W, GLFW_KEY_A}, {-r, 0, -r}}, Case{{GLFW_KEY_W}, {0, 0, -1}}}) {
        const glm::vec3 start = position();
        for (int key : c.keys)
            game.keyDown(key);
        game.frames(12, Step);
        for (int key : c.keys)
            game.keyUp(key);
        const glm::vec3 moved = position() - start;
        // Height is dropped so that vertical movement counts neither as speed nor as direction.
        const glm::vec3 flat(moved.x, 0.0f, moved.z);
        EXPECT_NEAR(glm::length(flat), 7.0f * 12 * Step, 0.08f) << "7 units per second";
        EXPECT_GT(glm::dot(glm::normalize(flat), c.direction), 0.99f)
            << "moved " << moved.x << ", " << moved.z << " from " << start.x << ", " << start.z;
        // Two frames without keys separate the cases, because the next one measures from wherever
        // the player is then.
        game.frames(2, Step);
    }
}

TEST_F(Player, SevenClicksFireSixAndAmmunitionRefills) {
    skipCountdown();
    // All seven clicks arrive before a single frame runs, so no refill can slip in between them
    // and the seventh finds the magazine empty.
    for (int i = 0; i < 7; ++i)
        game.click(160, 90);
    game.frames(1, Step);
    EXPECT_EQ(projectiles(), 6u);
    EXPECT_EQ(player().projectiles, 0u);
    EXPECT_FLOAT_EQ(hud().get<UiRect>("projectilesAmount")->width.value, 0.0f);
    // Shots fly off and expire after 5 seconds; one shot comes back every 5 seconds.
    game.frames(300, Step);
    EXPECT_EQ(player().projectiles, 1u);
    EXPECT_EQ(projectiles(), 0u);
    // The one refilled shot must be usable, not just counted.
    game.click(160, 90);
    game.frames(1, Step);
    EXPECT_EQ(projectiles(), 1u);
}

// Walks the same path twice from the same point, once without and once with shots, and compares
// the positions frame by frame. A shot that pushed the character or changed its movement would
// show up as a gap above 0.0001 units.
TEST_F(Player, ShootingWhileWalkingLeavesTheWalkUnchanged) {
    skipCountdown();
    game.moveMouse(160, 90); // clicks below happen where the pointer already is: no turning
    game.frames(1, Step);
    PhysicsController& character =
        *game.scene().get<CharacterControllerComponent>(game.scene().findEntity("player")).controller;
    const glm::vec3 start = character.getPosition();
    // Backwards, away from the ghost house, with and without a shot every eighth frame.
    auto walk = [&](bool shooting) {
        character.teleport(start);
        // Half a second at rest after the teleport gives both walks the same starting state.
        game.frames(30, Step);
        std::vector<glm::vec3> path;
        game.keyDown(GLFW_KEY_S);
        for (int frame = 0; frame < 40; ++frame) {
            // Over 40 frames this fires at frames 0, 8, 16, 24 and 32: five of the six shots,
            // which leaves the one checked below.
            if (shooting && frame % 8 == 0)
                game.click(160, 90);
            game.frames(1, Step);
            path.push_back(position());
        }
        game.keyUp(GLFW_KEY_S);
        return path;
    };
    const std::vector<glm::vec3> plain = walk(false);
    // The second walk lasts 30 + 40 frames, about 1.17 s, which is well short of the 5 s refill
    // when the timer starts from 0.
    player().regenTimer = 0.0f; // no refill during the second walk
    const std::vector<glm::vec3> shooting = walk(true);
    EXPECT_EQ(player().projectiles, 1u) << "five shots fired";
    // Guards against two equal paths that merely stand still: 39 steps at 7 units per second are
    // about 4.55 units.
    EXPECT_GT(glm::distance(plain.front(), plain.back()), 4.0f);
    for (std::size_t i = 0; i < plain.size(); ++i)
        ASSERT_NEAR(glm::distance(plain[i], shooting[i]), 0.0f, 1e-4f)
            << "frame " << i << ": at " << shooting[i].x << ", " << shooting[i].z << " instead of "
            << plain[i].x << ", " << plain[i].z;
}

// Scrolling up brings the camera closer. The limits are 3 and 6, and surplus notches must stop
// exactly on them.
TEST_F(Player, ScrollZoomIsClamped) {
    for (int i = 0; i < 4; ++i)
        game.scroll(1.0f);
    EXPECT_FLOAT_EQ(player().cameraDistance, 3.0f);
    for (int i = 0; i < 10; ++i)
        game.scroll(-1.0f);
    EXPECT_FLOAT_EQ(player().cameraDistance, 6.0f);
}

TEST_F(Player, GhostHitsCostLivesAndTheLastOneLoses) {
    skipCountdown();
    for (int hit = 1; hit <= 4; ++hit) {
        // Each hit restarts the countdown, and hits during a countdown are ignored, so it is
        // cleared by hand to make the next one count.
        player().countdown = 0.0f;
        player().onCollisionEnter(aGhost());
        // Life icons go from the highest number down: the first hit removes live3 and leaves
        // live2, the fourth removes live0.
        EXPECT_FALSE(hud().contains("live" + std::to_string(4 - hit))) << hit;
        if (hit < 4) {
            EXPECT_TRUE(hud().contains("live" + std::to_string(3 - hit))) << hit;
        }
        EXPECT_EQ(player().countdown, 3.0f);
        EXPECT_TRUE(hud().contains("startTimer"));
        // No frames run in this loop, so nothing else takes the countdown elements away. Removing
        // them here makes the next check prove that the next hit put them back.
        hud().removeElement("start");
        hud().removeElement("startTimer");
        if (hit < 4) {
            EXPECT_EQ(game.app->sceneManager->pendingScene, nullptr);
        }
    }
    ASSERT_NE(game.app->sceneManager->pendingScene, nullptr);
    EXPECT_EQ(game.app->sceneManager->pendingScene->name, "assets/game/scenes/lost_scene.xml");
    const std::optional<Game::RoundResult> round = endScreenRound();
    ASSERT_TRUE(round) << "the lost screen is told how the round went";
    EXPECT_FALSE(round->won);
    EXPECT_EQ(round->coins, 0u);
    EXPECT_GT(round->seconds, 0.0f);
    // Only the few frames left over from skipCountdown count, about 0.08 s; including the 3 s
    // countdown would break this bound.
    EXPECT_LT(round->seconds, 0.5f) << "the countdowns before the start are not time in play";
    // A hit during the countdown does nothing.
    const uint32_t lives = player().lives;
    // The fourth hit also set the countdown to 3, so this fifth one falls inside it.
    player().onCollisionEnter(aGhost());
    EXPECT_EQ(player().lives, lives);
}

TEST_F(Player, TheRespawnTeleportsToTheStart) {
    skipCountdown();
    game.keyDown(GLFW_KEY_W);
    // Half a second of walking takes the player about 3.5 units away from the start, so the check
    // below cannot pass without the teleport.
    game.frames(30, Step);
    game.keyUp(GLFW_KEY_W);
    player().onCollisionEnter(aGhost());
    game.frames(2, Step);
    EXPECT_NEAR(position().x, 0.0f, 0.01f);
    EXPECT_NEAR(position().z, 10.0f, 0.01f);
}

TEST_F(Player, EnoughCoinsWin) {
    Scene& scene = game.scene();
    auto* ghosts = game.script<Game::GhostsController>("ghostsCoins");
    const Entity group = scene.getChildren(scene.findEntity("ghostsCoins")).front();
    // This is a copy of the child list, so the indices stay valid while collected coins leave the
    // scene.
    const std::vector<Entity> coins = scene.getChildren(group);
    ASSERT_EQ(coins.size(), 622u);
    EXPECT_EQ(ghosts->totalCoins, 622u);
    for (int pickup = 1; pickup <= 560; ++pickup) {
        player().onTriggerEnter(coins[static_cast<std::size_t>(pickup - 1)]);
        // Collected coins are removed by a deferred action; running it after each pickup takes the
        // coin out before the next one.
        scene.runDeferredActions();
    }
    EXPECT_EQ(game.app->sceneManager->pendingScene, nullptr);
    EXPECT_EQ(player().remainingCoins, 63u);
    // The 561st pickup wins, although 61 of the 622 coins are still uncollected.
    player().onTriggerEnter(coins[560]);
    ASSERT_NE(game.app->sceneManager->pendingScene, nullptr);
    EXPECT_EQ(game.app->sceneManager->pendingScene->name, "assets/game/scenes/win_scene.xml");
    const std::optional<Game::RoundResult> round = endScreenRound();
    ASSERT_TRUE(round) << "the win screen is told how the round went";
    EXPECT_TRUE(round->won);
    EXPECT_EQ(round->coins, 561u);
    // A second coin in the same step (before the switch) does not build the win scene again.
    const Scene* winScene = game.app->sceneManager->pendingScene.get();
    player().onTriggerEnter(coins[561]);
    EXPECT_EQ(game.app->sceneManager->pendingScene.get(), winScene);
    // Something that is not a coin is not collected.
    const std::size_t left = scene.getChildren(group).size();
    player().onTriggerEnter(scene.findEntity("projectiles"));
    scene.runDeferredActions();
    // The two coins are the 561st and 562nd, whose removal was still queued when the count was
    // taken; the projectiles group adds no third removal.
    EXPECT_EQ(scene.getChildren(group).size(), left - 2) << "only the coins queued before";
}

// An engine user's edit that leaves out what the player's script needs (here the HUD's cross),
// reloaded with F6: one error line naming the file and the element, and the running game goes on.
TEST_F(Player, AReloadOfAFileWithoutTheCrossKeepsTheRunningScene) {
    std::ifstream in("assets/game/scenes/game_scene.xml", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t cross = text.find("<UiCircle id=\"cross\"");
    ASSERT_NE(cross, std::string::npos);
    // Cuts from the start of the tag through its closing "/>"; the 2 is the length of that ending.
    // The element must therefore stay self-closing in the scene file.
    text.erase(cross, text.find("/>", cross) + 2 - cross);
    const std::filesystem::path edited = std::filesystem::temp_directory_path() /
                                         ("orb-no-cross-" + std::to_string(Process::currentId()) + ".xml");
    // The temporary stream closes at the end of this statement, so the file is complete before F6
    // reads it.
    std::ofstream(edited, std::ios::binary) << text;
    game.scene().name = edited.generic_string(); // F6 reads the running scene's file

    Scene* running = &game.scene();
    OrbTest::LogCapture log;
    game.keyDown(GLFW_KEY_F6);
    game.keyUp(GLFW_KEY_F6);
    game.frames(2, Step);
    // Removed before the assertions, so that a failing one does not leave the file behind.
    std::filesystem::remove(edited);
    EXPECT_EQ(&game.scene(), running);
    ASSERT_EQ(log.count("[error]"), 1);
    EXPECT_TRUE(log.contains("the canvas needs a UiCircle with id \"cross\"; the running scene stays"))
        << log.lines().front();
}
