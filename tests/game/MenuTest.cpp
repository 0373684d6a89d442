/*
 * Drives the start, end and pause menus and the frame rate readout through a game fixture that
 * feeds in pointer and key events, then checks the canvas elements, the focus and the active
 * scene. Input goes in through the fixture, frames are run where the result needs them, and the
 * state is read back from the scene's components or scripts. One parameterised test goes further
 * and reads rendered pixels back from OpenGL. Loading another scene takes several frames after the
 * click, so those tests step the fixture before they look at the scene's name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/app/EngineContext.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/XMLFile.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/Components.h"
#include "engine/scene/SceneManager.h"
#include "game/FPSCounter.h"
#include "game/MenuScripts.h"
#include "game/PauseMenu.h"
#include "tests/game/GameFixture.h"

using namespace OrbEngine;

namespace {
// A new start screen for each test, since the tests change its canvas, its focus and the app's
// running flag.
struct StartScreen : ::testing::Test {
    OrbTest::GameFixture game{"scenes/start_scene.xml", 640, 360};
    // Looked up in the active scene on each call instead of being kept, so no reference is held
    // across a scene switch.
    UiCanvasComponent& canvas() {
        return game.scene().get<UiCanvasComponent>(game.scene().findEntity("canvas"));
    }
    // The pointer is dereferenced unchecked, so the id must name a UiRect on the canvas.
    UiRect& button(const char* id) { return *canvas().get<UiRect>(id); }
};
} // namespace

TEST_F(StartScreen, HoverHighlightsTheButtonUnderThePointer) {
    const glm::vec2 play = OrbTest::centreOf(button("playButton"));
    game.moveMouse(play.x, play.y);
    EXPECT_EQ(button("playButton").lineWidth, 5.0f);
    EXPECT_EQ(canvas().get<UiText>("playText")->color, glm::vec4(0.8f, 0, 0, 1));
    EXPECT_EQ(button("exitButton").lineWidth, 0.0f);
    // The point (1, 1) in the window's corner lies off the buttons, so moving there must undo both
    // marks of the hover: the outline and the red label.
    game.moveMouse(1, 1);
    EXPECT_EQ(button("playButton").lineWidth, 0.0f);
    EXPECT_EQ(canvas().get<UiText>("playText")->color, glm::vec4(0, 0, 0, 1));
}

TEST_F(StartScreen, ControlsOverlayAndItsClosingClick) {
    const glm::vec2 controls = OrbTest::centreOf(button("controlsButton"));
    game.click(controls.x, controls.y);
    EXPECT_TRUE(canvas().contains("controlsOverlay"));
    EXPECT_TRUE(canvas().contains("controlsImage"));
    EXPECT_TRUE(canvas().contains("controlsClose"));
    EXPECT_TRUE(canvas().get<UiRect>("controlsImage")->texture->loaded);
    game.frames(2);
    // With the overlay open, a click on Exit only closes the overlay; the next one exits.
    const glm::vec2 exit = OrbTest::centreOf(button("exitButton"));
    game.click(exit.x, exit.y);
    EXPECT_FALSE(canvas().contains("controlsOverlay"));
    EXPECT_TRUE(game.app->running);
    // The same point as before: the overlay took the first click, and with it gone this one
    // reaches the button.
    game.click(exit.x, exit.y);
    EXPECT_FALSE(game.app->running);
}

namespace {

// The test parameter, in pixels; it sizes both the window and the buffer that the picture is read
// into.
struct WindowSize {
    int width;
    int height;
};

// The open controls overlay, drawn at one of the window sizes the game supports.
class ControlsOverlayPicture : public ::testing::TestWithParam<WindowSize> {};

} // namespace

TEST_P(ControlsOverlayPicture, HidesTheMenuBehindTheLegend) {
    const auto [width, height] = GetParam();
    OrbTest::GameFixture game{"scenes/start_scene.xml", width, height};
    auto& canvas = game.scene().get<UiCanvasComponent>(game.scene().findEntity("canvas"));
    // The pointer rests on CONTROLS: its hover outline and red label are on behind the overlay.
    const glm::vec2 controls = OrbTest::centreOf(*canvas.get<UiRect>("controlsButton"));
    game.moveMouse(controls.x, controls.y);
    game.click(controls.x, controls.y);
    ASSERT_TRUE(canvas.contains("controlsImage"));
    // Makes sure the highlight really is on. Without it the picture could pass merely because
    // there was no outline or red label to show through.
    ASSERT_EQ(canvas.get<UiRect>("controlsButton")->lineWidth, 5.0f);

    // Four bytes a pixel also keep each row a multiple of four bytes long, which matches OpenGL's
    // default pack alignment, so glReadPixels leaves no padding between rows.
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * 4); // rows from the bottom
    game.app->drawFrames = true;
    // The pixels have to be fetched from within the frame, as the back buffer's contents are
    // undefined once the buffers are swapped.
    game.app->onFrameRendered = [&] {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    };
    game.frames(1);
    // The hook refers to locals of this test, so it is taken off as soon as its one frame is done.
    game.app->onFrameRendered = nullptr;

    // The legend image spans 17.5..82.5 % of the width and 10..90 % of the height; it is 1280 x 800.
    // Empty stretches of its panel lie over the title, the subtitle, and the PLAY and CONTROLS
    // buttons: there every pixel must be the panel's own colour.
    const glm::ivec3 panel(241, 243, 248);
    // A rectangle in the legend image's own pixels, so that one set of numbers serves each window
    // size; the text only feeds the failure message.
    struct Area {
        const char* behind;
        float left, top, right, bottom; // legend image pixels
    };
    for (const Area& area : {Area{"the title", 300, 10, 980, 34}, Area{"the subtitle", 620, 140, 680, 190},
                             Area{"PLAY and CONTROLS", 615, 320, 685, 560}}) {
        int wrong = 0;
        glm::ivec3 example(0);
        // Maps a legend column to a window column. At a width of 960, u = 300 gives 960 * (0.175 +
        // 0.65 * 300 / 1280) = 314.25, cut to 314.
        const auto toX = [&](float u) { return static_cast<int>(width * (0.175f + 0.65f * u / 1280.0f)); };
        // The same for rows, counted from the top of the window. At a height of 540, v = 10 gives
        // 540 * (0.10 + 0.80 * 10 / 800) = 59.4, cut to 59.
        const auto toY = [&](float v) { return static_cast<int>(height * (0.10f + 0.80f * v / 800.0f)); };
        for (int y = toY(area.top); y <= toY(area.bottom); ++y) {
            for (int x = toX(area.left); x <= toX(area.right); ++x) {
                // OpenGL hands over the bottom row first while y counts from the top, hence the
                // flip: at a height of 540, row 59 is found at 540 - 1 - 59 = 480.
                const uint8_t* p = &pixels[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
                const glm::ivec3 colour(p[0], p[1], p[2]);
                const glm::ivec3 d = glm::abs(colour - panel);
                // The channel that is furthest off decides, and a difference of up to 3 is let
                // through for rounding in filtering and blending: (238, 243, 248) passes, (237,
                // 243, 248) does not.
                if (std::max({d.r, d.g, d.b}) > 3) {
                    // Keeps the first wrong colour as the example for the message, while the count
                    // goes on.
                    if (wrong++ == 0)
                        example = colour;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << width << "x" << height << ": behind the legend, over " << area.behind << ", "
                            << wrong << " pixels are not the panel colour, e.g. " << example.r << " "
                            << example.g << " " << example.b;
    }
}

// Two 16:9 sizes and one 4:3 size, because the legend is placed by percentages of width and height
// and so is stretched differently at 800 x 600.
INSTANTIATE_TEST_SUITE_P(WindowSizes, ControlsOverlayPicture,
                         ::testing::Values(WindowSize{960, 540}, WindowSize{1280, 720}, WindowSize{800, 600}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and needs them to be unique; "960x540" meets both.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST_F(StartScreen, PlayOnTheBorderLoadsTheGame) {
    const UiRect& play = button("playButton");
    // The corner of the button's bounds rather than its centre: a point exactly on the edge still
    // has to count as a hit.
    game.click(play.bounds.x, play.bounds.y);
    // A frame with the loading screen comes first; the game scene is built in the next one and
    // active in the one after.
    EXPECT_TRUE(canvas().contains("loadingText"));
    EXPECT_EQ(canvas().get<UiText>("loadingText")->text, "LOADING");
    game.frames(1);
    // The requested scene has been picked up from the manager by now, yet the start scene is still
    // the active one.
    EXPECT_EQ(game.app->sceneManager->pendingScene, nullptr);
    EXPECT_EQ(game.scene().name, "assets/game/scenes/start_scene.xml");
    game.frames(2);
    EXPECT_EQ(game.scene().name, "assets/game/scenes/game_scene.xml");
}

TEST(MenuScripts, TheScriptMayComeBeforeTheCanvas) {
    auto& resources = *EngineContext::get().resourceManager;
    // Registers a scene written in memory under the path that the fixture asks for, so it has to
    // be added before the fixture is built. The menu entity stands ahead of the canvas entity and
    // is separate from it, so the script cannot count on finding the canvas among the entities
    // created before its own.
    resources.add<XMLFile>("assets/game/test/menu_before_canvas.xml", XMLFile::fromString(R"(
        <Scene>
          <Entity id="camera"><Components>
            <TransformComponent position="0 0 0" rotation="0 0 0" scale="1 1 1"/>
            <CameraComponent primary="true"/></Components></Entity>
          <Entity id="menu"><Components>
            <TransformComponent position="0 0 0" rotation="0 0 0" scale="1 1 1"/>
            <ScriptComponent script-name="startScript"/></Components></Entity>
          <Entity id="canvas"><Components>
            <TransformComponent position="0 0 0" rotation="0 0 0" scale="1 1 1"/>
            <UiCanvasComponent>
              <UiRect id="playButton" width="20vw" height="10vh" left="50vw" top="20vh"/>
              <UiText id="playText" font="SpaceMono-Bold.ttf" text="PLAY" size="5vh" left="50vw" top="20vh"/>
              <UiRect id="controlsButton" width="20vw" height="10vh" left="50vw" top="50vh"/>
              <UiText id="controlsText" font="SpaceMono-Bold.ttf" text="CONTROLS" size="5vh" left="50vw" top="50vh"/>
              <UiRect id="optionsButton" width="20vw" height="10vh" left="50vw" top="65vh"/>
              <UiText id="optionsText" font="SpaceMono-Bold.ttf" text="OPTIONS" size="5vh" left="50vw" top="65vh"/>
              <UiRect id="exitButton" width="20vw" height="10vh" left="50vw" top="80vh"/>
              <UiText id="exitText" font="SpaceMono-Bold.ttf" text="EXIT" size="5vh" left="50vw" top="80vh"/>
            </UiCanvasComponent></Components></Entity>
        </Scene>)"));
    OrbTest::GameFixture game{"test/menu_before_canvas.xml", 640, 360};
    auto& canvas = game.scene().get<UiCanvasComponent>(game.scene().findEntity("canvas"));
    const glm::vec2 play = OrbTest::centreOf(*canvas.get<UiRect>("playButton"));
    game.moveMouse(play.x, play.y);
    EXPECT_EQ(canvas.get<UiRect>("playButton")->lineWidth, 5.0f);
    const glm::vec2 exit = OrbTest::centreOf(*canvas.get<UiRect>("exitButton"));
    // The hover above shows that the script found its buttons; this click shows that it acts on
    // them too.
    game.click(exit.x, exit.y);
    EXPECT_FALSE(game.app->running);
}

TEST(EndScreens, AgainAndExit) {
    for (const char* screen : {"scenes/win_scene.xml", "scenes/lost_scene.xml"}) {
        OrbTest::GameFixture game{screen, 640, 360};
        auto& canvas = game.scene().get<UiCanvasComponent>(game.scene().findEntity("canvas"));
        const glm::vec2 again = OrbTest::centreOf(*canvas.get<UiRect>("againButton"));
        const glm::vec2 exit = OrbTest::centreOf(*canvas.get<UiRect>("exitButton"));
        // EXIT just clears the running flag. The fixture goes on delivering input afterwards, so
        // AGAIN can be tried on the same screen.
        game.click(exit.x, exit.y);
        EXPECT_FALSE(game.app->running) << screen;
        game.click(again.x, again.y);
        EXPECT_TRUE(canvas.contains("loadingText")) << screen;
        // The same three frames as from the start screen: one for the loading screen, and the rest
        // until the game scene is active.
        game.frames(3);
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
    // Six frames of 0.02 s last 0.12 s, and 6 / 0.12 = 50.
    EXPECT_EQ(canvas.get<UiText>("fps")->text, "50");
    game.frames(6, 1.0f / 60.0f);
    // As a float, 1/60 is a hair more than a sixtieth, so the rate comes out just below 60 and the
    // text drops the fraction instead of rounding up.
    EXPECT_EQ(canvas.get<UiText>("fps")->text, "59");
    game.keyDown(GLFW_KEY_F3);
    EXPECT_FALSE(canvas.contains("fps"));
    // The script's own pointer has to be cleared along with the element, or it would be left
    // pointing at text that the canvas no longer holds.
    EXPECT_EQ(fps->text, nullptr);
}

namespace {
// The smallest box (x0, y0, x1, y1) around an element's vertices.
glm::vec4 boxOf(const UiElement& element) {
    // Starts inside out, so the first vertex sets all four sides. An element without vertices
    // would keep this impossible box, so callers leave such elements out.
    glm::vec4 box(1e9f, 1e9f, -1e9f, -1e9f);
    for (const glm::vec4& v : element.vertices())
        box = {std::min(box.x, v.x), std::min(box.y, v.y), std::max(box.z, v.x), std::max(box.w, v.y)};
    return box;
}
} // namespace

TEST(FrameRateReadout, ZeroLengthFramesAndThePlaceOnTheHud) {
    OrbTest::GameFixture game{"scenes/game_scene.xml"};
    auto& canvas = game.scene().get<UiCanvasComponent>(game.scene().findEntity("inGameCanvas"));
    game.keyDown(GLFW_KEY_F3);
    game.keyUp(GLFW_KEY_F3);
    // Shown in the frame right after a scene switch, which has no length: no division by zero.
    game.frames(7, 0.0f);
    const std::string text = canvas.get<UiText>("fps")->text;
    // Looks for any character that is not a digit, which catches "inf", "nan" and a minus sign
    // alike.
    EXPECT_TRUE(text.find_first_not_of("0123456789") == std::string::npos) << "reads \"" << text << "\"";
    // Six frames of real length make up a complete new average, so nothing of the zero-length
    // frames may linger in the figure.
    game.frames(6, 0.02f);
    EXPECT_EQ(canvas.get<UiText>("fps")->text, "50");
    // It covers nothing of the HUD.
    const glm::vec4 readout = boxOf(*canvas.get<UiText>("fps"));
    for (const auto& [id, element] : canvas.elements) {
        // The readout would overlap itself, and an element that has no vertices takes up no room.
        if (id == "fps" || element->vertices().empty())
            continue;
        const glm::vec4 other = boxOf(*element);
        // Two boxes are apart when one ends before the other begins on at least one axis. Boxes
        // that merely share an edge count as apart, as the comparisons include equality.
        const bool apart =
            readout.z <= other.x || other.z <= readout.x || readout.w <= other.y || other.w <= readout.y;
        EXPECT_TRUE(apart) << "the readout overlaps \"" << id << "\"";
    }
}

// Every menu by keys alone: Up/Down (Tab) move the focus, Enter presses, the focus is marked.
TEST(MenusByKeys, StartScreenFocusControlsLegendAndExit) {
    OrbTest::GameFixture game{"scenes/start_scene.xml", 640, 360};
    auto& canvas = game.scene().get<UiCanvasComponent>(game.scene().findEntity("canvas"));
    auto* start = game.script<Game::StartScript>("canvas");
    // The release comes before the frame, so a tap is complete by the time the frame runs and the
    // same key can be tapped again.
    const auto tap = [&](int key) {
        game.keyDown(key);
        game.keyUp(key);
        game.frames(1);
    };
    EXPECT_EQ(start->focused(), "");
    tap(GLFW_KEY_UP);
    EXPECT_EQ(start->focused(), "exit") << "Up from no focus starts at the last button";
    tap(GLFW_KEY_TAB);
    EXPECT_EQ(start->focused(), "play") << "and wraps round";
    tap(GLFW_KEY_DOWN);
    EXPECT_EQ(start->focused(), "controls");
    EXPECT_EQ(canvas.get<UiRect>("controlsButton")->lineWidth, 5.0f) << "the focused button is marked";
    EXPECT_EQ(canvas.get<UiRect>("playButton")->lineWidth, 0.0f);
    tap(GLFW_KEY_ENTER);
    EXPECT_TRUE(canvas.contains("controlsOverlay"));
    tap(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(canvas.contains("controlsOverlay")) << "a key closes the legend as a click does";
    // The focus stayed on CONTROLS while the legend was open, so one step down is OPTIONS.
    // Likewise after the options close, when the next Down reaches EXIT.
    tap(GLFW_KEY_DOWN);
    tap(GLFW_KEY_ENTER);
    EXPECT_TRUE(start->options.isOpen());
    tap(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(start->options.isOpen());
    tap(GLFW_KEY_DOWN);
    EXPECT_EQ(start->focused(), "exit");
    tap(GLFW_KEY_ENTER);
    EXPECT_FALSE(game.app->running);

    // The pointer moves the focus too.
    const glm::vec2 play = OrbTest::centreOf(*canvas.get<UiRect>("playButton"));
    // The app has already been told to stop, but the scene is still there and still takes the
    // pointer.
    game.moveMouse(play.x, play.y);
    EXPECT_EQ(start->focused(), "play");
}

TEST(MenusByKeys, EndScreenAgain) {
    OrbTest::GameFixture game{"scenes/lost_scene.xml", 640, 360};
    game.keyDown(GLFW_KEY_DOWN);
    // With no focus yet, Down has picked the first button, AGAIN, and Enter presses it.
    game.keyDown(GLFW_KEY_ENTER);
    game.frames(3);
    EXPECT_EQ(game.scene().name, "assets/game/scenes/game_scene.xml");
}

TEST(MenusByKeys, PauseScreenOptionsAndResume) {
    OrbTest::GameFixture game{"scenes/game_scene.xml", 640, 360};
    auto* pause = game.script<Game::PauseMenu>("pauseMenu");
    const auto tap = [&](int key) {
        game.keyDown(key);
        game.keyUp(key);
        game.frames(1);
    };
    tap(GLFW_KEY_ESCAPE);
    ASSERT_TRUE(pause->isPaused());
    tap(GLFW_KEY_DOWN);
    tap(GLFW_KEY_DOWN);
    // The pause menu has a canvas of its own, on its own entity, apart from the HUD's.
    auto& overlay = game.scene().get<UiCanvasComponent>(game.scene().findEntity("pauseMenu"));
    EXPECT_EQ(overlay.get<UiRect>("optionsButton")->lineWidth, 5.0f);
    tap(GLFW_KEY_ENTER);
    EXPECT_TRUE(pause->options.isOpen());
    tap(GLFW_KEY_ESCAPE);
    EXPECT_FALSE(pause->options.isOpen());
    EXPECT_TRUE(pause->isPaused());
    // Closing the options left the focus on their button, so one step up is RESUME.
    tap(GLFW_KEY_UP);
    tap(GLFW_KEY_ENTER);
    EXPECT_FALSE(pause->isPaused()) << "RESUME";
}
