/*
 * Drives a whole Application with a real window and checks how it orders scene switches, frame
 * times, events and the F1 to F6 keys. The scenes are small XML texts whose scripts append what
 * happens to them to file-level logs, and the tests compare those logs with the expected sequence.
 * loadScene builds a scene into the pending slot; the next frame, or an event passed on to
 * scripts, makes it active. Time comes from a fixed frame time or a fake clock, so results do not
 * depend on the machine's speed. The reload tests edit files in a temporary asset folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/audio/AudioDevice.h"
#include "engine/app/Application.h"
#include "engine/app/EngineContext.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/XMLFile.h"
#include "engine/platform/Window.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Components.h"
#include "engine/scene/NativeScript.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/ui/ProfilerOverlay.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAssetDir.h"
#include "tests/support/TimerQueryCounter.h"
#include "tests/support/NativeWindow.h"

using namespace OrbEngine;

namespace {

// The scripts are created from a scene's XML and the tests hold no pointer to them, so they report
// through these globals. SetUp empties them before each test.
std::vector<std::string> keysSeen;
std::vector<float> updates;

// Attached by the script name "recorder". Keys are logged as decimal key codes, so W appears as
// "87".
class RecorderScript : public NativeScript {
public:
    void onKeyPressed(KeyPressedEvent& e) override { keysSeen.push_back(std::to_string(e.key)); }
    void onUpdate(Timestep ts) override { updates.push_back(ts); }
};

// What happens to the scripts of the scenes "test/switch_a.xml" and "test/switch_b.xml", each
// line naming the scene's file.
std::vector<std::string> switchLog;
// When set, the next script update with a non-zero frame time asks for this scene.
std::string switchFromUpdate;

// Logs creation, updates, keys and destruction in one list, so a test can check the order of
// events across two or three scenes and not just that they happened.
class SwitchProbe : public NativeScript {
public:
    // Uses the label stored in onCreate, because the scene may already be coming apart when its
    // scripts are destroyed.
    ~SwitchProbe() override { switchLog.push_back("gone " + label); }
    void onCreate() override {
        // Keeps what follows the last slash: "assets/game/test/switch_a.xml" becomes
        // "switch_a.xml". Without a slash, rfind gives npos, adding 1 wraps to 0 and the whole
        // name stays.
        label = scene->name.substr(scene->name.rfind('/') + 1);
        const SceneManager& manager = *EngineContext::get().sceneManager;
        // Also names the scene that is active at this moment, which shows that a new scene is
        // built while the old one still exists. With no active scene the entry ends after the
        // label.
        switchLog.push_back(
            "create " + label +
            (manager.activeScene
                 ? " while " + manager.activeScene->name.substr(manager.activeScene->name.rfind('/') + 1) +
                       " is active"
                 : ""));
    }
    void onUpdate(Timestep ts) override {
        // to_string prints six decimals, hence "0.050000" in the expected logs.
        switchLog.push_back("update " + label + " " + std::to_string(ts.seconds));
        // The zero-time updates at the start of a scene do not trigger the request, so the switch
        // comes from an ordinary running frame.
        if (!switchFromUpdate.empty() && ts.seconds > 0.0f) {
            const std::string next = switchFromUpdate;
            // Cleared before the load, so the request is made once and the new scene's own probe
            // does not repeat it.
            switchFromUpdate.clear();
            EngineContext::get().sceneManager->loadScene(next);
        }
    }
    void onKeyPressed(KeyPressedEvent& e) override {
        switchLog.push_back("key " + std::to_string(e.key) + " " + label);
    }
    std::string label;
};

// Seconds, moved by hand. SetUp does not reset it, so a test either sets it or advances it
// relative to its current value.
double fakeNow = 0.0;
double fakeClock() {
    return fakeNow;
}

// Gives each test a freshly initialised Application and the in-memory scenes. Paths passed to
// loadScene are relative to assets/game/, which is why the files are registered under that prefix.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        keysSeen.clear();
        updates.clear();
        switchLog.clear();
        switchFromUpdate.clear();
        // These names must match the script-name attributes in the scenes below.
        EngineContext::get().scriptRegistry->registerScript<RecorderScript>("recorder");
        EngineContext::get().scriptRegistry->registerScript<SwitchProbe>("switchProbe");
        // The three scenes have the same content and differ in name alone, which is what the probe
        // writes to the log.
        for (const char* name : {"switch_a.xml", "switch_b.xml", "switch_c.xml"})
            EngineContext::get().resourceManager->add<XMLFile>(std::string("assets/game/test/") + name,
                                                               XMLFile::fromString(R"(
            <Scene>
              <Entity id="camera"><Components>
                <TransformComponent position="0 0 0" rotation="0 0 0" scale="1 1 1"/>
                <CameraComponent primary="true"/>
                <ScriptComponent script-name="switchProbe"/>
              </Components></Entity>
            </Scene>)"));
        EngineContext::get().resourceManager->add<XMLFile>("assets/game/test/app_scene.xml",
                                                           XMLFile::fromString(R"(
            <Scene>
              <Entity id="camera"><Components>
                <TransformComponent position="0 0 0" rotation="0 0 0" scale="1 1 1"/>
                <CameraComponent primary="true"/>
                <ScriptComponent script-name="recorder"/>
              </Components></Entity>
            </Scene>)"));
        // The settings file does not exist, so the application starts with its defaults, such as
        // the 1280 by 720 window.
        app = std::make_unique<Application>("no/such/settings.ini");
        app->init();
    }
    void TearDown() override {
        // The scenes are released while the application is still up, so their scripts and
        // components are destroyed before anything they may rely on is shut down.
        EngineContext::get().sceneManager->pendingScene.reset();
        EngineContext::get().sceneManager->activeScene.reset();
        app->shutdown();
        app.reset();
    }
    std::unique_ptr<Application> app;
};

TEST_F(ApplicationTest, DefaultsWithoutSettingsFile) {
    EXPECT_EQ(app->window->width, 1280);
    EXPECT_EQ(app->window->height, 720);
    EXPECT_EQ(OrbTest::nativeWindowTitle(app->window->handle), "ORB Engine");
    EXPECT_EQ(app->renderer->width, 1280u);
    EXPECT_EQ(app->sceneManager->viewportWidth, 1280);
    ASSERT_NE(app->sceneManager->pendingScene, nullptr);
    EXPECT_EQ(app->sceneManager->pendingScene->name, "assets/game/default_scene.xml")
        << "default_scene.xml is loaded into the pending slot";
    EXPECT_FALSE(app->sceneManager->pendingScene->children.empty()) << "and it is the engine's own scene";
    EXPECT_TRUE(app->running);
}

TEST_F(ApplicationTest, SoundOpensWithInitAndStopsAtShutdown) {
    AudioDevice& audio = *EngineContext::get().audio;
    EXPECT_TRUE(audio.isOpen()) << "the tests' null output, opened by init";
    // Shut down by hand so that the result can be checked while the test is still running.
    app->shutdown();
    EXPECT_FALSE(audio.isOpen()) << "nothing may play on while the console waits for a key";
    // TearDown shuts the application down once more, so a working one is put in place. The new
    // object is constructed first, then the old one is destroyed, and only then does init run.
    app = std::make_unique<Application>("no/such/settings.ini");
    app->init();
}

TEST_F(ApplicationTest, F1AndF2ToggleAndNeverReachScripts) {
    app->sceneManager->loadScene("test/app_scene.xml");
    KeyPressedEvent f1(GLFW_KEY_F1, 0);
    app->onEvent(f1);
    EXPECT_TRUE(f1.handled);
    EXPECT_TRUE(app->debugShowPhysicsColliders);
    KeyPressedEvent f2(GLFW_KEY_F2, 0);
    app->onEvent(f2);
    EXPECT_TRUE(app->debugShowNormals);
    // The same event object is sent again with handled already true; the key must toggle
    // regardless.
    app->onEvent(f1);
    EXPECT_FALSE(app->debugShowPhysicsColliders);
    EXPECT_TRUE(keysSeen.empty());

    // Any other key applies the pending scene first and then reaches its scripts.
    KeyPressedEvent w(GLFW_KEY_W, 0);
    app->onEvent(w);
    EXPECT_EQ(app->sceneManager->pendingScene, nullptr);
    EXPECT_EQ(keysSeen, std::vector<std::string>{"87"});
}

// The close request is made after the third frame is rendered and seen by the fourth frame's poll.
// That frame still updates and renders, which gives 4 for both counts.
TEST_F(ApplicationTest, CloseStopsTheLoopAfterTheFrame) {
    app->fixedFrameTime = 0.05f;
    app->sceneManager->loadScene("test/app_scene.xml");
    int rendered = 0;
    app->onFrameRendered = [&] {
        ++rendered;
        if (rendered == 3)
            OrbTest::askToCloseLikeAWindowManager(app->window->handle); // seen by the next poll
        if (rendered > 50)
            app->running = false; // the request never arrived; the checks below fail
    };
    app->run();
    EXPECT_FALSE(app->running);
    EXPECT_EQ(rendered, 4) << "the frame whose event poll brought the close still renders";
    EXPECT_EQ(updates.size(), 4u) << "and updates";
}

TEST_F(ApplicationTest, FrameTimeKeepsItsPrecisionAfterHoursOfRunning) {
    app->sceneManager->loadScene("test/app_scene.xml");
    app->clock = fakeClock;
    fakeNow = 100000.0; // nearly 28 hours: a float time stamp has steps of 7.8 ms here
    app->runFrame();    // the switch frame; the next frame time is forced to 0
    // Float time stamps would see two steps of 7.8 ms here, 0.0156 s instead of 0.0167, and would
    // lose the 1 ms frame below entirely. The tolerance of one microsecond catches both.
    fakeNow += 1.0 / 60.0;
    app->runFrame();
    EXPECT_NEAR(app->frameTime, 1.0f / 60.0f, 1e-6f);
    fakeNow += 0.001;
    app->runFrame();
    EXPECT_NEAR(app->frameTime, 0.001f, 1e-6f);
}

// With the automatic render scale, frames slower than the target lower the renderer's scale and
// fast ones raise it again; a fixed scale set afterwards ends it.
TEST_F(ApplicationTest, TheAutomaticRenderScaleFollowsHowLongFramesReallyTake) {
    app->sceneManager->loadScene("test/app_scene.xml");
    app->clock = fakeClock;
    app->fixedFrameTime = 1.0f / 60.0f; // the scripts' time; the scale goes by the clock's
    app->loadedSettings.targetFrameMilliseconds = 50.0f;
    app->setAutomaticRenderScale(true);
    EXPECT_TRUE(app->automaticRenderScale());
    // Plays frames until the given span of clock time has passed. The clock moves before each
    // frame, so every frame appears to have taken frameSeconds.
    auto play = [&](double seconds, double frameSeconds) {
        for (const double end = fakeNow + seconds; fakeNow < end;) {
            fakeNow += frameSeconds;
            app->runFrame();
        }
    };
    // About 30 frames at twice the 50 ms target must lower the scale, but not below 0.5.
    play(3.0, 0.1); // 100 ms frames
    const float lowered = app->renderer->renderScale;
    EXPECT_LT(lowered, 1.0f);
    EXPECT_GE(lowered, 0.5f);
    // Frames of 10 ms are well under the target, so over 6 s the scale has to rise again.
    play(6.0, 0.01); // 10 ms frames
    EXPECT_GT(app->renderer->renderScale, lowered);
    app->setRenderScale(0.6f);
    EXPECT_FALSE(app->automaticRenderScale());
    // The same slow frames that lowered the scale at the start must now leave it alone.
    play(3.0, 0.1);
    EXPECT_FLOAT_EQ(app->renderer->renderScale, 0.6f) << "a fixed scale stays";
}

TEST_F(ApplicationTest, SecondLoadReplacesThePendingSceneWhichIsNeverActivated) {
    app->fixedFrameTime = 0.05f;
    app->sceneManager->loadScene("test/switch_a.xml");
    app->runFrame();
    // Drops the entries from scene a's start, so the expected list begins with the two loads.
    switchLog.clear();
    app->sceneManager->loadScene("test/switch_b.xml");
    // Scene c is built before it takes over the pending slot, so "create c" comes before "gone b"
    // in the log.
    app->sceneManager->loadScene("test/switch_c.xml");
    app->runFrame();
    EXPECT_EQ(switchLog, (std::vector<std::string>{"create switch_b.xml while switch_a.xml is active",
                                                   "create switch_c.xml while switch_a.xml is active",
                                                   "gone switch_b.xml", "gone switch_a.xml",
                                                   "update switch_c.xml 0.000000"}))
        << "b is built and dropped without an update; a goes only once c has been built";
}

TEST_F(ApplicationTest, SwitchRequestedFromAnUpdateGivesTheNewSceneAZeroFirstFrame) {
    app->fixedFrameTime = 0.05f;
    app->sceneManager->loadScene("test/switch_a.xml");
    app->runFrame();
    app->runFrame();
    // The first two updates run with 0, so the request is set after them and the third frame, with
    // 0.05, is the one that acts on it.
    switchFromUpdate = "test/switch_b.xml";
    // Scene b is built inside a's own update. Scene a must outlive that call, since its script is
    // still running, and so "gone a" appears in the next frame.
    app->runFrame();
    app->runFrame();
    app->runFrame();
    EXPECT_EQ(switchLog,
              (std::vector<std::string>{
                  "create switch_a.xml", "update switch_a.xml 0.000000", "update switch_a.xml 0.000000",
                  "update switch_a.xml 0.050000", "create switch_b.xml while switch_a.xml is active",
                  "gone switch_a.xml", "update switch_b.xml 0.000000", "update switch_b.xml 0.050000"}));
}

TEST_F(ApplicationTest, EventDuringAPendingSwitchReachesTheNewScene) {
    app->sceneManager->loadScene("test/switch_a.xml");
    app->runFrame();
    app->sceneManager->loadScene("test/switch_b.xml");
    // Scene b has already been built at this point; clearing now leaves just what the event itself
    // causes.
    switchLog.clear();
    KeyPressedEvent w(GLFW_KEY_W, 0);
    // No frame runs in between: the event alone applies the switch, which destroys a, and is then
    // delivered to b.
    app->onEvent(w);
    EXPECT_EQ(switchLog, (std::vector<std::string>{"gone switch_a.xml", "key 87 switch_b.xml"}));
    EXPECT_EQ(app->sceneManager->pendingScene, nullptr);
}

TEST_F(ApplicationTest, ResizeToCurrentSizeLeavesRendererAlone) {
    // Cleared by hand, so that a set flag afterwards can only come from the events sent here.
    app->renderer->resizePending = false;
    WindowResizeEvent same(1280, 720);
    app->onEvent(same);
    EXPECT_FALSE(app->renderer->resizePending);
    EXPECT_FALSE(same.handled);
    // A real change must reach both the renderer and the scene manager's viewport.
    WindowResizeEvent other(640, 480);
    app->onEvent(other);
    EXPECT_TRUE(app->renderer->resizePending);
    EXPECT_EQ(app->renderer->width, 640u);
    EXPECT_EQ(app->sceneManager->viewportHeight, 480);
}

TEST_F(ApplicationTest, FirstUpdateAfterSceneSwitchGetsZeroFrameTime) {
    app->fixedFrameTime = 0.05f;
    app->sceneManager->loadScene("test/app_scene.xml");
    for (int i = 0; i < 3; ++i)
        app->runFrame();
    // At start-up the first two updates get 0: the first frame's own time is 0, and the scene
    // request forces the following one to 0 as well.
    ASSERT_EQ(updates.size(), 3u);
    EXPECT_EQ(updates[0], 0.0f);
    EXPECT_EQ(updates[1], 0.0f);
    EXPECT_FLOAT_EQ(updates[2], 0.05f);
}

// --- F4, F5, F6: the engine user's keys ---------------------------------------------------------

TEST_F(ApplicationTest, F4ShowsTheProfilerAndOnlyThenAreTimerQueriesIssued) {
    // Checks that profiling costs nothing until asked for: no timer queries and no profiler object
    // before F4, queries while it is visible, and none again once it is hidden.
    app->fixedFrameTime = 0.05f;
    app->sceneManager->loadScene("test/app_scene.xml");
    OrbTest::TimerQueryCounter queries;
    for (int i = 0; i < 3; ++i)
        app->runFrame();
    EXPECT_EQ(queries.calls(), 0);
    EXPECT_EQ(app->profiler, nullptr) << "nothing exists before the first F4";

    KeyPressedEvent f4(GLFW_KEY_F4, 0);
    app->onEvent(f4);
    EXPECT_TRUE(f4.handled);
    ASSERT_NE(app->profiler, nullptr);
    EXPECT_TRUE(app->profiler->visible());
    for (int i = 0; i < 3; ++i)
        app->runFrame();
    EXPECT_GT(queries.calls(), 0);
    // A camera alone: the passes that run for any scene are listed.
    const std::vector<std::string> shown = app->profiler->lines();
    for (const char* pass : {"lighting ", "sky ", "screen "})
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string& line) {
            // The trailing space in the pass name makes the whole first word match, not just the
            // beginning of a longer name.
            return line.starts_with(pass);
        })) << pass;

    KeyPressedEvent again(GLFW_KEY_F4, 0);
    app->onEvent(again);
    EXPECT_FALSE(app->profiler->visible());
    // Starts the count afresh, since the frames with the profiler visible have already issued
    // queries.
    queries.reset();
    for (int i = 0; i < 3; ++i)
        app->runFrame();
    EXPECT_EQ(queries.calls(), 0);
    EXPECT_EQ(app->profiler->lines(), shown) << "hidden, nothing is composed";
    EXPECT_TRUE(keysSeen.empty()) << "F4 never reaches scripts";
}

// The window's centre pixel of every frame, read before the buffers are swapped.
struct CentrePixel {
    // Installs itself as the frame callback and keeps a pointer to this object there, so the
    // object must stay in place for as long as frames run.
    explicit CentrePixel(Application& app) {
        app.onFrameRendered = [this, &app] {
            // Selects the window's back buffer explicitly, because a pass may have left another
            // framebuffer bound. After the swap its contents would be undefined.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadBuffer(GL_BACK);
            glReadPixels(app.window->width / 2, app.window->height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                         rgba);
        };
    }
    // Alpha is left out. Ints compare directly with the expected lists and print as numbers when a
    // check fails.
    std::vector<int> rgb() const { return {rgba[0], rgba[1], rgba[2]}; }
    unsigned char rgba[4] = {};
};

// Binary mode keeps line endings as they are in the file. A file that cannot be opened gives an
// empty string.
std::string readText(const std::filesystem::path& path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// F5 with the engine's shaders in a temporary asset folder: an edited screen program changes the
// picture; a broken one logs one error line naming its file and line and the picture stays.
TEST_F(ApplicationTest, F5ReloadsShadersAndABrokenOneKeepsThePicture) {
    // An absolute path, taken before the temporary asset folder is set up, so it keeps pointing at
    // the shipped shaders.
    const std::filesystem::path shaders = std::filesystem::current_path() / "assets/engine/shaders";
    app->fixedFrameTime = 0.05f;
    app->sceneManager->loadScene("test/app_scene.xml"); // a camera alone: black after the screen pass
    CentrePixel centre(*app);
    {
        OrbTest::TempAssetDir dir;
        // Every shader is copied, so the reload finds the complete set and the edited file is the
        // one difference; the log must then report exactly one rebuilt program.
        for (const auto& entry : std::filesystem::directory_iterator(shaders))
            dir.write("assets/engine/shaders/" + entry.path().filename().string(), readText(entry.path()));
        app->runFrame();
        EXPECT_EQ(centre.rgb(), (std::vector<int>{0, 0, 0}));

        const std::string screen = readText(shaders / "screen_fragment.glsl");
        // Must match the shader's line exactly, indentation included. If that line is changed, the
        // assertion below stops the test before any replacement.
        const std::string last = "    o_Color = vec4(pow(mapped, vec3(1.0 / 2.2)), 1.0);\n";
        ASSERT_NE(screen.find(last), std::string::npos);
        // Counts the line breaks before the text and adds 1, so text on the first line gives 1.
        // The text must occur in the shader.
        const auto lineOf = [&](const std::string& text) {
            return std::count(screen.begin(), screen.begin() + static_cast<std::ptrdiff_t>(screen.find(text)),
                              '\n') +
                   1;
        };
        std::string magenta = screen;
        // Still reading every input (a build that drops a uniform is refused): the scene is black.
        magenta.replace(
            screen.find(last), last.size(),
            "    o_Color = max(vec4(1.0, 0.0, 1.0, 1.0), vec4(pow(mapped, vec3(1.0 / 2.2)), 1.0));\n");
        // With a black scene the second operand is (0, 0, 0, 1), so the maximum is (1, 0, 1, 1),
        // read back as 255, 0, 255.
        dir.write("assets/engine/shaders/screen_fragment.glsl", magenta);
        OrbTest::LogCapture log;
        KeyPressedEvent f5(GLFW_KEY_F5, 0);
        app->onEvent(f5);
        EXPECT_TRUE(f5.handled);
        EXPECT_TRUE(log.contains("[info]: Shaders reloaded: 1 rebuilt")) << log.lines().back();
        app->runFrame();
        EXPECT_EQ(centre.rgb(), (std::vector<int>{255, 0, 255}));

        std::string broken = screen;
        // The missing comma between the last two numbers is a syntax error. The edit starts from
        // the shipped text and replaces one line with one line, so the reported line number is
        // that of the original line.
        broken.replace(screen.find(last), last.size(), "    o_Color = vec4(0.0, 1.0, 0.0 1.0);\n");
        dir.write("assets/engine/shaders/screen_fragment.glsl", broken);
        log.clear();
        app->onEvent(f5);
        ASSERT_EQ(log.count("[error]"), 1) << log.lines().front();
        EXPECT_TRUE(log.contains("shaders/screen_fragment.glsl:" + std::to_string(lineOf(last))))
            << log.lines().front();
        app->runFrame();
        EXPECT_EQ(centre.rgb(), (std::vector<int>{255, 0, 255})) << "the previous build still draws";
        EXPECT_TRUE(app->running);
    }
    // Back in the repository, F5 restores the shipped program for the tests that follow.
    KeyPressedEvent f5(GLFW_KEY_F5, 0);
    // The temporary folder is gone once the block ends, so this reload reads the shipped files
    // again and the centre pixel returns to black.
    app->onEvent(f5);
    app->runFrame();
    EXPECT_EQ(centre.rgb(), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(keysSeen.empty()) << "F5 never reaches scripts";
}

// F6 with the scene's file in a temporary asset folder: an edited file comes back as a fresh scene;
// a broken one logs one error line naming the file and the running scene goes on.
TEST_F(ApplicationTest, F6ReloadsTheSceneAndABrokenFileKeepsItRunning) {
    // Builds the same scene each time with the box's position spliced in, so the position tells
    // which version of the file is running.
    const auto sceneText = [](const char* position) {
        return std::string(R"(<Scene>
          <Entity id="camera"><Components>
            <TransformComponent position="0 0 0" rotation="0 0 0" scale="1 1 1"/>
            <CameraComponent primary="true"/>
            <ScriptComponent script-name="recorder"/>
          </Components></Entity>
          <Entity id="box"><Components>
            <TransformComponent position=")") +
               position + R"(" rotation="0 0 0" scale="1 1 1"/>
          </Components></Entity>
        </Scene>)";
    };
    // Looks up the active scene on each call, so it follows a reload and does not hold on to a
    // scene that has been replaced.
    const auto boxPosition = [this] {
        Scene& scene = *app->sceneManager->activeScene;
        return scene.get<TransformComponent>(scene.findEntity("box")).position;
    };
    OrbTest::TempAssetDir dir;
    dir.write("assets/game/test/f6_scene.xml", sceneText("1 2 3"));
    app->fixedFrameTime = 0.05f;
    app->sceneManager->loadScene("test/f6_scene.xml");
    app->runFrame();
    ASSERT_EQ(boxPosition(), glm::vec3(1, 2, 3));

    dir.write("assets/game/test/f6_scene.xml", sceneText("4 5 6"));
    // Kept for comparison only. The old scene still exists while the new one is built, so the two
    // cannot share an address.
    const Scene* first = app->sceneManager->activeScene.get();
    KeyPressedEvent f6(GLFW_KEY_F6, 0);
    app->onEvent(f6);
    EXPECT_TRUE(f6.handled);
    app->runFrame();
    EXPECT_NE(app->sceneManager->activeScene.get(), first) << "a fresh scene";
    EXPECT_EQ(boxPosition(), glm::vec3(4, 5, 6));
    app->runFrame(); // the frame time after a switch is 0; from here on it is 0.05 again

    // The middle value is not a number, so the scene cannot be read, and the log has to name the
    // file, the component and the offending text.
    dir.write("assets/game/test/f6_scene.xml", sceneText("7 x 9"));
    const Scene* running = app->sceneManager->activeScene.get();
    OrbTest::LogCapture log;
    app->onEvent(f6);
    ASSERT_EQ(log.count("[error]"), 1);
    EXPECT_TRUE(log.contains("assets/game/test/f6_scene.xml: <TransformComponent> position \"7 x 9\""))
        << log.lines().front();
    // Leaves just the next frame's entry. A value of 0 there would mean that the failed reload had
    // been treated as a scene switch.
    updates.clear();
    app->runFrame();
    EXPECT_EQ(app->sceneManager->activeScene.get(), running);
    EXPECT_EQ(boxPosition(), glm::vec3(4, 5, 6));
    EXPECT_EQ(updates, std::vector<float>{0.05f}) << "the running scene goes on";
    EXPECT_TRUE(app->running);
    EXPECT_TRUE(keysSeen.empty()) << "F6 never reaches scripts";
}

} // namespace
