/*
 * Turns the audio section of the settings into an AudioSettings, one key at a time. Each reader
 * gets the field's default as its fallback and returns it when the key is missing or its text is
 * unusable, so one bad value leaves the others intact.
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
    // Tests whether the text parsed, not what it says: a parsed false also enters here and is
    // returned.
    if (const std::optional<bool> value = parseSettingBoolean(*text))
        return *value;
    ORB_ERROR("Settings [audio] enabled \"{0}\": not true or false; using {1}", *text, fallback);
    return fallback;
}

float readVolume(const INIReader& reader, const char* key, float fallback) {
    const std::optional<std::string> text = settingText(reader, "audio", key);
    if (!text)
        return fallback;
    const std::optional<double> value = parseSettingNumber(*text);
    // Both ends are accepted; 1.5 is logged and gives the fallback, not 1.
    if (!value || *value < 0.0 || *value > 1.0) {
        ORB_ERROR("Settings [audio] {0} \"{1}\": not a number from 0 to 1; using {2}", key, *text, fallback);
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
    s.masterVolume = readVolume(*reader, "master_volume", s.masterVolume);
    s.musicVolume = readVolume(*reader, "music_volume", s.musicVolume);
    s.effectsVolume = readVolume(*reader, "effects_volume", s.effectsVolume);
    return s;
}

} // namespace OrbEngine
