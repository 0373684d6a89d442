#include "engine/core/Settings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <INIReader.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/SettingValues.h"

namespace OrbEngine {

std::unique_ptr<INIReader> loadSettingsFile(const std::string& path) {
    auto reader = std::make_unique<INIReader>(path);
    if (reader->ParseError() < 0) {
        ORB_ERROR("Failed to load '{0}'. Using default values instead.", path);
        return nullptr;
    }
    return reader;
}

namespace {
// An integer that does not fit the 32-bit field would wrap into some other value: it is reported
// with the text it came from and replaced by the default. Read as 64 bits, whatever the size of a
// long (on Windows a long is 32 bits: a value beyond them would come back clamped to the largest and
// pass as valid). The number may be decimal, hexadecimal ("0x800") or octal; text that does not
// start with one is reported too.
int32_t readInteger(const INIReader& reader, const char* section, const char* key, int32_t fallback,
                    int64_t minimum = std::numeric_limits<int32_t>::min(),
                    int64_t maximum = std::numeric_limits<int32_t>::max()) {
    const std::optional<std::string> text = settingText(reader, section, key);
    if (!text)
        return fallback;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text->c_str(), &end, 0);
    if (end == text->c_str()) {
        ORB_ERROR("Settings [{0}] {1} = {2}: not a number, using the default {3}", section, key, *text,
                  fallback);
        return fallback;
    }
    if (errno == ERANGE || value < minimum || value > maximum) {
        ORB_ERROR("Settings [{0}] {1} = {2}: out of range, using the default {3}", section, key, *text,
                  fallback);
        return fallback;
    }
    return static_cast<int32_t>(value);
}

// A real that is not finite once narrowed to float, or outside [minimum, maximum], is reported and
// replaced by the default: the value would reach the graphics driver as it is. Like an integer, the
// number is read from the start of the text ("16x" reads 16).
float readReal(const INIReader& reader, const char* section, const char* key, float fallback, float minimum,
               float maximum = std::numeric_limits<float>::max()) {
    const std::optional<std::string> text = settingText(reader, section, key);
    if (!text)
        return fallback;
    char* end = nullptr;
    const auto value = static_cast<float>(std::strtod(text->c_str(), &end));
    if (end == text->c_str()) {
        ORB_ERROR("Settings [{0}] {1} = {2}: not a number, using the default {3}", section, key, *text,
                  fallback);
        return fallback;
    }
    if (!std::isfinite(value) || value < minimum || value > maximum) {
        ORB_ERROR("Settings [{0}] {1} = {2}: out of range, using the default {3}", section, key, *text,
                  fallback);
        return fallback;
    }
    return value;
}

bool readBoolean(const INIReader& reader, const char* section, const char* key, bool fallback) {
    const std::optional<std::string> text = settingText(reader, section, key);
    if (!text)
        return fallback;
    const std::optional<bool> value = parseSettingBoolean(*text);
    if (!value) {
        ORB_ERROR("Settings [{0}] {1} = {2}: not true or false, using the default {3}", section, key, *text,
                  fallback);
        return fallback;
    }
    return *value;
}

std::string readText(const INIReader& reader, const char* section, const char* key,
                     const std::string& fallback) {
    return settingText(reader, section, key).value_or(fallback);
}
} // namespace

EngineSettings readSettings(const INIReader* reader) {
    EngineSettings s;
    if (!reader)
        return s;
    s.debugShowPhysicsColliders =
        readBoolean(*reader, "application", "debug_show_physics_colliders", s.debugShowPhysicsColliders);
    s.debugShowNormals = readBoolean(*reader, "application", "debug_show_normals", s.debugShowNormals);
    s.debugRenderLines = readBoolean(*reader, "application", "debug_render_lines", s.debugRenderLines);
    // The driver takes no anisotropy below 1.
    s.anisotropicFiltering =
        readReal(*reader, "application", "anisotropic_filtering", s.anisotropicFiltering, 1.0f);
    // Each cascade is a layer of one depth texture this many texels square; GL 4.5 guarantees
    // textures of 16384 texels.
    s.shadowMapResolution =
        readInteger(*reader, "application", "shadow_map_resolution", s.shadowMapResolution, 1, 16384);
    s.enableBloom = readBoolean(*reader, "application", "enable_bloom", s.enableBloom);
    s.renderScale = readReal(*reader, "application", "render_scale", s.renderScale, 0.25f, 1.0f);

    WindowProps& w = s.window;
    w.width = readInteger(*reader, "window", "width", w.width);
    w.height = readInteger(*reader, "window", "height", w.height);
    w.title = readText(*reader, "window", "title", w.title);
    w.icon = readText(*reader, "window", "icon", w.icon);
    if (!w.icon.empty())
        w.icon = gamePath(w.icon);
    w.fullscreen = readBoolean(*reader, "window", "fullscreen", w.fullscreen);
    w.refreshRate = readInteger(*reader, "window", "refresh_rate", w.refreshRate);
    w.vSync = readBoolean(*reader, "window", "v_sync", w.vSync);

    s.startScene = readText(*reader, "game", "startScene", s.startScene);
    s.audio = readAudioSettings(reader);
    return s;
}

} // namespace OrbEngine
