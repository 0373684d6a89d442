/*
 * Checks that pausing freezes the game scene and that resuming goes on from the same values. The
 * fixture loads the game scene and feeds it keys, pointer moves, clicks, focus changes and whole
 * frames; the tests then read the live scene, its scripts and the pause overlay. The central check
 * compares a list of floats taken before the pause with the same list taken during it and just
 * after it. Other tests cover the countdown, loss of focus, the overlay's buttons and a reload
 * while paused.
 */
#include <gtest/gtest.h>

#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/audio/AudioDevice.h"
#include "engine/app/EngineContext.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsController.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/platform/Input.h"
#include "engine/platform/Window.h"
#include "engine/scene/Components.h"
#include "engine/scene/SceneManager.h"
#include "game/GhostsController.h"
#include "game/PauseMenu.h"
#include "game/PlayerScript.h"
#include "tests/game/GameFixture.h"

using namespace OrbEngine;
using Game::GhostRecord;

namespace {

// The accessors look things up afresh on each call, so they follow a scene switch. A reference
// kept from before a switch would still mean the old scene.
struct Pause : ::testing::Test {
    OrbTest::GameFixture game{"scenes/game_scene.xml", 640, 360};
    Scene& scene() { return game.scene(); }
    Game::PlayerScript& player() { return *game.script<Game::PlayerScript>("player"); }
    Game::GhostsController& ghosts() { return *game.script<Game::GhostsController>("ghostsCoins"); }
    UiCanvasComponent& overlay() { return scene().get<UiCanvasComponent>(scene().findEntity("pauseMenu")); }
    void tap(int key) {
        game.keyDown(key);
        game.keyUp(key);
    }
    glm::vec2 centreOf(const char* id) {
        // The bounds hold two opposite corners, not a corner and a size, so the centre is half
        // their sum: edges at 200 and 440 give 320. The element has to exist, because the lookup's
        // result is dereferenced. The tests run at least one frame after the overlay opens before
        // asking for a centre.
        const UiRect& r = *overlay().get<UiRect>(id);
        return {(r.bounds.x + r.bounds.z) / 2, (r.bounds.y + r.bounds.w) / 2};
    }
    float animationTime(Entity e) { return scene().get<AnimatedMeshRendererComponent>(e).animationTime; }

    // Everything of the world that moves or counts with the game's time, as one list of numbers.
    std::vector<float> state() {
        // The list's length depends on the ghosts and the shots in flight, so a shot that appears
        // or vanishes breaks the equality as surely as a changed number does.
        std::vector<float> s;
        auto add = [&](glm::vec3 v) { s.insert(s.end(), {v.x, v.y, v.z}); };
        Scene& sc = scene();
        const Entity playerEntity = sc.findEntity("player");
        const PhysicsController& character = *sc.get<CharacterControllerComponent>(playerEntity).controller;
        add(sc.get<TransformComponent>(playerEntity).worldPosition);
        // The controller's own position is recorded beside the transform's, so a change in either
        // one shows even if the other stands still.
        add(character.getPosition());
        add(character.velocity);
        const Game::PlayerScript& p = player();
        s.insert(s.end(), {p.countdown, p.regenTimer, p.yaw, p.pitch, p.cameraDistance,
                           static_cast<float>(p.projectiles), static_cast<float>(p.lives)});
        const Entity mesh = sc.findEntity("playerMesh");
        s.push_back(animationTime(mesh));
        s.push_back(sc.get<AnimatedMeshRendererComponent>(mesh).isPlaying ? 1.0f : 0.0f);
        add(sc.get<TransformComponent>(sc.getChildren(playerEntity).front()).worldPosition); // the camera
        const Game::GhostsController& g = ghosts();
        s.push_back(g.spawnTimer);
        for (const GhostRecord& ghost : g.ghosts) {
            s.insert(s.end(), {static_cast<float>(ghost.state), static_cast<float>(ghost.targetNode),
                               static_cast<float>(ghost.health)});
            add(sc.get<RigidBodyComponent>(ghost.entity).actor->getGlobalPosition());
            s.push_back(animationTime(sc.getChildren(ghost.entity).front()));
        }
        for (Entity shot : sc.getChildren(sc.findEntity("projectiles"))) {
            const PhysicsActor& actor = *sc.get<RigidBodyComponent>(shot).actor;
            add(actor.getGlobalPosition());
            add(actor.getLinearVelocity());
            s.push_back(
                dynamic_cast<Game::ProjectileScript&>(*sc.get<ScriptComponent>(shot).script).lifetime);
        }
        // The first child of this entity is the group that holds the coins, so its child count is
        // the number of coins still lying in the maze.
        s.push_back(
            static_cast<float>(sc.getChildren(sc.getChildren(sc.findEntity("ghostsCoins")).front()).size()));
        // Physics time banked during a pause would show up here even when no body has moved yet.
        s.push_back(sc.physicsScene->accumulator);
        return s;
    }
};

} // namespace

TEST_F(Pause, TheWorldAndEveryClockStandStillAndResumeFromTheSameState) {
    // Mid-play: the round has started, the first ghost is out, the player walks (its animation
    // plays) and a shot is in flight.
    game.moveMouse(320, 180);
    // A frame is 1/60 s, so 186 frames are 3.1 s, just past the countdown of 3 s.
    game.frames(186);
    game.keyDown(GLFW_KEY_W);
    game.frames(10);
    game.click(320, 180);
    game.frames(4);
    // These three are assertions because a snapshot without a shot, an active ghost and a playing
    // animation would match after the pause without proving much.
    ASSERT_EQ(scene().getChildren(scene().findEntity("projectiles")).size(), 1u);
    ASSERT_EQ(ghosts().ghosts[0].state, Game::GhostState::Active);
    ASSERT_TRUE(scene().get<AnimatedMeshRendererComponent>(scene().findEntity("playerMesh")).isPlaying);
    // No frame runs between this snapshot and the Escape key, so the comparisons below can ask for
    // exact equality.
    const std::vector<float> before = state();

    tap(GLFW_KEY_ESCAPE);
    EXPECT_TRUE(scene().paused);
    EXPECT_TRUE(EngineContext::get().audio->isPaused()) << "the game's sounds pause with it";
    EXPECT_EQ(Input::getCursorMode(), CursorMode::Normal);
    // Five seconds of paused frames, with W still held, the pointer travelling, clicks away from
    // the buttons, the wheel and the space bar: nothing of the world changes.
    for (int second = 0; second < 5; ++second) {
        game.moveMouse(40.0f + 100.0f * second, 300.0f - 50.0f * second);
        game.click(5, 5);
        game.scroll(1.0f);
        tap(GLFW_KEY_SPACE);
        game.frames(60);
    }
    EXPECT_TRUE(overlay().contains("pauseTitle"));
    // The floats are compared exactly, without a tolerance: a paused frame may not even recompute
    // a value with a different rounding.
    EXPECT_EQ(state(), before);

    tap(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(scene().paused);
    EXPECT_FALSE(EngineContext::get().audio->isPaused());
    EXPECT_FALSE(overlay().contains("pauseTitle"));
    EXPECT_EQ(Input::getCursorMode(), CursorMode::Disabled);
    // Compared again before a frame has run, so resuming by itself must not alter anything either.
    EXPECT_EQ(state(), before);
    // The game goes on from there: no camera jump from the pointer's travel, and the clocks run.
    const float regen = player().regenTimer;
    const float yaw = player().yaw;
    game.frames(30);
    EXPECT_EQ(player().yaw, yaw);
    // 30 frames at 1/60 s add 0.5 s. A timer that made up for the paused five seconds would be far
    // off.
    EXPECT_NEAR(player().regenTimer, regen + 0.5f, 1e-3f);
    // Shows that the list does react to a running game, so the equalities above are not empty.
    EXPECT_NE(state(), before);
}

TEST_F(Pause, TheCountdownAndTheGhostReleaseWaitToo) {
    // One second into the countdown, about two seconds are left.
    game.frames(60);
    const float countdown = player().countdown;
    const float spawnTimer = ghosts().spawnTimer;
    // The text is copied, not referenced, so a later change of the label cannot change the
    // expected value too.
    const std::string timer =
        scene().get<UiCanvasComponent>(scene().findEntity("inGameCanvas")).get<UiText>("startTimer")->text;
    tap(GLFW_KEY_ESCAPE);
    // 300 frames are five seconds, longer than what is left of the countdown; a clock that ran on
    // would have finished it.
    game.frames(300);
    EXPECT_EQ(player().countdown, countdown);
    EXPECT_EQ(ghosts().spawnTimer, spawnTimer);
    EXPECT_EQ(ghosts().ghosts[0].state, Game::GhostState::Waiting);
    EXPECT_EQ(
        scene().get<UiCanvasComponent>(scene().findEntity("inGameCanvas")).get<UiText>("startTimer")->text,
        timer);
    tap(GLFW_KEY_ESCAPE);
    // The first ghost leaves 3 s after the start of play, not counting the pause.
    game.frames(115);
    // The 60 frames before the pause and these 115 make 175, about 2.92 s. Ten more make 185,
    // about 3.08 s, so the release has to fall between the two checks.
    EXPECT_EQ(ghosts().ghosts[0].state, Game::GhostState::Waiting);
    game.frames(10);
    EXPECT_NE(ghosts().ghosts[0].state, Game::GhostState::Waiting);
}

TEST_F(Pause, LosingTheFocusPausesAndResumeContinues) {
    game.moveMouse(320, 180);
    game.frames(190); // the round is on
    const float yaw = player().yaw;
    // The window's handler is called directly, so the test does not depend on a real change of
    // focus.
    game.app->window->onFocus(false);
    EXPECT_TRUE(scene().paused);
    EXPECT_TRUE(overlay().contains("resumeButton"));
    game.frames(2);
    // Coming back does not resume by itself; the RESUME button does, and its click shoots nothing.
    game.app->window->onFocus(true);
    EXPECT_TRUE(scene().paused);
    const glm::vec2 resume = centreOf("resumeButton");
    game.moveMouse(resume.x, resume.y);
    // Read straight after the move, without a frame between: the hover look follows the pointer
    // event itself.
    EXPECT_EQ(overlay().get<UiRect>("resumeButton")->lineWidth, 5.0f) << "hovered as in the menus";
    const uint32_t shots = player().projectiles;
    game.click(resume.x, resume.y);
    EXPECT_FALSE(scene().paused);
    EXPECT_FALSE(overlay().contains("resumeButton"));
    // Gives a shot wrongly caused by the button's click time to be fired before the ammunition is
    // counted.
    game.frames(5);
    EXPECT_EQ(player().projectiles, shots);
    EXPECT_EQ(player().yaw, yaw) << "the pointer's travel to the button does not turn the camera";
    // Once playing, the pointer turns the camera again.
    game.moveMouse(resume.x + 50.0f, resume.y);
    game.frames(1);
    EXPECT_NE(player().yaw, yaw);
}

TEST_F(Pause, MainMenuAndExit) {
    tap(GLFW_KEY_ESCAPE);
    game.frames(1);
    const glm::vec2 exit = centreOf("exitButton");
    game.click(exit.x, exit.y);
    EXPECT_FALSE(game.app->running);
    // The exit button only shows as a cleared flag here. Setting it again lets the same session go
    // on to the menu button.
    game.app->running = true;
    const glm::vec2 menu = centreOf("menuButton");
    game.click(menu.x, menu.y);
    // Checked before the next frame, because the frames that follow switch to the start scene.
    EXPECT_TRUE(overlay().contains("loadingText")) << "a loading frame first";
    game.frames(3);
    EXPECT_EQ(scene().name, "assets/game/scenes/start_scene.xml");
    EXPECT_FALSE(scene().paused);
    EXPECT_FALSE(EngineContext::get().audio->isPaused()) << "the menu's sounds are not held back";
}

// A reload from the pause screen (F6) starts the scene afresh: not paused, with sound running, and
// nothing the old scene paused comes back later.
TEST_F(Pause, ReloadingTheSceneFromThePauseStartsItWithSoundRunning) {
    game.frames(2);
    tap(GLFW_KEY_ESCAPE);
    game.frames(1);
    // The same device is read before and after the reload, so a pause left behind by the old scene
    // would be seen.
    AudioDevice& audio = *EngineContext::get().audio;
    ASSERT_TRUE(audio.isPaused());
    // Kept for its address alone; it must not be read through once the scene has been switched.
    const Scene* paused = &scene();
    tap(GLFW_KEY_F6);
    game.frames(2);
    EXPECT_NE(&scene(), paused) << "the reloaded scene runs";
    EXPECT_FALSE(scene().paused);
    EXPECT_FALSE(audio.isPaused());
}
