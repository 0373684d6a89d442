// Playing with a gamepad: the pad's state is injected through the window as the tests send keys
// (no pad exists on the machines that run them).
#include <gtest/gtest.h>

#include "engine/platform/Gamepad.h"
#include "engine/scene/Components.h"
#include "engine/scene/SceneManager.h"
#include "game/MenuScripts.h"
#include "game/PauseMenu.h"
#include "game/PlayerScript.h"
#include "tests/game/GameFixture.h"

using namespace OrbEngine;

namespace {

// One frame at 60 Hz, so the frame counts below read as time: 30 frames are half a second.
constexpr float Step = 1.0f / 60.0f;

GamepadState connected() {
    GamepadState state;
    state.connected = true;
    return state;
}

struct GamepadPlay : ::testing::Test {
    OrbTest::GameFixture game{"scenes/game_scene.xml", 320, 180};
    Game::PlayerScript& player() { return *game.script<Game::PlayerScript>("player"); }
    glm::vec3 position() {
        return game.scene().get<TransformComponent>(game.scene().findEntity("player")).worldPosition;
    }
    // The state comes in by value, so the caller's copy keeps its buttons as they were. The button
    // is down for exactly one frame and its release is sent straight after, which is why two calls
    // in a row with the same button count as two presses.
    void press(GamepadState state, PadButton button) {
        state.buttons[button] = true;
        game.pad(state);
        game.frames(1, Step);
        state.buttons[button] = false;
        game.pad(state);
    }
    void SetUp() override {
        game.pad(connected());
        // 185 frames at 1/60 s come to about 3.08 s, just over the 3 s the player has to wait at
        // the start. The pad is connected before they run, because a pad that goes missing during
        // play pauses the game.
        game.frames(185, Step); // past the countdown
    }
};

} // namespace

TEST(Gamepad, SticksHaveARoundDeadZoneAndReachFullTilt) {
    const struct {
        glm::vec2 stick;
        glm::vec2 read;
    } cases[] = {
        {{0.1f, 0.1f}, {0.0f, 0.0f}},               // a worn stick at rest
        {{0.2f, 0.0f}, {0.0f, 0.0f}},               // the edge of the zone
        {{0.6f, 0.0f}, {0.5f, 0.0f}},               // rescaled from the zone's edge
        {{1.0f, 0.0f}, {1.0f, 0.0f}},               // full tilt
        {{0.0f, -1.0f}, {0.0f, -1.0f}},             // up
        {{1.0f, 1.0f}, {0.70710677f, 0.70710677f}}, // a corner is no longer than full tilt
    };
    for (const auto& c : cases) {
        // With a zone of 0.2 the length left over is stretched to the full range: 0.6 reads (0.6 -
        // 0.2) / (1 - 0.2) = 0.5. The zone goes by the stick's length, not by each axis: (1, 1) is
        // 1.41 long, is held to 1 and so reads 0.707 on both axes.
        const glm::vec2 read = applyDeadZone(c.stick, 0.2f);
        EXPECT_NEAR(read.x, c.read.x, 1e-5f) << c.stick.x << "," << c.stick.y;
        EXPECT_NEAR(read.y, c.read.y, 1e-5f) << c.stick.x << "," << c.stick.y;
    }
}

TEST_F(GamepadPlay, TheLeftStickWalksAndTheRightStickTurns) {
    const glm::vec3 start = position();
    GamepadState state = connected();
    state.axes[Pad::LeftY] = -1.0f; // forward
    game.pad(state);
    game.frames(30, Step);
    EXPECT_LT(position().z, start.z - 1.0f) << "walked forward (the camera looks down -z at the start)";

    state.axes[Pad::LeftY] = -0.1f; // inside the dead zone
    game.pad(state);
    // A few frames for the walk to die down before the resting place is noted; otherwise the last
    // of the movement would count as drift.
    game.frames(5, Step);
    const glm::vec3 rest = position();
    game.frames(20, Step);
    EXPECT_NEAR(position().x, rest.x, 0.01f) << "a stick at rest does not walk";
    EXPECT_NEAR(position().z, rest.z, 0.01f);

    const float yaw = player().yaw;
    const float pitch = player().pitch;
    state.axes[Pad::LeftY] = 0.0f;
    state.axes[Pad::RightX] = 1.0f;
    state.axes[Pad::RightY] = -1.0f; // up
    game.pad(state);
    game.frames(6, Step);
    EXPECT_LT(player().yaw, yaw) << "right turns as the pointer moving right does";
    EXPECT_GT(player().pitch, pitch) << "up looks up";
}

TEST_F(GamepadPlay, TheTriggerShootsAJumpsAndStartPauses) {
    const uint32_t before = player().projectiles;
    GamepadState state = connected();
    // The pull is held for three frames while one projectile is spent, so the shot belongs to the
    // moment the trigger goes down and not to the frames it stays down.
    state.axes[Pad::RightTrigger] = 1.0f;
    game.pad(state);
    game.frames(3, Step);
    EXPECT_EQ(player().projectiles, before - 1) << "one shot a pull, however long it is held";
    state.axes[Pad::RightTrigger] = -1.0f;
    game.pad(state);
    // This frame lets the game see the trigger released before the next input arrives.
    game.frames(1, Step);

    const float ground = position().y;
    press(connected(), Pad::A);
    game.frames(10, Step);
    EXPECT_GT(position().y, ground + 0.1f) << "A jumps";

    auto* pause = game.script<Game::PauseMenu>("pauseMenu");
    press(connected(), Pad::Start);
    EXPECT_TRUE(pause->isPaused());
    // The first press puts the focus on the first button and the second moves it to OPTIONS, which
    // A then presses.
    press(connected(), Pad::DpadDown);
    press(connected(), Pad::DpadDown);
    press(connected(), Pad::A);
    EXPECT_TRUE(pause->options.isOpen()) << "the d-pad and A work the pause menu";
    // B peels off one layer at a time: the options panel first, then the pause itself.
    press(connected(), Pad::B);
    EXPECT_FALSE(pause->options.isOpen());
    press(connected(), Pad::B);
    EXPECT_FALSE(pause->isPaused()) << "B goes back to the game";
}

TEST_F(GamepadPlay, APadUnpluggedWhilePlayingPauses) {
    auto* pause = game.script<Game::PauseMenu>("pauseMenu");
    ASSERT_FALSE(pause->isPaused());
    game.pad(GamepadState{}); // gone
    game.frames(1, Step);
    EXPECT_TRUE(pause->isPaused());
}

TEST(GamepadMenus, TheDpadAndAWorkTheStartScreen) {
    OrbTest::GameFixture game{"scenes/start_scene.xml", 320, 180};
    auto* start = game.script<Game::StartScript>("canvas");
    GamepadState state = connected();
    for (PadButton b : {Pad::DpadDown, Pad::DpadDown, Pad::DpadDown, Pad::A}) {
        state.buttons[b] = true;
        game.pad(state);
        // Without the release between them, the second and third DpadDown would repeat the same
        // held state instead of being new presses.
        state.buttons[b] = false;
        game.pad(state);
    }
    EXPECT_TRUE(start->options.isOpen()) << "down three times from none is OPTIONS";
    state.buttons[Pad::B] = true;
    game.pad(state);
    EXPECT_FALSE(start->options.isOpen()) << "B goes back";
}
