#include "engine/core/Settings.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include <INIReader.h>
#include <ini.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/SettingValues.h"

namespace OrbEngine {

namespace {

// One "key = value" line of a settings file, as the parser hands it over.
struct SettingLine {
    std::string section, key, value;
};

std::string lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Keeps one setting line (some builds of the parser pass its line number too).
#if INI_HANDLER_LINENO
int keepLine(void* user, const char* section, const char* key, const char* value, int) {
#else
int keepLine(void* user, const char* section, const char* key, const char* value) {
#endif
    static_cast<std::vector<SettingLine>*>(user)->push_back({section, key, value});
    return 1;
}

// The file's setting lines in order; the parser's result (0, the first malformed line, or
// negative when the file cannot be read).
int readLines(const std::string& path, std::vector<SettingLine>& lines) {
    return ini_parse(path.c_str(), keepLine, &lines);
}

// The base file's lines with each key the user file sets holding the user's value instead (its
// first, where the user file repeats a key), and the user's other keys after them, as INI text.
std::string overlaid(const std::vector<SettingLine>& base, const std::vector<SettingLine>& user) {
    std::map<std::pair<std::string, std::string>, const SettingLine*> over;
    for (const SettingLine& line : user)
        over.try_emplace({lowered(line.section), lowered(line.key)}, &line);
    std::string text;
    std::string section = "\n"; // no section has this name
    const auto add = [&](const SettingLine& line, const std::string& value) {
        if (line.section != section) {
            section = line.section;
            text += "[" + section + "]\n";
        }
        text += line.key + " = " + value + "\n";
    };
    for (const SettingLine& line : base) {
        const auto it = over.find({lowered(line.section), lowered(line.key)});
        if (it == over.end()) {
            add(line, line.value);
        } else if (it->second) {
            add(line, it->second->value);
            it->second = nullptr; // a repeated base key keeps its repeat, reported as usual
        }
    }
    for (const SettingLine& line : user)
        if (const auto it = over.find({lowered(line.section), lowered(line.key)}); it->second == &line)
            add(line, line.value);
    return text;
}

} // namespace

std::unique_ptr<INIReader> loadSettingsFile(const std::string& path, const std::string& userPath) {
    auto reader = std::make_unique<INIReader>(path);
    if (reader->ParseError() < 0) {
        ORB_ERROR("Failed to load '{0}'. Using default values instead.", path);
        reader = nullptr;
    }
    std::error_code missing;
    if (userPath.empty() || !std::filesystem::exists(userPath, missing))
        return reader;

    std::vector<SettingLine> user;
    const int userResult = readLines(userPath, user);
    if (userResult != 0) {
        ORB_ERROR("Settings: the player's file '{0}' {1}; it is left as it is and not used", userPath,
                  userResult < 0 ? std::string("cannot be read")
                                 : "is damaged at line " + std::to_string(userResult));
        return reader;
    }
    std::vector<SettingLine> base;
    if (reader)
        readLines(path, base);
    const std::string text = overlaid(base, user);
    return std::make_unique<INIReader>(text.data(), text.size());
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
// "auto", in any case, with spaces around it.
bool isAutomatic(const std::string& text) {
    std::string word;
    for (const char c : text)
        if (c != ' ' && c != '\t')
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word == "auto";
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
    const std::optional<std::string> scale = settingText(*reader, "application", "render_scale");
    if (scale && isAutomatic(*scale))
        s.automaticRenderScale = true;
    else
        s.renderScale = readReal(*reader, "application", "render_scale", s.renderScale, 0.25f, 1.0f);
    s.targetFrameMilliseconds =
        readReal(*reader, "application", "target_frame_ms", s.targetFrameMilliseconds, 1.0f, 1000.0f);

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
