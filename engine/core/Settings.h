// Start-up configuration from assets/settings.ini, with the player's saved options over it when the
// game names a file of them. The file is optional: every value has a default, and a missing file is
// reported once and then ignored. Values are read once at start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/AudioSettings.h"

class INIReader;

namespace OrbEngine {

// What the window is created with.
struct WindowProps {
    std::string title = "ORB Engine";
    std::string icon;         // full relative path ("assets/game/..."), empty = no icon
    int32_t width = 1280;     // pixels, windowed mode only
    int32_t height = 720;     // pixels, windowed mode only
    int32_t refreshRate = 60; // Hz, a hint for windowed mode
    bool fullscreen = false;  // primary monitor in its current mode
    bool vSync = true;
};

// Every value the settings file sets, with the defaults of a missing key.
struct EngineSettings {
    bool debugShowPhysicsColliders = false;
    bool debugShowNormals = false;
    bool debugRenderLines = false;
    float anisotropicFiltering = 1.0f;
    int32_t shadowMapResolution = 2048; // texels
    bool enableBloom = true;
    // The 3D passes draw at this fraction of the window's size (0.25 to 1) and the screen pass
    // scales the picture up; the UI stays at full size.
    float renderScale = 1.0f;
    // render_scale = auto: the scale moves between 0.5 and 1 to hold target_frame_ms (1 to 1000),
    // starting at 1.
    bool automaticRenderScale = false;
    float targetFrameMilliseconds = 50.0f;
    WindowProps window;
    std::string startScene = "default_scene.xml"; // relative to assets/game/
    AudioSettings audio;
};

// The parsed file, or null (after logging "Failed to load '<path>'. Using default values
// instead.") when it cannot be opened. Malformed lines are skipped silently.
//
// With `userPath` (a game's saved options, see UserFiles.h), that file's keys override the file's
// (and are used even when the file is missing); a user file that does not exist is no problem. One
// that cannot be read or has a malformed line is not used at all: one error line names it, and it
// stays untouched (the game overwrites it only when the player saves options again).
std::unique_ptr<INIReader> loadSettingsFile(const std::string& path, const std::string& userPath = {});

// Every value looked up with its default; a null reader yields all defaults. A value that is not a
// number or a boolean where one is wanted, an integer that does not fit 32 bits, or a real outside
// its range (an anisotropy below 1, a render scale outside 0.25 to 1 and not "auto") is logged (key and text)
// and replaced by its default. A key set twice keeps its first value (see SettingValues.h).
EngineSettings readSettings(const INIReader* reader);

} // namespace OrbEngine
