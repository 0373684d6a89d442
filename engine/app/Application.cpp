/*
 * Takes the engine from settings to shutdown: init() builds the window, the start scene and the
 * renderer, run() repeats runFrame(), and shutdown() releases them. A frame polls events, swaps in
 * a waiting scene, updates, draws, swaps buffers and then measures the time that the next update
 * receives. Window events enter through onEvent(), which takes the engine's keys and hands
 * unhandled events to the active scene. A requested scene waits in the scene manager until
 * applyPendingScene(), called by both paths. init() has to run before the first frame, because it
 * sets the scene manager and window that a frame dereferences.
 */
#include "engine/app/Application.h"

#include <chrono>

#include <INIReader.h>

#include "engine/audio/AudioDevice.h"
#include "engine/app/EngineContext.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/Console.h"
#include "engine/platform/Event.h"
#include "engine/platform/GLContext.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/Memory.h"
#include "engine/platform/Window.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/DynamicResolution.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/ProfilerOverlay.h"

namespace OrbEngine {

Application::Application(const std::string& settingsPath, const std::string& userSettingsPath) {
    setFatalErrorPause(Console::pause);
    // Has to be set before the now() call below, which calls through this pointer.
    clock = Window::clockSeconds;
    running = true;
    frameTime = 0.0f;
    lastFrameTime = now();
    settings = loadSettingsFile(settingsPath, userSettingsPath);
    instance = this;
}

Application::~Application() {
    // An application that is not the registered one leaves the pointer and the shared anisotropy
    // alone.
    if (instance == this) {
        instance = nullptr;
        setMaterialAnisotropy(1.0f);
    }
}

Application* Application::get() {
    return instance;
}

double Application::now() const {
    return clock();
}

void Application::init() {
    init(readSettings(settings.get()));
}

void Application::init(const EngineSettings& values) {
    // Without its shaders the engine cannot draw a frame: say where it looked, once, up front.
    if (const std::string problem = engineAssetsProblem(); !problem.empty())
        FatalError(problem);
    // The fields below are working copies: the debug keys and setters change them, while
    // loadedSettings keeps the values init() was given.
    loadedSettings = values;
    debugShowPhysicsColliders = loadedSettings.debugShowPhysicsColliders;
    debugShowNormals = loadedSettings.debugShowNormals;
    debugRenderLines = loadedSettings.debugRenderLines;
    anisotropicFiltering = loadedSettings.anisotropicFiltering;
    shadowMapResolution = loadedSettings.shadowMapResolution;
    enableBloom = loadedSettings.enableBloom;
    renderScale = loadedSettings.renderScale;
    setMaterialAnisotropy(anisotropicFiltering);

    Memory::reuseLargeBlocks();
    window = std::make_unique<Window>(loadedSettings.window, [this](Event& event) { onEvent(event); });
    if (scriptedInput)
        window->useScriptedInput();

    // The scene manager outlives the window, so scenes may already sit in either slot; they are
    // told the real window size here.
    sceneManager = EngineContext::get().sceneManager.get();
    sceneManager->viewportWidth = window->width;
    sceneManager->viewportHeight = window->height;
    if (sceneManager->activeScene)
        sceneManager->activeScene->onResize(window->width, window->height);
    if (sceneManager->pendingScene)
        sceneManager->pendingScene->onResize(window->width, window->height);

    EngineContext::get().audio->open(loadedSettings.audio);
    sceneManager->loadScene(loadedSettings.startScene);

    renderer =
        std::make_unique<Renderer>(static_cast<uint32_t>(window->width),
                                   static_cast<uint32_t>(window->height), renderScale, shadowMapResolution);
    // Comes after the renderer exists, so an automatic scale starts from the scale the renderer
    // holds.
    setAutomaticRenderScale(loadedSettings.automaticRenderScale);
}

void Application::setRenderScale(float scale) {
    // Dropping the controller first matters: left in place, it would overwrite the chosen scale at
    // the end of the next frame.
    automaticScale.reset();
    renderScale = scale;
    if (renderer)
        renderer->setRenderScale(scale);
}

void Application::setAutomaticRenderScale(bool on) {
    if (!on) {
        automaticScale.reset();
        return;
    }
    // Switching on twice keeps the running controller and what it has measured so far.
    if (automaticScale)
        return;
    automaticScale = std::make_unique<DynamicResolution>(
        DynamicResolutionSettings{.targetFrameMilliseconds = loadedSettings.targetFrameMilliseconds},
        renderer ? renderer->renderScale : renderScale);
}

void Application::applyPendingScene() {
    if (!sceneManager->pendingScene)
        return;
    // A new scene (also one reloaded from a pause screen) starts with sound running: what the old
    // one paused is stopped, never resumed later into the new scene.
    if (AudioDevice* audio = EngineContext::get().audio.get(); audio && audio->isPaused())
        audio->stopPaused();
    sceneManager->applyPendingScene();
}

void Application::runFrame() {
    if (profiler && profiler->visible())
        RenderCommand::resetPassStats();
    window->pollEvents();
    // A sound device that went away is noticed here, and replaced once one is there again.
    if (AudioDevice* audio = EngineContext::get().audio.get())
        audio->checkConnection();
    // Runs before the update, so a scene requested during one frame's update replaces the old one
    // here at the latest, not in the middle of that update.
    applyPendingScene();
    if (Scene* scene = sceneManager->activeScene.get()) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        // This is the duration of the previous frame; it is 0 on the first frame and on the one
        // after a scene switch.
        scene->update(Timestep(frameTime));
        const auto updated = Clock::now();
        if (drawFrames) {
            // Copied every frame, so a toggled field takes effect at the next draw without further
            // calls.
            renderer->bloomEnabled = enableBloom;
            renderer->debugSwitches = {.colliders = debugShowPhysicsColliders,
                                       .normals = debugShowNormals,
                                       .lines = debugRenderLines};
            scene->render(*renderer, profiler && profiler->visible() ? &profiler->canvas : nullptr);
        }
        const auto rendered = Clock::now();
        lastFrameTimings.updateMilliseconds =
            std::chrono::duration<double, std::milli>(updated - start).count();
        lastFrameTimings.renderMilliseconds =
            std::chrono::duration<double, std::milli>(rendered - updated).count();
    }
    if (drawFrames) {
        // Has to precede the swap, since the back buffer's contents are undefined after it.
        if (onFrameRendered)
            onFrameRendered();
        window->swapBuffers();
    }

    const double current = now();
    // After the swap, as the frame time below: the overlay's frame times are swap to swap.
    if (profiler && profiler->visible()) {
        // The renderer's own value is shown because an automatic scale moves it without touching
        // the renderScale field.
        profiler->renderScale = renderer ? renderer->renderScale : renderScale;
        profiler->automaticScale = automaticRenderScale();
        profiler->record(
            {.update = lastFrameTimings.updateMilliseconds, .render = lastFrameTimings.renderMilliseconds},
            RenderCommand::passStats(), current, static_cast<uint32_t>(window->width),
            static_cast<uint32_t>(window->height));
    }
    const float measured = static_cast<float>(current - lastFrameTime);
    // Any value from 0 up counts as fixed, so 0 freezes scene time; the default of -1 selects the
    // measured time.
    frameTime = fixedFrameTime >= 0.0f ? fixedFrameTime : measured;
    lastFrameTime = current;
    // The automatic scale goes by the time frames really take, also where frame times are fixed.
    if (automaticScale && drawFrames && renderer && !sceneManager->sceneSwitched)
        renderer->setRenderScale(automaticScale->frameEnded(current, measured * 1000.0f));
    // Loading time must not reach the new scene: if a switch made this frame last 0.8 s, the next
    // update still gets 0, even with a fixed frame time. The flag is cleared after the scale check
    // above, which needs it to ignore the same long frame.
    if (sceneManager->sceneSwitched) {
        sceneManager->sceneSwitched = false;
        frameTime = 0.0f;
    }
}

void Application::run() {
    // Restarts the measurement, so time spent in init() is not counted into the first frame.
    lastFrameTime = now();
    while (running)
        runFrame();
}

void Application::shutdown() {
    // Nothing plays on while the console waits for a key; the scenes' sources and the cached
    // buffers are released quietly when the engine context goes.
    EngineContext::get().audio->close();
    // GPU objects go before the window, because deleting them needs its GL context.
    GLContext::releaseSharedObjects();
    renderer.reset();
    settings.reset();
    window.reset();
}

void Application::toggleProfiler() {
    if (!profiler)
        profiler = std::make_unique<ProfilerOverlay>();
    if (profiler->visible()) {
        profiler->hide();
        // Turns off just the timer queries; a timing mode chosen by another tool stays on.
        if (RenderCommand::passTiming() == PassTiming::TimerQueries)
            RenderCommand::setPassTiming(PassTiming::Off);
        return;
    }
    // If the overlay cannot be shown, pass timing and statistics stay as they were.
    if (!profiler->show())
        return;
    // A measurement tool (orb-capture --stats) may already time the passes its own way.
    if (RenderCommand::passTiming() == PassTiming::Off)
        RenderCommand::setPassTiming(PassTiming::TimerQueries);
    RenderCommand::resetPassStats(); // this frame's counts start here
}

void Application::reloadShaders() {
    // The namespace is required: a plain reloadShaders would find this member, which takes no
    // argument.
    OrbEngine::reloadShaders(*EngineContext::get().resourceManager);
}

void Application::reloadScene() {
    sceneManager->reloadActiveScene();
}

void Application::onEvent(Event& event) {
    dispatchEvent<WindowCloseEvent>(event, [this](WindowCloseEvent& e) {
        running = false;
        e.handled = true;
    });
    // Leaves the event unhandled, so the active scene receives it as well as the onResize call.
    dispatchEvent<WindowResizeEvent>(event, [this](WindowResizeEvent& e) {
        sceneManager->viewportWidth = e.width;
        sceneManager->viewportHeight = e.height;
        if (sceneManager->activeScene)
            sceneManager->activeScene->onResize(e.width, e.height);
        if (sceneManager->pendingScene)
            sceneManager->pendingScene->onResize(e.width, e.height);
        // A repeated size is ignored: 1280x720 reported twice sets resizePending once. Before the
        // renderer exists there is nothing to mark, and init() creates it with the window's size.
        if (renderer && (renderer->width != static_cast<uint32_t>(e.width) ||
                         renderer->height != static_cast<uint32_t>(e.height))) {
            renderer->width = static_cast<uint32_t>(e.width);
            renderer->height = static_cast<uint32_t>(e.height);
            renderer->resizePending = true;
        }
    });
    dispatchEvent<KeyPressedEvent>(event, [this](KeyPressedEvent& e) {
        if (e.key == Key::F1) {
            debugShowPhysicsColliders = !debugShowPhysicsColliders;
            e.handled = true;
        } else if (e.key == Key::F2) {
            debugShowNormals = !debugShowNormals;
            e.handled = true;
        } else if (e.key == Key::F4) {
            toggleProfiler();
            e.handled = true;
        } else if (e.key == Key::F5) {
            reloadShaders();
            e.handled = true;
        } else if (e.key == Key::F6) {
            reloadScene();
            e.handled = true;
        }
    });
    if (event.handled)
        return;
    // Swapping first sends the event to the new scene instead of the one about to be replaced.
    applyPendingScene();
    if (Scene* scene = sceneManager->activeScene.get())
        scene->onEvent(event);
}

} // namespace OrbEngine
