/*
 * Turns raw settings text into optional values, where an empty result tells the caller to apply
 * its own default.
 */
#include "engine/core/SettingValues.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include <INIReader.h>

#include "engine/core/Log.h"

namespace OrbEngine {

std::optional<std::string> settingText(const INIReader& reader, const char* section, const char* key) {
    if (!reader.HasValue(section, key))
        return std::nullopt;
    // The file reader joins the values of a repeated key, and continuation lines, with line breaks.
    std::string text = reader.Get(section, key, "");
    // Cutting at the first line break keeps the first value: "70\n80" becomes "70".
    const size_t lineBreak = text.find('\n');
    if (lineBreak == std::string::npos)
        return text;
    text.resize(lineBreak);
    ORB_WARN("Settings [{0}] {1} is set more than once; the first value \"{2}\" is used", section, key, text);
    return text;
}

std::optional<bool> parseSettingBoolean(const std::string& text) {
    std::string word = text;
    // The cast to unsigned char matters because tolower is undefined for negative char values,
    // which bytes beyond ASCII can give.
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (word == "true" || word == "yes" || word == "on" || word == "1")
        return true;
    if (word == "false" || word == "no" || word == "off" || word == "0")
        return false;
    return std::nullopt;
}

std::optional<double> parseSettingNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // Three cases fail here: nothing was read (""), text is left over ("2x" stops at the x), or
    // the result is not finite ("1e999" overflows to infinity).
    if (end == begin || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace OrbEngine
