/*
 * Runs the real application inside a test: it starts on a tiny scene, fills the resource cache,
 * and only then loads the scene asked for. After that, tests send input through the window's event
 * handlers and step the game with frames(), so that an update sees the input. The sound callback
 * and the scenes sit in the engine's shared context, which is why the destructor has to clear them
 * there.
 */
#include "tests/game/GameFixture.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "engine/app/EngineContext.h"
#include "engine/core/XMLFile.h"
#include "engine/platform/Window.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/SceneManager.h"
#include "game/BestResults.h"
#include "game/GameScripts.h"

namespace OrbTest {

GameFixture::GameFixture(const std::string& startScene, int width, int height,
                         const std::string& settingsFile) {
    app = std::make_unique<OrbEngine::Application>(settingsFile);
    Game::registerGameScripts();
    // The settings come from the file the application was given; only the start scene, window size
    // and fullscreen flag are replaced, so other values from the file stay in force.
    OrbEngine::EngineSettings values = OrbEngine::readSettings(app->settings.get());
    values.startScene = startScene;
    values.window.width = width;
    values.window.height = height;
    values.window.fullscreen = false;
    // The window (and its context) comes first, with a scene of just a camera; then the sky
    // stand-ins; then the real scene.
    app->fixedFrameTime = 1.0f / 60.0f;
    // Set before init so that requests from the first scene on are recorded. The callback holds
    // this fixture's address, so it must not outlive it.
    OrbEngine::EngineContext::get().audio->onSoundRequested = [this](const std::string& name,
                                                                     const OrbEngine::SoundDesc& desc) {
        sounds.push_back({name, desc});
    };
    const std::string sky = "skies/maze_sky.hdr";
    auto& resources = *OrbEngine::EngineContext::get().resourceManager;
    // The cached name is the start scene set below with assets/game/ in front; the two have to
    // agree, as the scene exists only in the cache.
    resources.add<OrbEngine::XMLFile>("assets/game/test/camera_only.xml", OrbEngine::XMLFile::fromString(R"(
        <Scene><Entity><Components><TransformComponent position="0 0 0" rotation="0 0 0" scale="1 1 1"/>
            <CameraComponent primary="true"/></Components></Entity></Scene>)"));
    values.startScene = "test/camera_only.xml";
    app->init(values);
    for (const char* suffix : {"-irradiance", "-prefilter"})
        if (!resources.has<OrbEngine::TextureCube>(sky + suffix))
            resources.add<OrbEngine::TextureCube>(
                sky + suffix, std::make_unique<OrbEngine::TextureCube>(OrbEngine::TextureFormat::RGBA8, 1, 1,
                                                                       OrbEngine::TextureFilter::Linear));
    app->window->useScriptedInput();
    // The behaviour under test needs no pictures; drawing the maze costs a lot on a software
    // rasteriser.
    app->drawFrames = false;
    app->sceneManager->loadScene(startScene);
    // Callers use scene() right after construction, so one frame is run first.
    frames(1);
}

// The callback goes first because it points to this object, and the scenes are released while the
// application is still up, before shutdown.
GameFixture::~GameFixture() {
    OrbEngine::EngineContext::get().audio->onSoundRequested = nullptr;
    OrbEngine::EngineContext::get().sceneManager->pendingScene.reset();
    OrbEngine::EngineContext::get().sceneManager->activeScene.reset();
    app->shutdown();
    Game::takeLastRound(); // a round this game ended is not shown by the next test's end screen
}

void GameFixture::frames(int count, float dt) {
    // The next update gets dt too (not the time measured for the frame before).
    app->fixedFrameTime = dt;
    // After a scene switch the frame time is left as the application set it, so the new scene's
    // first update does not get dt from here.
    if (!app->sceneManager->sceneSwitched)
        app->frameTime = dt;
    for (int i = 0; i < count; ++i)
        app->runFrame();
}

int GameFixture::soundCount(const std::string& name) const {
    int count = 0;
    for (const SoundRequest& request : sounds)
        count += request.name == name ? 1 : 0;
    return count;
}

// The reference is good only while this scene stays active; fetch it again after frames that may
// switch scenes.
OrbEngine::Scene& GameFixture::scene() {
    return *app->sceneManager->activeScene;
}

void GameFixture::keyDown(int key) {
    app->window->onKey(key, GLFW_PRESS, 0);
}
void GameFixture::keyUp(int key) {
    app->window->onKey(key, GLFW_RELEASE, 0);
}

// The position is sent first because the button events carry none. Press and release both arrive
// before the next frame.
void GameFixture::click(float x, float y, int button) {
    app->window->onCursorPos(x, y);
    app->window->onMouseButton(button, GLFW_PRESS);
    app->window->onMouseButton(button, GLFW_RELEASE);
}

void GameFixture::moveMouse(float x, float y) {
    app->window->onCursorPos(x, y);
}

// The bounds hold two opposite corners, not a corner and a size: (10, 20, 50, 40) has its centre
// at (30, 30).
glm::vec2 centreOf(const OrbEngine::UiRect& rect) {
    return {(rect.bounds.x + rect.bounds.z) / 2, (rect.bounds.y + rect.bounds.w) / 2};
}

void GameFixture::pad(const OrbEngine::GamepadState& state) {
    app->window->setGamepad(state);
}

void GameFixture::scroll(float dy) {
    app->window->onScroll(0.0, dy);
}

} // namespace OrbTest
