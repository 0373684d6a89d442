// The game's own settings, from the [game] section of assets/settings.ini (beside the engine's
// startScene): how fast the mouse turns the camera, whether looking up and down is inverted, and
// the player camera's field of view. Every key is optional. A value that does not parse or is out
// of range logs an error line naming the key and the value, and the key keeps its default.
#pragma once

#include <string>

class INIReader;

namespace Game {

struct GameSettings {
    float mouseSensitivity = 1.0f; // multiplies the look speed per pixel of pointer travel; (0, 10]
    bool invertY = false;          // moving the pointer up looks down
    float fovDegrees = 0.0f;       // the player camera's vertical field of view; 0 keeps the scene's
    bool operator==(const GameSettings&) const = default;
};

// Reads the [game] keys "mouse_sensitivity", "invert_y" and "fov" (30 to 120 degrees). A null
// reader (no settings file) gives the defaults.
GameSettings readGameSettings(const INIReader* reader);

// The settings of this run, read from the application's settings file the first time they are
// asked for; the options screen changes them (the player follows at its next update).
GameSettings& gameSettings();

} // namespace Game
