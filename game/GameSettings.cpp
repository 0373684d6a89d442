#include "game/GameSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include <INIReader.h>

#include "engine/app/Application.h"
#include "engine/core/Log.h"

namespace Game {

namespace {

constexpr const char* Section = "game";

// The whole text as a finite decimal number, or false.
bool parseNumber(const std::string& text, float& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    const float parsed = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool parseBoolean(std::string text, bool& value) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (text == "true" || text == "yes" || text == "on" || text == "1") {
        value = true;
        return true;
    }
    if (text == "false" || text == "no" || text == "off" || text == "0") {
        value = false;
        return true;
    }
    return false;
}

} // namespace

GameSettings readGameSettings(const INIReader* reader) {
    GameSettings settings;
    if (!reader)
        return settings;

    if (reader->HasValue(Section, "mouse_sensitivity")) {
        const std::string text = reader->Get(Section, "mouse_sensitivity", "");
        float value = 0.0f;
        if (parseNumber(text, value) && value > 0.0f && value <= 10.0f)
            settings.mouseSensitivity = value;
        else
            ORB_ERROR(
                "Settings [game] mouse_sensitivity = \"{0}\": not a number above 0 and at most 10; using {1}",
                text, settings.mouseSensitivity);
    }
    if (reader->HasValue(Section, "invert_y")) {
        const std::string text = reader->Get(Section, "invert_y", "");
        bool value = false;
        if (parseBoolean(text, value))
            settings.invertY = value;
        else
            ORB_ERROR("Settings [game] invert_y = \"{0}\": not true or false; using false", text);
    }
    if (reader->HasValue(Section, "fov")) {
        const std::string text = reader->Get(Section, "fov", "");
        float value = 0.0f;
        if (parseNumber(text, value) && value >= 30.0f && value <= 120.0f)
            settings.fovDegrees = value;
        else
            ORB_ERROR("Settings [game] fov = \"{0}\": not an angle from 30 to 120 degrees; using the scene's",
                      text);
    }
    return settings;
}

const GameSettings& gameSettings() {
    static const GameSettings settings = [] {
        const OrbEngine::Application* app = OrbEngine::Application::get();
        return readGameSettings(app ? app->settings.get() : nullptr);
    }();
    return settings;
}

} // namespace Game
