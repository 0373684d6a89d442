/*
 * Turns the text of the [game] section into checked values and keeps one changeable copy for the
 * whole run. Reading starts from the struct's defaults and handles each key on its own, so a
 * refused value leaves the others as they were read.
 */
#include "game/GameSettings.h"

#include <optional>
#include <string>

#include <INIReader.h>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SettingValues.h"

namespace Game {

namespace {
constexpr const char* Section = "game";
} // namespace

GameSettings readGameSettings(const INIReader* reader) {
    GameSettings settings;
    if (!reader)
        return settings;

    using OrbEngine::parseSettingBoolean;
    using OrbEngine::parseSettingNumber;
    using OrbEngine::settingText;
    if (const std::optional<std::string> text = settingText(*reader, Section, "mouse_sensitivity")) {
        const std::optional<double> value = parseSettingNumber(*text);
        // Text that is no number fails here too, so both cases share the error line. 10 is
        // accepted, 0 is not.
        if (value && *value > 0.0 && *value <= 10.0)
            settings.mouseSensitivity = static_cast<float>(*value);
        else
            ORB_ERROR(
                "Settings [game] mouse_sensitivity = \"{0}\": not a number above 0 and at most 10; using {1}",
                *text, settings.mouseSensitivity);
    }
    if (const std::optional<std::string> text = settingText(*reader, Section, "invert_y")) {
        if (const std::optional<bool> value = parseSettingBoolean(*text))
            settings.invertY = *value;
        else
            ORB_ERROR("Settings [game] invert_y = \"{0}\": not true or false; using false", *text);
    }
    if (const std::optional<std::string> text = settingText(*reader, Section, "fov")) {
        const std::optional<double> value = parseSettingNumber(*text);
        // A written 0 is out of range: it logs the error, and the field stays at its default 0,
        // which keeps the scene's angle.
        if (value && *value >= 30.0 && *value <= 120.0)
            settings.fovDegrees = static_cast<float>(*value);
        else
            ORB_ERROR("Settings [game] fov = \"{0}\": not an angle from 30 to 120 degrees; using the scene's",
                      *text);
    }
    return settings;
}

GameSettings& gameSettings() {
    // The first call decides: if no application exists by then, the defaults stay in place and the
    // file is not read later.
    static GameSettings settings = [] {
        const OrbEngine::Application* app = OrbEngine::Application::get();
        return readGameSettings(app ? app->settings.get() : nullptr);
    }();
    return settings;
}

} // namespace Game
