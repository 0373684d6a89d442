// Reading one value of the settings file, with the rules every section shares: a key set more than
// once keeps its first value (reported in one line), and booleans and numbers are spelt the same
// way everywhere. The readers of each section (engine, audio, a game's own) build on these.
#pragma once

#include <optional>
#include <string>

class INIReader;

namespace OrbEngine {

// The key's text, or nothing when the file does not set it. Section and key are case-insensitive.
// A key given twice ("fov = 70" then "fov = 80", or a continuation line) keeps its first value and
// logs one warning naming the section, the key and the value kept.
std::optional<std::string> settingText(const INIReader& reader, const char* section, const char* key);

// "true", "yes", "on", "1" and "false", "no", "off", "0" in any case; nothing for other text.
std::optional<bool> parseSettingBoolean(const std::string& text);

// The whole text as a finite decimal number ("0.5", "1e2"); nothing for "", "2x", "nan", "inf".
std::optional<double> parseSettingNumber(const std::string& text);

} // namespace OrbEngine
