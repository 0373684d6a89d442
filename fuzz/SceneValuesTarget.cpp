// The value syntaxes of scene files: vectors, colours, booleans, floats and name lists, each on
// the whole input, with what their definitions promise.
#include <cmath>
#include <cstring>

#include "engine/scene/SceneLoader.h"
#include "fuzz/FuzzTarget.h"

using namespace OrbEngine::SceneValues;

namespace {
bool sameFloat(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

ORB_FUZZ_TARGET(scene_values) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto vector = parseVector(text); vector && text.find(' ') == std::string_view::npos)
        OrbFuzz::check(sameFloat(vector->x, vector->y) && sameFloat(vector->y, vector->z),
                       "a vector without spaces repeats its one number");

    if (const auto color = parseColor(text))
        for (int i = 0; i < 3; ++i)
            OrbFuzz::check((*color)[i] >= 0.0f && (*color)[i] <= 1.0f, "colour channels lie in 0..1");
    OrbFuzz::check(!parseColor(""), "an empty colour does not parse");

    const bool truthy = !text.empty() && std::string_view("1tTyY").find(text[0]) != std::string_view::npos;
    OrbFuzz::check(parseBool(text) == truthy, "a boolean is its first character");
    (void)parseFloat(text);

    // Joining the names with commas gives the text back, less one trailing comma.
    std::string joined;
    const auto names = parseNameList(text);
    for (std::size_t i = 0; i < names.size(); ++i)
        joined += (i ? "," : "") + names[i];
    const std::string_view expected = text.ends_with(',') ? text.substr(0, text.size() - 1) : text;
    OrbFuzz::check(joined == expected, "a name list joins back into its text");
}
