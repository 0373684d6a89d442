// The options screen, drawn over another screen's canvas (the start screen, the pause overlay):
// master, music and effects volume, mouse sensitivity, invert look, field of view, render scale, full screen,
// v-sync, and BACK. A change applies at once (PlayerOptions.h); closing saves the options when they changed.
//
// By pointer: moving onto a row focuses it, a click on a slider's track sets it (dragging with the
// button held too), a click on a switch flips it, on BACK closes. By keys: Up/Down (or Tab and
// Shift+Tab) move the focus, Left/Right change the focused value, Enter flips a switch or presses
// BACK, Escape closes. The panel's elements are the canvas's: the panel belongs to a script of
// the canvas's scene, and the two go together.
#pragma once

#include <array>
#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/ui/UiSlider.h"
#include "game/PlayerOptions.h"

namespace OrbEngine {
class UiCanvasComponent;
}

namespace Game {

class OptionsPanel {
public:
    static constexpr int RowCount = 9; // sliders and switches; BACK is focus index RowCount

    // Shows the panel with the running game's options, its layers from `zIndex` up.
    void open(OrbEngine::UiCanvasComponent& canvas, int32_t zIndex);
    bool isOpen() const { return canvas != nullptr; }
    // Saves the options when they changed since open() and takes the panel off the canvas.
    void close();

    // Input while open (all of it: the screen below sees none).
    void keyPressed(int key, int mods);
    void mouseMoved(glm::vec2 pointer, bool buttonDown);
    void mousePressed(glm::vec2 pointer);

    int focusedRow() const { return focus; } // RowCount: BACK
    const PlayerOptions& options() const { return current; }

private:
    void setFocus(int row);
    void changed(); // reads the sliders into the options and applies them
    bool onBack(glm::vec2 pointer) const;

    OrbEngine::UiCanvasComponent* canvas = nullptr;
    std::array<OrbEngine::UiSlider, RowCount> sliders;
    PlayerOptions atOpen;
    PlayerOptions current;
    int focus = 0;
};

} // namespace Game
