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

using namespace OrbEngine;

namespace {

std::vector<std::string> keysSeen;
std::vector<float> updates;

class RecorderScript : public NativeScript {
public:
    void onKeyPressed(KeyPressedEvent& e) override { keysSeen.push_back(std::to_string(e.key)); }
    void onUpdate(Timestep ts) override { updates.push_back(ts); }
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        keysSeen.clear();
        updates.clear();
        EngineContext::get().scriptRegistry->registerScript<RecorderScript>("recorder");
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
    EXPECT_EQ(app->renderer->width, 1280u);
    EXPECT_EQ(app->sceneManager->viewportWidth, 1280);
    ASSERT_NE(app->sceneManager->pendingScene, nullptr)
        << "default_scene.xml is loaded into the pending slot";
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
    app->window->onClose();
    EXPECT_FALSE(app->running);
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
