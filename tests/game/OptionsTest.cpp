// The options panel: reached from the start and pause screens, worked by keys and by pointer,
// applied at once, and saved to the player's settings file (read back over assets/settings.ini).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <INIReader.h>

#include "engine/app/EngineContext.h"
#include "engine/audio/AudioDevice.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/Process.h"
#include "engine/platform/Window.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Components.h"
#include "game/BestResults.h"
#include "game/PlayerFolder.h"
#include "game/GameSettings.h"
#include "game/MenuScripts.h"
#include "game/PauseMenu.h"
#include "tests/game/GameFixture.h"
#include "tests/support/TempFile.h"

using namespace OrbEngine;

namespace {

// Gives each test an empty player folder under the system's temporary directory, so that saved
// settings neither reach the real player's files nor carry over from one test to the next.
struct Options : ::testing::Test {
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        folder =
            std::filesystem::temp_directory_path() / ("orb-options-" + std::to_string(Process::currentId()));
        // Process ids get reused, so a folder left behind by a run that broke off may still be
        // here.
        std::filesystem::remove_all(folder);
        Game::setPlayerFolder(folder.string());
    }
    void TearDown() override {
        // The player folder is set for the whole program and outlives the fixture, so it is
        // changed before the directory it names is removed.
        Game::setPlayerFolder("");
        std::filesystem::remove_all(folder);
    }
    void tap(OrbTest::GameFixture& game, int key) {
        game.keyDown(key);
        game.keyUp(key);
        game.frames(1);
    }
    UiCanvasComponent& canvasOf(OrbTest::GameFixture& game, const char* id) {
        return game.scene().get<UiCanvasComponent>(game.scene().findEntity(id));
    }
    std::filesystem::path savedFile() const { return folder / "settings.ini"; }
    // The start screen, its OPTIONS button clicked.
    UiCanvasComponent& openOptions(OrbTest::GameFixture& game) {
        game.frames(1);
        UiCanvasComponent& ui = canvasOf(game, "canvas");
        const glm::vec2 button = OrbTest::centreOf(*ui.get<UiRect>("optionsButton"));
        game.click(button.x, button.y);
        game.frames(1);
        // The reference points into the fixture's scene, so it holds only while that scene is
        // alive.
        return ui;
    }

    std::filesystem::path folder;
};

} // namespace

TEST_F(Options, KeysChangeTheStartScreensOptionsAtOnceAndEscapeSavesThem) {
    OrbTest::GameFixture game{"scenes/start_scene.xml", 640, 360};
    UiCanvasComponent& ui = openOptions(game);
    auto* start = game.script<Game::StartScript>("canvas");
    ASSERT_TRUE(start && start->options.isOpen());
    EXPECT_TRUE(ui.contains("optPanel"));
    EXPECT_EQ(start->options.focusedRow(), 0);

    // The starting volume is read rather than assumed, so the check does not depend on the shipped
    // value as long as there is room for one step up.
    const float volume = EngineContext::get().audio->masterVolume();
    tap(game, Key::Right); // master volume up a step
    EXPECT_NEAR(EngineContext::get().audio->masterVolume(), volume + 0.05f, 1e-4f) << "heard at once";
    tap(game, Key::Down); // music volume
    tap(game, Key::Left);
    EXPECT_NEAR(EngineContext::get().audio->groupVolume(SoundGroup::Music), 0.95f, 1e-4f);
    // Three steps down lead from row 1, the music volume, to row 4.
    tap(game, Key::Down);
    tap(game, Key::Down);
    tap(game, Key::Down); // invert look
    tap(game, Key::Enter);
    EXPECT_TRUE(Game::gameSettings().invertY);
    tap(game, Key::Down); // field of view
    tap(game, Key::Right);
    tap(game, Key::Right);
    // Two steps of 5 degrees up from 65.
    EXPECT_FLOAT_EQ(Game::gameSettings().fovDegrees, 75.0f);
    tap(game, Key::Down); // render scale
    tap(game, Key::Left);
    tap(game, Key::Left);
    EXPECT_NEAR(game.app->renderer->renderScale, 0.9f, 1e-4f);
    // The size of the 3D passes follows the scale when a frame is drawn, so one is drawn here: 640
    // * 0.9 = 576 pixels wide.
    game.app->drawFrames = true;
    game.frames(1);
    game.app->drawFrames = false;
    EXPECT_EQ(game.app->renderer->renderWidth, 576u) << "the 3D passes draw less of their targets";
    tap(game, Key::Up);
    // One up from the render scale in row 6 is the field of view in row 5.
    EXPECT_EQ(start->options.focusedRow(), 5);
    tap(game, Key::Escape);
    EXPECT_FALSE(start->options.isOpen());
    EXPECT_FALSE(ui.contains("optPanel"));
    EXPECT_FALSE(ui.contains("optVolumeTrack"));

    // The next start reads them over the shipped settings.
    const auto reader = loadSettingsFile("assets/settings.ini", savedFile().string());
    ASSERT_NE(reader, nullptr);
    const EngineSettings engine = readSettings(reader.get());
    EXPECT_NEAR(engine.audio.masterVolume, volume + 0.05f, 1e-4f);
    EXPECT_NEAR(engine.renderScale, 0.9f, 1e-4f);
    EXPECT_NEAR(engine.audio.musicVolume, 0.95f, 1e-4f);
    EXPECT_EQ(engine.window.title, "ORB Maze") << "what the player never set stays the shipped value";
    const Game::GameSettings game2 = Game::readGameSettings(reader.get());
    EXPECT_TRUE(game2.invertY);
    EXPECT_FLOAT_EQ(game2.fovDegrees, 75.0f);
}

// One step past 100% the render scale is AUTO: the renderer's automatic scale, kept as
// "render_scale = auto"; a step back is a fixed 100% again.
TEST_F(Options, TheRenderScaleEndsInTheAutomaticScale) {
    OrbTest::GameFixture game{"scenes/start_scene.xml", 640, 360};
    openOptions(game);
    auto* start = game.script<Game::StartScript>("canvas");
    ASSERT_TRUE(start && start->options.isOpen());
    for (int row = 0; row < 6; ++row)
        tap(game, Key::Down);
    ASSERT_EQ(start->options.focusedRow(), 6);
    tap(game, Key::Right);
    EXPECT_TRUE(game.app->automaticRenderScale());
    tap(game, Key::Left);
    EXPECT_FALSE(game.app->automaticRenderScale());
    EXPECT_FLOAT_EQ(game.app->renderer->renderScale, 1.0f);
    // Back to AUTO before closing, so that the saved file has to hold the word and not the fixed
    // scale tried in between.
    tap(game, Key::Right);
    tap(game, Key::Escape);
    ASSERT_FALSE(start->options.isOpen());
    const auto reader = loadSettingsFile("assets/settings.ini", savedFile().string());
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(readSettings(reader.get()).automaticRenderScale);
}

TEST_F(Options, ThePointerSetsSlidersFlipsSwitchesAndBackSavesOnlyAChange) {
    OrbTest::GameFixture game{"scenes/start_scene.xml", 640, 360};
    game.frames(1);
    UiCanvasComponent& ui = canvasOf(game, "canvas");
    auto* start = game.script<Game::StartScript>("canvas");
    // Finds the element at the time of the click, since the panel's controls are on the canvas
    // only while the panel is open.
    const auto clickOn = [&](const char* id) {
        const glm::vec2 p = OrbTest::centreOf(*ui.get<UiRect>(id));
        game.click(p.x, p.y);
        game.frames(1);
    };
    clickOn("optionsButton");
    ASSERT_TRUE(start->options.isOpen());
    clickOn("optBackButton");
    EXPECT_FALSE(start->options.isOpen());
    EXPECT_FALSE(std::filesystem::exists(savedFile())) << "nothing changed, nothing saved";

    clickOn("optionsButton");
    // This reference is good until the panel closes and takes its elements off the canvas.
    const UiRect& track = *ui.get<UiRect>("optVolumeTrack");
    // One pixel in from the left edge; bounds.y and bounds.w are the two horizontal edges, so
    // their mean is the middle of the track.
    game.moveMouse(track.bounds.x + 1.0f, (track.bounds.y + track.bounds.w) / 2);
    EXPECT_EQ(start->options.focusedRow(), 0) << "hovering focuses";
    game.click(track.bounds.x, (track.bounds.y + track.bounds.w) / 2);
    EXPECT_FLOAT_EQ(EngineContext::get().audio->masterVolume(), 0.0f) << "the track's left end is 0";
    EXPECT_EQ(ui.get<UiText>("optVolumeValue")->text, "0%");
    // A switch flips wherever its track is clicked, unlike a slider, whose value depends on where
    // along the track the click lands.
    clickOn("optVsyncTrack");
    EXPECT_FALSE(game.app->window->vSync);
    EXPECT_EQ(ui.get<UiText>("optVsyncValue")->text, "OFF");
    clickOn("optBackButton");
    const std::string saved = OrbTest::readFile(savedFile());
    // Volumes are written with two decimals, so zero appears as 0.00.
    EXPECT_NE(saved.find("master_volume = 0.00"), std::string::npos) << saved;
    EXPECT_NE(saved.find("v_sync = false"), std::string::npos) << saved;
}

TEST_F(Options, ThePauseScreensOptionsWidenTheViewWhilePausedAndEscapeClosesOnlyThem) {
    OrbTest::GameFixture game{"scenes/game_scene.xml", 640, 360};
    game.frames(2);
    tap(game, Key::Escape);
    auto* pause = game.script<Game::PauseMenu>("pauseMenu");
    ASSERT_TRUE(pause && pause->isPaused());
    UiCanvasComponent& overlay = canvasOf(game, "pauseMenu");
    const glm::vec2 p = OrbTest::centreOf(*overlay.get<UiRect>("optionsButton"));
    game.click(p.x, p.y);
    game.frames(1);
    ASSERT_TRUE(pause->options.isOpen());

    // The camera is the player entity's first child.
    const Entity camera = game.scene().getChildren(game.scene().findEntity("player")).front();
    const float before = game.scene().get<CameraComponent>(camera).fov;
    // The focus starts in row 0, so five steps reach row 5.
    for (int row = 0; row < 5; ++row) // down to the field of view
        tap(game, Key::Down);
    tap(game, Key::Right);
    game.frames(1);
    // The component keeps its angle in radians, so the step of 5 degrees shows up as about 0.087.
    // It has to arrive although the game is paused, so that the player sees the change behind the
    // menu.
    EXPECT_NEAR(game.scene().get<CameraComponent>(camera).fov, before + glm::radians(5.0f), 1e-4f);

    tap(game, Key::Escape);
    EXPECT_FALSE(pause->options.isOpen());
    EXPECT_TRUE(pause->isPaused()) << "Escape closed the options, not the pause";
    EXPECT_TRUE(overlay.contains("resumeButton"));
    // With the options gone, the same key now reaches the pause menu and ends the pause.
    tap(game, Key::Escape);
    EXPECT_FALSE(pause->isPaused());
}
