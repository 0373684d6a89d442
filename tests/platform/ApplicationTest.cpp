#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Application.h"
#include "engine/core/EngineContext.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/XMLFile.h"
#include "engine/platform/Window.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/NativeScript.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/ScriptRegistry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/X11Util.h"

using namespace OrbEngine;

namespace {

std::vector<std::string> keysSeen;
std::vector<float> updates;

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

class SwitchProbe : public NativeScript {
public:
    ~SwitchProbe() override { switchLog.push_back("gone " + label); }
    void onCreate() override {
        label = scene->name.substr(scene->name.rfind('/') + 1);
        const SceneManager& manager = *EngineContext::get().sceneManager;
        switchLog.push_back(
            "create " + label +
            (manager.activeScene
                 ? " while " + manager.activeScene->name.substr(manager.activeScene->name.rfind('/') + 1) +
                       " is active"
                 : ""));
    }
    void onUpdate(Timestep ts) override {
        switchLog.push_back("update " + label + " " + std::to_string(ts.seconds));
        if (!switchFromUpdate.empty() && ts.seconds > 0.0f) {
            const std::string next = switchFromUpdate;
            switchFromUpdate.clear();
            EngineContext::get().sceneManager->loadScene(next);
        }
    }
    void onKeyPressed(KeyPressedEvent& e) override {
        switchLog.push_back("key " + std::to_string(e.key) + " " + label);
    }
    std::string label;
};

double fakeNow = 0.0;
double fakeClock() {
    return fakeNow;
}

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        keysSeen.clear();
        updates.clear();
        switchLog.clear();
        switchFromUpdate.clear();
        EngineContext::get().scriptRegistry->registerScript<RecorderScript>("recorder");
        EngineContext::get().scriptRegistry->registerScript<SwitchProbe>("switchProbe");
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
        app = std::make_unique<Application>("no/such/settings.ini");
        app->init();
    }
    void TearDown() override {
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
    EXPECT_EQ(OrbTest::x11WindowName(app->window->handle), "ORB Engine");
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
    app->shutdown();
    EXPECT_FALSE(audio.isOpen()) << "nothing may play on while the console waits for a key";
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
    app->onEvent(f1);
    EXPECT_FALSE(app->debugShowPhysicsColliders);
    EXPECT_TRUE(keysSeen.empty());

    // Any other key applies the pending scene first and then reaches its scripts.
    KeyPressedEvent w(GLFW_KEY_W, 0);
    app->onEvent(w);
    EXPECT_EQ(app->sceneManager->pendingScene, nullptr);
    EXPECT_EQ(keysSeen, std::vector<std::string>{"87"});
}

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
    fakeNow += 1.0 / 60.0;
    app->runFrame();
    EXPECT_NEAR(app->frameTime, 1.0f / 60.0f, 1e-6f);
    fakeNow += 0.001;
    app->runFrame();
    EXPECT_NEAR(app->frameTime, 0.001f, 1e-6f);
}

TEST_F(ApplicationTest, SecondLoadReplacesThePendingSceneWhichIsNeverActivated) {
    app->fixedFrameTime = 0.05f;
    app->sceneManager->loadScene("test/switch_a.xml");
    app->runFrame();
    switchLog.clear();
    app->sceneManager->loadScene("test/switch_b.xml");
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
    switchFromUpdate = "test/switch_b.xml";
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
    switchLog.clear();
    KeyPressedEvent w(GLFW_KEY_W, 0);
    app->onEvent(w);
    EXPECT_EQ(switchLog, (std::vector<std::string>{"gone switch_a.xml", "key 87 switch_b.xml"}));
    EXPECT_EQ(app->sceneManager->pendingScene, nullptr);
}

TEST_F(ApplicationTest, ResizeToCurrentSizeLeavesRendererAlone) {
    app->renderer->resizePending = false;
    WindowResizeEvent same(1280, 720);
    app->onEvent(same);
    EXPECT_FALSE(app->renderer->resizePending);
    EXPECT_FALSE(same.handled);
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

} // namespace
