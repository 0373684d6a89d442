#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/renderer/Texture.h"
#include "engine/scene/Components.h"
#include "engine/scene/SceneManager.h"
#include "game/FPSCounter.h"
#include "tests/game/GameFixture.h"

using namespace OrbEngine;

namespace {
// The centre of a rectangle's hit box.
glm::vec2 centreOf(const UiRect& rect) { return {(rect.bounds.x + rect.bounds.z) / 2, (rect.bounds.y + rect.bounds.w) / 2}; }

struct StartScreen : ::testing::Test {
    OrbTest::GameFixture game{"scenes/start_scene.xml", 640, 360};
    UiCanvasComponent& canvas() { return game.scene().get<UiCanvasComponent>(game.scene().findEntity("canvas")); }
    UiRect& button(const char* id) { return *canvas().get<UiRect>(id); }
};
} // namespace

TEST_F(StartScreen, HoverHighlightsTheButtonUnderThePointer) {
    const glm::vec2 play = centreOf(button("playButton"));
    game.moveMouse(play.x, play.y);
    EXPECT_EQ(button("playButton").lineWidth, 5.0f);
    EXPECT_EQ(canvas().get<UiText>("playText")->color, glm::vec4(0.8f, 0, 0, 1));
    EXPECT_EQ(button("exitButton").lineWidth, 0.0f);
    game.moveMouse(1, 1);
    EXPECT_EQ(button("playButton").lineWidth, 0.0f);
    EXPECT_EQ(canvas().get<UiText>("playText")->color, glm::vec4(0, 0, 0, 1));
}

TEST_F(StartScreen, ControlsOverlayAndItsClosingClick) {
    const glm::vec2 controls = centreOf(button("controlsButton"));
    game.click(controls.x, controls.y);
    EXPECT_TRUE(canvas().contains("controlsOverlay"));
    EXPECT_TRUE(canvas().contains("controlsImage"));
    EXPECT_TRUE(canvas().contains("controlsClose"));
    EXPECT_TRUE(canvas().get<UiRect>("controlsImage")->texture->loaded);
    game.frames(2);
    // With the overlay open, a click on Exit only closes the overlay; the next one exits.
    const glm::vec2 exit = centreOf(button("exitButton"));
    game.click(exit.x, exit.y);
    EXPECT_FALSE(canvas().contains("controlsOverlay"));
    EXPECT_TRUE(game.app->running);
    game.click(exit.x, exit.y);
    EXPECT_FALSE(game.app->running);
}

TEST_F(StartScreen, PlayOnTheBorderLoadsTheGame) {
    const UiRect& play = button("playButton");
    game.click(play.bounds.x, play.bounds.y);
    // The button's release is the next event: it makes the requested scene active.
    EXPECT_EQ(game.scene().name, "assets/game/scenes/game_scene.xml");
}

TEST(EndScreens, AgainAndExit) {
    for (const char* screen : {"scenes/win_scene.xml", "scenes/lost_scene.xml"}) {
        OrbTest::GameFixture game{screen, 640, 360};
        auto& canvas = game.scene().get<UiCanvasComponent>(game.scene().findEntity("canvas"));
        const glm::vec2 again = centreOf(*canvas.get<UiRect>("againButton"));
        const glm::vec2 exit = centreOf(*canvas.get<UiRect>("exitButton"));
        game.click(exit.x, exit.y);
        EXPECT_FALSE(game.app->running) << screen;
        game.click(again.x, again.y);
        EXPECT_EQ(game.scene().name, "assets/game/scenes/game_scene.xml") << screen;
    }
}

TEST(FrameRateReadout, F3ShowsAndHidesAndAveragesSixFrames) {
    OrbTest::GameFixture game{"scenes/game_scene.xml"};
    auto* fps = game.script<Game::FPSCounter>("inGameCanvas");
    ASSERT_NE(fps, nullptr);
    auto& canvas = game.scene().get<UiCanvasComponent>(game.scene().findEntity("inGameCanvas"));
    game.keyDown(GLFW_KEY_F3);
    game.keyUp(GLFW_KEY_F3);
    ASSERT_TRUE(canvas.contains("fps"));
    game.frames(6, 0.02f);
    EXPECT_EQ(canvas.get<UiText>("fps")->text, "50");
    game.frames(6, 1.0f / 60.0f);
    EXPECT_EQ(canvas.get<UiText>("fps")->text, "59");
    game.keyDown(GLFW_KEY_F3);
    EXPECT_FALSE(canvas.contains("fps"));
    EXPECT_EQ(fps->text, nullptr);
}
