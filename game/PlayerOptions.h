// What the player sets on the options screen, as one plain record: read from the running game,
// applied to it at once, and saved to "settings.ini" in the player's folder (PlayerFolder.h), which
// the next start reads over assets/settings.ini. Main thread only; needs the application.
#pragma once

#include <string>

namespace Game {

struct PlayerOptions {
    float masterVolume = 0.8f;     // 0 to 1
    float musicVolume = 1.0f;      // 0 to 1, under the master volume
    float effectsVolume = 1.0f;    // 0 to 1, under the master volume
    float mouseSensitivity = 1.0f; // 0.1 to 3 on the screen (the settings file allows up to 10)
    bool invertY = false;
    float fovDegrees = 65.0f;    // 50 to 110 on the screen
    float renderScale = 1.0f;    // 0.5 to 1 on the screen
    bool automaticScale = false; // the renderer moves the scale to hold its frame time instead
    bool fullscreen = false;
    bool vSync = true;
    bool operator==(const PlayerOptions&) const = default;
};

// The options as the running game has them. A field of view the settings leave to the scene
// reads as the game scene's 65 degrees.
PlayerOptions currentOptions();
// Puts them into effect at once: the sound device's volume, the game settings the player reads,
// the renderer's scale, the window's mode and swap interval.
void applyOptions(const PlayerOptions& options);
// The player's settings file's text for them.
std::string optionsFileText(const PlayerOptions& options);
// Saves them whole to the player's folder; without a folder nothing is saved. A failed save logs
// one error line and keeps the previous file.
void saveOptions(const PlayerOptions& options);

} // namespace Game
