// Pausing the game scene. Escape, or the window losing the keyboard focus, pauses: the scene's
// clock stops (Scene::paused: no physics step, so no fixed updates, countdown, ghost moves or
// shots in flight; no animation; scripts' updates get frames of length 0, so the ammunition
// refill, the ghost release timer and the shots' lifetimes stand still), the pointer is freed and
// an overlay offers RESUME, OPTIONS, MAIN MENU and EXIT. Escape or RESUME continues from the same state
// with the pointer captured again; the player script ignores the pointer's travel while paused,
// so the camera does not jump.
//
// The script sits on its own entity with an (empty) canvas that the overlay is drawn on. That
// entity must come before "player" in the scene file: events reach scripts in file order, and
// the menu takes every click and key press while paused (and the click that resumes), so none
// of them shoots or jumps.
//
// pause() and resume() are the places where everything else that runs on the game's clock
// stops and starts again (the game's sounds, for one).
#pragma once

#include <string>

#include "engine/scene/NativeScript.h"
#include "game/OptionsPanel.h"
#include "game/SceneLoading.h"

namespace OrbEngine {
class UiCanvasComponent;
}

namespace Game {

class PauseMenu : public OrbEngine::NativeScript {
public:
    void onUpdate(OrbEngine::Timestep ts) override;
    void onKeyPressed(OrbEngine::KeyPressedEvent& event) override;
    void onWindowFocus(OrbEngine::WindowFocusEvent& event) override;
    void onMouseButtonPressed(OrbEngine::MouseButtonPressedEvent& event) override;
    void onMouseMoved(OrbEngine::MouseMovedEvent& event) override;
    void onMouseScrolled(OrbEngine::MouseScrolledEvent& event) override;
    // A pad's Start pauses and resumes; while paused the pad works the menu (MenuScripts.h). A pad
    // unplugged while playing pauses.
    void onGamepadButtonPressed(OrbEngine::GamepadButtonPressedEvent& event) override;
    void onGamepadConnection(OrbEngine::GamepadConnectionEvent& event) override;

    void pause();
    void resume();
    bool isPaused() const;

private:
    OrbEngine::UiCanvasComponent& canvas();
    void showOverlay();
    void removeOverlay();
    // Whether the pointer (window pixels from the top-left) is on "<name>Button".
    bool inside(const char* name, float x, float y);
    // The pointer on a button, or Up/Down/Tab, focuses it (-1: none); a click or Enter presses it.
    void focus(int button);
    void press(const std::string& button);
    int focusedButton = -1;

    SceneLoading loading; // MAIN MENU

public:
    OptionsPanel options; // OPTIONS: takes the input until closed (Escape closes it, not the pause)
};

} // namespace Game
