// The menu screens. StartScript runs the start screen (Play, Controls with its overlay, Options,
// Exit); EndScript runs the win and lost screens (Again, Exit). Both expect an entity "canvas" whose
// canvas holds each button as a UiRect "<name>Button" with its label UiText "<name>Text", and
// check that when they first need them (the script may sit on any entity, before "canvas" too).
// PLAY and AGAIN show a loading screen for a frame before the game scene is built. Moving onto a
// button and clicking one play the menu sounds.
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

// Hover highlighting and hit tests for a set of labelled buttons.
class MenuScript : public OrbEngine::NativeScript {
public:
    void onCreate() override;
    void onUpdate(OrbEngine::Timestep ts) override;
    void onMouseMoved(OrbEngine::MouseMovedEvent& event) override;

protected:
    explicit MenuScript(std::vector<std::string> buttons) : buttonNames(std::move(buttons)) {}
    OrbEngine::UiCanvasComponent& canvas();
    // Whether the mouse position (window pixels from the top-left) lies on "<name>Button".
    bool inside(const std::string& name, float x, float y);
    void clickSound();
    // The game scene with a loading screen first; clicks do nothing once it is requested.
    SceneLoading loading;

private:
    std::vector<std::string> buttonNames;
    bool buttonsChecked = false;
    std::string hoveredButton; // the button under the pointer at the last move, or empty
};

// OPTIONS opens the options panel over the start screen (OptionsPanel.h), which takes the input
// until it is closed.
class StartScript : public MenuScript {
public:
    StartScript() : MenuScript({"play", "controls", "options", "exit"}) {}
    void onMouseButtonPressed(OrbEngine::MouseButtonPressedEvent& event) override;
    void onMouseMoved(OrbEngine::MouseMovedEvent& event) override;
    void onKeyPressed(OrbEngine::KeyPressedEvent& event) override;

    OptionsPanel options;

private:
    static constexpr int32_t OptionsLayer = 30; // above the controls overlay
    void openControls();
};

// Shows the round that led here (its time on the win screen, its coins on the lost one) beside the
// best, as a UiText "result" under the subtitle; a screen reached without a round (a capture, a
// scene loaded directly) shows none.
class EndScript : public MenuScript {
public:
    EndScript() : MenuScript({"again", "exit"}) {}
    void onCreate() override;
    void onUpdate(OrbEngine::Timestep ts) override;
    void onMouseButtonPressed(OrbEngine::MouseButtonPressedEvent& event) override;

    std::optional<RoundResult> round; // the round that led here, taken at creation

private:
    std::string resultText; // made at creation; put on the canvas at the first update
};

} // namespace Game
