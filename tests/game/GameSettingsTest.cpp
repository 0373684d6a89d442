/*
 * Checks the [game] section in two stages. The table feeds ini text straight to readGameSettings
 * and compares values and errors; the in-play tests then run the real game scene and measure how
 * far the camera turns and how wide it sees. The first of them takes its values from a settings
 * file, the second changes the shared gameSettings() while the game runs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <INIReader.h>
#include <glm/gtc/constants.hpp>

#include "engine/scene/Components.h"
#include "game/GameSettings.h"
#include "game/PlayerScript.h"
#include "tests/game/GameFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFile.h"

using Game::GameSettings;

namespace {

struct SettingsCase {
    const char* text; // the [game] section's lines
    float sensitivity;
    bool invertY;
    float fov;
    const char* error; // part of the one error line expected, or null
};

class GameSettingsTable : public ::testing::TestWithParam<SettingsCase> {};

} // namespace

TEST_P(GameSettingsTable, ValuesAndBadValues) {
    const SettingsCase& c = GetParam();
    OrbTest::TempFile file(std::string("[game]\nstartScene = scenes/start_scene.xml\n") + c.text, ".ini");
    INIReader reader(file.path());
    // Makes sure the file itself parsed, so that an error logged afterwards is about a value.
    ASSERT_EQ(reader.ParseError(), 0);
    OrbTest::LogCapture log;
    const GameSettings s = Game::readGameSettings(&reader);
    EXPECT_FLOAT_EQ(s.mouseSensitivity, c.sensitivity);
    EXPECT_EQ(s.invertY, c.invertY);
    EXPECT_FLOAT_EQ(s.fovDegrees, c.fov);
    // Only error lines are counted, so the row with fov set twice passes although it logs a
    // warning.
    if (c.error) {
        EXPECT_EQ(log.count("[error]"), 1);
        EXPECT_TRUE(log.contains(c.error)) << "logged: " << (log.lines().empty() ? "" : log.lines().front());
    } else {
        EXPECT_EQ(log.count("[error]"), 0);
    }
}

// A field of view of 0 means that the scene's own is used. Numbers are stricter here than the
// engine's integers: 2x is rejected whole, while a window width of 1920px reads as 1920. The upper
// limit of 120 degrees is itself allowed, and in the row with fov = wide the bad value does not
// keep the sensitivity of 3 from being read.
INSTANTIATE_TEST_SUITE_P(
    Game, GameSettingsTable,
    ::testing::Values(
        SettingsCase{"", 1.0f, false, 0.0f, nullptr},
        SettingsCase{"mouse_sensitivity = 0.5\ninvert_y = true\nfov = 75\n", 0.5f, true, 75.0f, nullptr},
        SettingsCase{"Mouse_Sensitivity = 2.5\nINVERT_Y = Yes\n", 2.5f, true, 0.0f, nullptr},
        SettingsCase{"invert_y = off\nfov = 120\n", 1.0f, false, 120.0f, nullptr},
        SettingsCase{"mouse_sensitivity = fast\n", 1.0f, false, 0.0f, "mouse_sensitivity = \"fast\""},
        SettingsCase{"mouse_sensitivity = 0\n", 1.0f, false, 0.0f, "mouse_sensitivity = \"0\""},
        SettingsCase{"mouse_sensitivity = -2\n", 1.0f, false, 0.0f, "using 1"},
        SettingsCase{"mouse_sensitivity = 2x\n", 1.0f, false, 0.0f, "mouse_sensitivity = \"2x\""},
        SettingsCase{"mouse_sensitivity = nan\n", 1.0f, false, 0.0f, "mouse_sensitivity = \"nan\""},
        SettingsCase{"mouse_sensitivity =\n", 1.0f, false, 0.0f, "mouse_sensitivity = \"\""},
        SettingsCase{"invert_y = maybe\n", 1.0f, false, 0.0f,
                     "invert_y = \"maybe\": not true or false; using false"},
        SettingsCase{"fov = 10\n", 1.0f, false, 0.0f,
                     "fov = \"10\": not an angle from 30 to 120 degrees; using the scene's"},
        SettingsCase{"fov = wide\nmouse_sensitivity = 3\n", 3.0f, false, 0.0f, "fov = \"wide\""},
        // A key set twice keeps its first value, as the engine's keys do: a warning, no error.
        SettingsCase{"fov = 70\nfov = 80\n", 1.0f, false, 70.0f, nullptr}));

// The [game] values of the settings file the game starts with reach the player, through the
// application that read the file (not set by hand).
TEST(GameSettingsInPlay, SettingsFileValuesReachThePlayer) {
    OrbTest::TempFile file("[game]\nmouse_sensitivity = 2\ninvert_y = yes\nfov = 90\n", ".ini");
    OrbTest::GameFixture game{"scenes/game_scene.xml", 320, 180, file.path()};
    auto& player = *game.script<Game::PlayerScript>("player");
    auto& scene = game.scene();
    const auto& camera = scene.get<OrbEngine::CameraComponent>(scene.findEntity("playerCamera"));
    EXPECT_NEAR(camera.fov, glm::radians(90.0f), 1e-5f);
    // Gives the mouse a known position and lets a frame take it in, so that the next move is a
    // difference of exactly -20 on both axes.
    game.moveMouse(0, 0);
    game.frames(1);
    const float yaw = player.yaw, pitch = player.pitch;
    game.moveMouse(-20, -20);
    game.frames(1);
    // The yaw grows by 20 * 0.001 * 2 = 0.04 radians, and the pitch below drops by 20 * 0.0015 * 2
    // = 0.06, the factor 2 being the sensitivity from the file.
    EXPECT_NEAR(player.yaw - yaw, 20 * 0.001f * 2.0f, 1e-5f);
    EXPECT_NEAR(player.pitch - pitch, -20 * 0.0015f * 2.0f, 1e-5f);
}

TEST(GameSettingsInPlay, SensitivityInvertedLookAndFieldOfView) {
    OrbTest::GameFixture game{"scenes/game_scene.xml"};
    auto& player = *game.script<Game::PlayerScript>("player");
    auto& scene = game.scene();
    // This has to be a reference: the same component is read again after the settings change, and
    // a copy would still hold the old 65 degrees.
    const auto& camera = scene.get<OrbEngine::CameraComponent>(scene.findEntity("playerCamera"));
    EXPECT_NEAR(camera.fov, glm::radians(65.0f), 1e-5f) << "the scene's field of view by default";

    // As the options screen changes them: the player follows at its next update.
    Game::gameSettings() = GameSettings{.mouseSensitivity = 2.0f, .invertY = true, .fovDegrees = 90.0f};
    game.moveMouse(0, 0);
    game.frames(1);
    EXPECT_NEAR(camera.fov, glm::radians(90.0f), 1e-5f);
    // Taken after the frame that applied the new settings, so the differences below come from the
    // next move alone.
    const float yaw = player.yaw, pitch = player.pitch;
    // 20 pixels left and 20 up: twice the usual turn, and up looks down.
    game.moveMouse(-20, -20);
    game.frames(1);
    EXPECT_NEAR(player.yaw - yaw, 20 * 0.001f * 2.0f, 1e-5f);
    EXPECT_NEAR(player.pitch - pitch, -20 * 0.0015f * 2.0f, 1e-5f);
}
