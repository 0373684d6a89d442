// The game as the player sees it, in-process: the real application, window and scene files,
// with a fixed frame time and scripted input. The sky's cube maps are put in the cache first
// (tiny stand-ins), so loading a scene does not spend seconds deriving them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/app/Application.h"
#include "engine/platform/Gamepad.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiRect.h"

namespace OrbTest {

// The centre of a UI rectangle as laid out at its canvas's last update, in window pixels.
glm::vec2 centreOf(const OrbEngine::UiRect& rect);

class GameFixture {
public:
    // `settingsFile` is read as the game reads assets/settings.ini (the window size is the fixture's).
    explicit GameFixture(const std::string& startScene, int width = 320, int height = 180,
                         const std::string& settingsFile = "assets/settings.ini");
    ~GameFixture();

    // Runs `count` frames of `dt` seconds (the application's loop body).
    void frames(int count, float dt = 1.0f / 60.0f);
    OrbEngine::Scene& scene();
    // The script of the entity named `id`, cast to T (null if it is not a T).
    template <typename T>
    T* script(const std::string& id);

    void keyDown(int key);
    void keyUp(int key);
    void click(float x, float y, int button = 0);
    void moveMouse(float x, float y);
    void scroll(float dy);
    // The gamepad's state from now on (the window sends its changes as events).
    void pad(const OrbEngine::GamepadState& state);

    // Names of the one-shot sounds the game asked for, in order, with how they were to be played.
    struct SoundRequest {
        std::string name;
        OrbEngine::SoundDesc desc;
    };
    std::vector<SoundRequest> sounds;
    // How many requests in `sounds` name `name`.
    int soundCount(const std::string& name) const;

    std::unique_ptr<OrbEngine::Application> app;
};

} // namespace OrbTest

#include "engine/scene/ScriptComponent.h"

namespace OrbTest {

template <typename T>
T* GameFixture::script(const std::string& id) {
    OrbEngine::Scene& s = scene();
    auto* component = s.tryGet<OrbEngine::ScriptComponent>(s.findEntity(id));
    return component ? dynamic_cast<T*>(component->script.get()) : nullptr;
}

} // namespace OrbTest
