/*
 * Checks a real window and its OpenGL context, mostly by calling the window's input handlers
 * directly and comparing what comes out. The fixture opens a 320x200 window whose callback turns
 * each event into a line of text, so comparing the whole list also catches events that are extra,
 * missing or out of order. Errors from the driver and the library are checked through captured log
 * lines instead. The message formatter needs no window, and the refused sizes are tried in a child
 * process because they end it.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <vector>

#include "engine/platform/Window.h"
#include "tests/support/LogCapture.h"
#include "tests/support/NativeWindow.h"
#include "tests/support/TextMatchers.h"

using namespace OrbEngine;

TEST(GLDebugMessage, TextAndIgnoredIds) {
    EXPECT_EQ(formatGLDebugMessage(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 1282, GL_DEBUG_SEVERITY_HIGH,
                                   "GL_INVALID_ENUM in glEnable(0x1234)"),
              "OpenGL Error: GL_INVALID_ENUM in glEnable(0x1234) [Source = API, Type = Error, Severity = "
              "High, ID = 1282]");
    // Portability and Notification have no name of their own in the text and come out as Unknown,
    // while the message is still reported.
    EXPECT_EQ(formatGLDebugMessage(GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_PORTABILITY, 7,
                                   GL_DEBUG_SEVERITY_NOTIFICATION, "m"),
              "OpenGL Error: m [Source = Shader Compiler, Type = Unknown, Severity = Unknown, ID = 7]");
    EXPECT_EQ(formatGLDebugMessage(GL_DEBUG_SOURCE_WINDOW_SYSTEM, GL_DEBUG_TYPE_PERFORMANCE, 3,
                                   GL_DEBUG_SEVERITY_LOW, "m"),
              "OpenGL Error: m [Source = Window System, Type = Performance, Severity = Low, ID = 3]");
    // These two ids give no text even at high severity: the id decides, not the severity.
    EXPECT_FALSE(
        formatGLDebugMessage(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, 131185, GL_DEBUG_SEVERITY_HIGH, "x"));
    EXPECT_FALSE(
        formatGLDebugMessage(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_OTHER, 131218, GL_DEBUG_SEVERITY_HIGH, "x"));
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowProps props;
        props.width = 320;
        props.height = 200;
        props.title = "Orb Window Test";
        window = std::make_unique<Window>(props, [this](Event& e) { record(e); });
    }

    // Appends the event's name and, for some types, its details, as in "KeyPressed 87" or
    // "MouseButtonPressed 1 12,34". Each cast relies on the type check before it. Types without a
    // branch, such as MouseButtonReleased, leave only their name.
    void record(Event& e) {
        std::string text = e.getName();
        if (e.getEventType() == EventType::KeyPressed)
            text += " " + std::to_string(static_cast<KeyPressedEvent&>(e).key);
        if (e.getEventType() == EventType::KeyReleased)
            text += " " + std::to_string(static_cast<KeyReleasedEvent&>(e).key);
        if (e.getEventType() == EventType::MouseButtonPressed) {
            auto& m = static_cast<MouseButtonPressedEvent&>(e);
            text += " " + std::to_string(m.button) + " " + std::to_string(static_cast<int>(m.x)) + "," +
                    std::to_string(static_cast<int>(m.y));
        }
        // The size is read from the window, not from the event, so the text shows what the window
        // had stored when the event was sent.
        if (e.getEventType() == EventType::WindowResize)
            text += " " + std::to_string(window->width) + "x" + std::to_string(window->height);
        events.push_back(text);
    }

    std::unique_ptr<Window> window;
    std::vector<std::string> events;
};

TEST_F(WindowTest, OpensWithConfiguredSizeTitleAndContext) {
    int w = 0, h = 0;
    glfwGetWindowSize(window->handle, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    // The window's own copy of the width, as opposed to the library's answer above.
    EXPECT_EQ(window->width, 320);

    EXPECT_EQ(OrbTest::nativeWindowTitle(window->handle), "Orb Window Test");

    GLint major = 0, minor = 0, flags = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Puts the version in one number: 4.5 gives 45 and 4.6 gives 46, so a newer context passes
    // too.
    EXPECT_GE(major * 10 + minor, 45);
    EXPECT_TRUE(flags & GL_CONTEXT_FLAG_DEBUG_BIT);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
}

TEST_F(WindowTest, DriverErrorsBecomeOneWarningLine) {
    // Capturing starts after SetUp has opened the window, so lines logged while opening it do not
    // count.
    OrbTest::LogCapture log;
    // No capability has this value, so the driver raises GL_INVALID_ENUM. The log is read straight
    // after the call, so the message must have arrived by then.
    glEnable(0x1234);
    ASSERT_EQ(log.lines().size(), 1u);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(log.lines()[0].rfind("[warning]: OpenGL Error: ", 0), 0u) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("[Source = API, Type = Error, Severity = High, ID = "), std::string::npos);
}

TEST_F(WindowTest, KeyCallbacksPressReleaseNoRepeatAndNarrowing) {
    window->onKey(GLFW_KEY_W, GLFW_PRESS, 0);
    window->onKey(GLFW_KEY_W, GLFW_REPEAT, 0);
    window->onKey(GLFW_KEY_W, GLFW_REPEAT, 0);
    window->onKey(GLFW_KEY_W, GLFW_RELEASE, 0);
    // GLFW_KEY_UNKNOWN is -1, which becomes 65535 as an unsigned 16-bit key. The two repeats above
    // leave no entry in the list.
    window->onKey(GLFW_KEY_UNKNOWN, GLFW_PRESS, 0);
    EXPECT_EQ(events, (std::vector<std::string>{"KeyPressed 87", "KeyReleased 87", "KeyPressed 65535"}));
}

TEST_F(WindowTest, GamepadChangesArriveAsEventsConnectionFirst) {
    // The first call gives the connection and then the press of A; the moved axis gives no event.
    // The third gives A's release before Start's press. The empty state at the end gives the
    // disconnection, then the release of Start, which was still held.
    GamepadState pad;
    pad.connected = true;
    pad.buttons[Pad::A] = true;
    pad.axes[Pad::LeftX] = 0.5f;
    window->setGamepad(pad);
    window->setGamepad(pad); // no change, no event
    pad.buttons[Pad::A] = false;
    pad.buttons[Pad::Start] = true;
    window->setGamepad(pad);
    EXPECT_FLOAT_EQ(window->gamepad.axes[Pad::LeftX], 0.5f) << "the state polled scripts read";
    window->setGamepad(GamepadState{});
    EXPECT_EQ(events, (std::vector<std::string>{"GamepadConnection", "GamepadButtonPressed",
                                                "GamepadButtonReleased", "GamepadButtonPressed",
                                                "GamepadConnection", "GamepadButtonReleased"}));
}

TEST_F(WindowTest, ResizeStoresSizeBeforeTheEvent) {
    // Were the size stored after the event was sent, record would still read 320x200.
    window->onResize(640, 480);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "WindowResize 640x480");
}

TEST_F(WindowTest, FullScreenFillsTheMonitorAndWindowedModeComesBack) {
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    ASSERT_NE(mode, nullptr);
    window->setFullscreen(true);
    EXPECT_TRUE(window->isFullscreen());
    int w = 0, h = 0;
    glfwGetWindowSize(window->handle, &w, &h);
    EXPECT_EQ(w, mode->width);
    EXPECT_EQ(h, mode->height);
    // Leaving full screen must bring back the 320x200 from before, so the window has to keep that
    // size while the monitor's is in use.
    window->setFullscreen(false);
    EXPECT_FALSE(window->isFullscreen());
    glfwGetWindowSize(window->handle, &w, &h);
    EXPECT_EQ(w, 320) << "the size it had before";
    EXPECT_EQ(h, 200);
    window->setVSync(false);
    EXPECT_FALSE(window->vSync);
}

// Runs on a display of its own (tests/platform/CMakeLists.txt), so nothing else moves the pointer.
TEST_F(WindowTest, ClickCarriesCursorPositionWithoutMoveEvent) {
    OrbTest::warpPointerInto(window->handle, 12, 34);
    window->onMouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_PRESS);
    window->onMouseButton(GLFW_MOUSE_BUTTON_RIGHT, GLFW_RELEASE);
    // The list holds no MouseMoved, so the press cannot have taken 12,34 from a move event; the
    // handler has to get the position itself.
    EXPECT_EQ(events, (std::vector<std::string>{"MouseButtonPressed 1 12,34", "MouseButtonReleased"}));
}

TEST_F(WindowTest, ScriptedKeysAnswerPolledQueriesLikeTheLibrary) {
    window->useScriptedInput();
    // The library never sees a key passed straight to onKey, so the answers below must come from
    // state the window keeps itself.
    window->onKey(GLFW_KEY_A, GLFW_PRESS, 0);
    EXPECT_TRUE(window->isKeyDown(GLFW_KEY_A));
    window->onKey(GLFW_KEY_A, GLFW_REPEAT, 0);
    EXPECT_TRUE(window->isKeyDown(GLFW_KEY_A));
    window->onKey(GLFW_KEY_A, GLFW_RELEASE, 0);
    EXPECT_FALSE(window->isKeyDown(GLFW_KEY_A));
    OrbTest::LogCapture log;
    // Key 20 lies below the library's first valid key, 32. Scripted input must refuse it with the
    // same message as the library.
    EXPECT_FALSE(window->isKeyDown(20));
    EXPECT_EQ(log.count("Invalid key 20"), 1);
}

// A pointer moving over the display (another program, or the library's own warp when the cursor
// is disabled) turned a scripted player's camera: the scripted cursor took library positions.
// Runs on a display of its own, like the click test.
TEST_F(WindowTest, ScriptedInputIgnoresThePointerOfTheDisplay) {
    window->useScriptedInput();
    EXPECT_EQ(window->cursorPosition(), glm::dvec2(window->width / 2.0, window->height / 2.0))
        << "the scripted pointer starts at the centre, not where the display's pointer is";
    window->onCursorPos(5.0, 6.0);
    // Drops whatever the scripted move recorded, so the count at the end covers only the display's
    // pointer.
    events.clear();
    OrbTest::warpPointerInto(window->handle, 12, 34);
    double x = 0, y = 0;
    glfwGetCursorPos(window->handle, &x, &y);
    // Without this check the test would also pass if the warp had never reached the library, and
    // would prove nothing.
    ASSERT_EQ(glm::dvec2(x, y), glm::dvec2(12.0, 34.0)) << "the library should see the warp";
    // Gives the library several chances to deliver a move event that arrives late.
    for (int i = 0; i < 10; ++i)
        glfwPollEvents();
    EXPECT_EQ(window->cursorPosition(), glm::dvec2(5.0, 6.0));
    EXPECT_EQ(std::count(events.begin(), events.end(), "MouseMoved"), 0);
}

TEST_F(WindowTest, LibraryKeyQueryBelowRangeLogsAndIsFalse) {
    OrbTest::LogCapture log;
    // Without scripted input the query goes to the library, and its error must reach the log
    // instead of stopping the program.
    EXPECT_FALSE(window->isKeyDown(20));
    EXPECT_EQ(log.count("[error]: GlFW ERROR"), 1);
    EXPECT_EQ(log.count("Invalid key 20"), 1);
}

// Settings pass window sizes through unchecked: a negative size used to trip the windowing
// library's assertion (abort), and one beyond X11's 16-bit range made the X server end the
// process without a word.
TEST(WindowDeathTest, SizesOutsideTheWindowingRangeAreRefused) {
    // Covers a negative width, a negative height, a zero and a size above 32767, so each side and
    // both bounds are tried.
    const std::pair<int32_t, int32_t> sizes[] = {{-1, 90}, {160, -90}, {0, 90}, {100000, 100000}};
    for (const auto& [width, height] : sizes) {
        WindowProps props;
        props.width = width;
        props.height = height;
        // The constructor runs in a child process, so its exit does not end the test run. For the
        // first pair the child's error output must contain "Window size -1x90 is outside 1x1 to
        // 32767x32767" and, after it, "Failed to create Window".
        EXPECT_EXIT(Window(props, [](Event&) {}), ::testing::ExitedWithCode(EXIT_FAILURE),
                    OrbTest::ContainsInOrder(std::vector<std::string>{"Window size " + std::to_string(width) +
                                                                          "x" + std::to_string(height) +
                                                                          " is outside 1x1 to 32767x32767",
                                                                      "Failed to create Window"}))
            << width << "x" << height;
    }
}
