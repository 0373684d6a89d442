/*
 * Reads the audio settings key by key, starting from a default-constructed AudioSettings whose own
 * field values serve as the fallbacks. Each helper separates a missing key, which is silent, from
 * unusable text, which is logged, so one bad value does not affect the other.
 */
#include "engine/core/AudioSettings.h"

#include <optional>
#include <string>

#include <INIReader.h>

#include "engine/core/Log.h"
#include "engine/core/SettingValues.h"

namespace OrbEngine {

namespace {

bool readEnabled(const INIReader& reader, bool fallback) {
    const std::optional<std::string> text = settingText(reader, "audio", "enabled");
    if (!text)
        return fallback;
    if (const std::optional<bool> value = parseSettingBoolean(*text))
        return *value;
    ORB_ERROR("Settings [audio] enabled \"{0}\": not true or false; using {1}", *text, fallback);
    return fallback;
}

float readMasterVolume(const INIReader& reader, float fallback) {
    const std::optional<std::string> text = settingText(reader, "audio", "master_volume");
    if (!text)
        return fallback;
    const std::optional<double> value = parseSettingNumber(*text);
    // Both ends are accepted: "0" and "1" pass, while "1.5" is logged and the fallback (0.8 by
    // default) is returned instead of a clamped 1.
    if (!value || *value < 0.0 || *value > 1.0) {
        ORB_ERROR("Settings [audio] master_volume \"{0}\": not a number from 0 to 1; using {1}", *text,
                  fallback);
        return fallback;
    }
    return static_cast<float>(*value);
}

} // namespace

AudioSettings readAudioSettings(const INIReader* reader) {
    AudioSettings s;
    if (!reader)
        return s;
    s.enabled = readEnabled(*reader, s.enabled);
    s.masterVolume = readMasterVolume(*reader, s.masterVolume);
    return s;
}

} // namespace OrbEngine
