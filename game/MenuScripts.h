// The menu screens. StartScript runs the start screen (Play, Controls with its overlay, Options,
// Exit); EndScript runs the win and lost screens (Again, Exit). Both expect an entity "canvas" whose
// canvas holds each button as a UiRect "<name>Button" with its label UiText "<name>Text", and
// check that when they first need them (the script may sit on any entity, before "canvas" too).
// PLAY and AGAIN show a loading screen for a frame before the game scene is built. Moving the focus
// onto a button and pressing one play the menu sounds.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/NativeScript.h"
#include "game/BestResults.h"
#include "game/OptionsPanel.h"
#include "game/SceneLoading.h"

namespace OrbEngine {
class UiCanvasComponent;
}

namespace Game {

// In menus a pad's d-pad works as the arrow keys, A as Enter and B as Escape: the key a pad button
// stands for, or 0 for buttons menus do not use.
OrbEngine::KeyCode menuKeyFor(OrbEngine::PadButton button);

// A set of labelled buttons with one focus: the pointer focuses the button under it, Up/Down (or
// Tab and Shift+Tab, a pad's d-pad) move the focus, a click or Enter/Space (a pad's A) presses; the
// focused button has a red outline and label. Subclasses say what pressing a button does.
class MenuScript : public OrbEngine::NativeScript {
public:
    void onCreate() override;
    void onUpdate(OrbEngine::Timestep ts) override;
    void onMouseMoved(OrbEngine::MouseMovedEvent& event) override;
    void onMouseButtonPressed(OrbEngine::MouseButtonPressedEvent& event) override;
    void onKeyPressed(OrbEngine::KeyPressedEvent& event) override;
    void onGamepadButtonPressed(OrbEngine::GamepadButtonPressedEvent& event) override;

    const std::string& focused() const { return focusedButton; } // empty: none

protected:
    explicit MenuScript(std::vector<std::string> buttons) : buttonNames(std::move(buttons)) {}
    virtual void press(const std::string& button) = 0;
    OrbEngine::UiCanvasComponent& canvas();
    // Whether the mouse position (window pixels from the top-left) lies on "<name>Button".
    bool inside(const std::string& name, float x, float y);
    // Marks `name` (empty: none) as the focused button; moving onto a new one plays the hover sound.
    void focus(const std::string& name);
    void clickSound();
    // The game scene with a loading screen first; clicks do nothing once it is requested.
    SceneLoading loading;

private:
    std::vector<std::string> buttonNames;
    bool buttonsChecked = false;
    std::string focusedButton;
};

// OPTIONS opens the options panel over the start screen (OptionsPanel.h), which takes the input
// until it is closed. While the controls legend is open, a click or Enter, Space or Escape closes
// it and does nothing else.
class StartScript : public MenuScript {
public:
    StartScript() : MenuScript({"play", "controls", "options", "exit"}) {}
    void onMouseButtonPressed(OrbEngine::MouseButtonPressedEvent& event) override;
    void onMouseMoved(OrbEngine::MouseMovedEvent& event) override;
    void onKeyPressed(OrbEngine::KeyPressedEvent& event) override;

    OptionsPanel options;

private:
    static constexpr int32_t OptionsLayer = 30; // above the controls overlay
    void press(const std::string& button) override;
    void openControls();
    bool closeControls(); // false when the legend was not open
};

// Shows the round that led here (its time on the win screen, its coins on the lost one) beside the
// best, as a UiText "result" under the subtitle; a screen reached without a round (a capture, a
// scene loaded directly) shows none.
class EndScript : public MenuScript {
public:
    EndScript() : MenuScript({"again", "exit"}) {}
    void onCreate() override;
    void onUpdate(OrbEngine::Timestep ts) override;

    std::optional<RoundResult> round; // the round that led here, taken at creation

private:
    void press(const std::string& button) override;
    std::string resultText; // made at creation; put on the canvas at the first update
};

} // namespace Game
