#include "engine/core/AudioSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include <INIReader.h>

#include "engine/core/Log.h"

namespace OrbEngine {

namespace {

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The same words the other boolean settings accept.
bool readEnabled(const INIReader& reader, bool fallback) {
    if (!reader.HasValue("audio", "enabled"))
        return fallback;
    const std::string text = reader.Get("audio", "enabled", "");
    const std::string word = lowerCase(text);
    if (word == "true" || word == "yes" || word == "on" || word == "1")
        return true;
    if (word == "false" || word == "no" || word == "off" || word == "0")
        return false;
    ORB_ERROR("Settings [audio] enabled \"{0}\": not true or false; using {1}", text, fallback);
    return fallback;
}

float readMasterVolume(const INIReader& reader, float fallback) {
    if (!reader.HasValue("audio", "master_volume"))
        return fallback;
    const std::string text = reader.Get("audio", "master_volume", "");
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    const bool number = end != begin && *end == '\0' && std::isfinite(value);
    if (!number || value < 0.0 || value > 1.0) {
        ORB_ERROR("Settings [audio] master_volume \"{0}\": not a number from 0 to 1; using {1}", text,
                  fallback);
        return fallback;
    }
    return static_cast<float>(value);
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
