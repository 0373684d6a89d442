// The single application: settings, window, renderer and the frame loop. Exactly one exists;
// Application::get() returns it from the end of its constructor on. It owns the window, the
// renderer and the settings reader; the scene manager belongs to the EngineContext.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Settings.h"
#include "engine/core/Timestep.h"

class INIReader;

namespace OrbEngine {

class DynamicResolution;
class Event;
class ProfilerOverlay;
class Renderer;
class SceneManager;
class Window;

class Application {
public:
    // Loads the settings file, with the player's saved options over it when `userSettingsPath` is
    // given (loadSettingsFile); a missing file is logged and every value takes its default.
    explicit Application(const std::string& settingsPath, const std::string& userSettingsPath = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application; null before its constructor has finished and after its destructor.
    static Application* get();

    // Reads the settings, creates the window, loads the start scene into the pending slot and
    // creates the renderer.
    void init();
    // The same with settings that did not come from the file (tools, tests).
    void init(const EngineSettings& values);
    // The frame loop; returns when `running` becomes false.
    void run();
    // One iteration of the frame loop with the given frame time instead of the measured one
    // (headless capture and tests).
    void runFrame();
    // Closes the audio device; releases the shared GPU objects and the renderer, the settings
    // reader and the window.
    void shutdown();

    // The window's events: close, resize and the engine's keys (F1, F2, F4 to F6) are handled here; every
    // other event goes to the active scene's scripts.
    void onEvent(Event& event);

    // F4: shows or hides the frame profiler overlay. Shown, the passes are timed with GPU timer
    // queries and the statistics start again every frame; hidden, neither happens.
    void toggleProfiler();
    // F5: rebuilds every shader program whose files changed; a failing one keeps its previous build.
    void reloadShaders();
    // F6: reloads the active scene from its file; a file that would not load keeps the scene running.
    void reloadScene();

    // Settings read in init(), in file order.
    std::unique_ptr<INIReader> settings;
    bool debugShowPhysicsColliders = false;
    bool debugShowNormals = false;
    bool debugRenderLines = false;
    float anisotropicFiltering = 1.0f;
    int32_t shadowMapResolution = 2048;
    bool enableBloom = true;
    float renderScale = 1.0f; // the 3D passes' share of the window's width and height, as asked for

    // Draws the 3D passes at `scale` of the window's width and height (0.25 to 1) from the next
    // frame on, and ends an automatic scale.
    void setRenderScale(float scale);
    // On, the render scale moves between 0.5 and 1 from the next frame on to hold the settings'
    // target_frame_ms (what render_scale = auto asks for), starting from the scale in use; off
    // keeps the scale it reached.
    void setAutomaticRenderScale(bool on);
    // Whether the render scale is the automatic one.
    bool automaticRenderScale() const { return automaticScale != nullptr; }

    SceneManager* sceneManager = nullptr;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Window> window;
    bool running = true;
    // Seconds, taken after the previous swap. Kept in double: after hours of running, a float
    // time stamp has steps of several milliseconds, and so would every frame time taken from it.
    double lastFrameTime = 0.0;
    float frameTime = 0.0f; // seconds, duration of the previous frame (narrowed after subtracting)
    // The clock frame times are measured with, in seconds: the windowing library's timer unless
    // a test puts its own in.
    double (*clock)() = nullptr;

    // When set, every frame reports this duration instead of the measured one (deterministic
    // runs without a person: the capture tool and tests).
    float fixedFrameTime = -1.0f;
    // False skips drawing and the buffer swap: the frame only updates (long simulated runs).
    bool drawFrames = true;
    // Set before init(): the window takes its input only from Window's on* calls (tools, tests),
    // from before the start scene is built, so no script ever sees the display's own pointer.
    bool scriptedInput = false;
    // Called after a frame is rendered, before the buffers are swapped (captures, measurements).
    std::function<void()> onFrameRendered;

    EngineSettings loadedSettings;

    // Created at the first F4; null until then.
    std::unique_ptr<ProfilerOverlay> profiler;

    // CPU time of the last frame's scene update and scene render (submission and GL calls).
    struct FrameTimings {
        double updateMilliseconds = 0.0;
        double renderMilliseconds = 0.0;
    } lastFrameTimings;

private:
    void applyPendingScene();
    double now() const;

    std::unique_ptr<DynamicResolution> automaticScale; // while the scale is automatic

    inline static Application* instance = nullptr;
};

} // namespace OrbEngine
