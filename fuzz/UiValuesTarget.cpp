// UI lengths ("12", "50vw", "10vh") and colours ("r g b a") on the whole input.
#include <cmath>

#include "engine/ui/UiElement.h"
#include "fuzz/FuzzTarget.h"

using namespace OrbEngine;

ORB_FUZZ_TARGET(ui_values) {
    // The parser may turn the text down; only a value it accepts has anything to prove below.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto length = parseUiLength(text)) {
        OrbFuzz::check(std::isfinite(length->value), "a length is finite");
        // A suffix needs a number before it, hence more than two characters: "50vw" must not come
        // back as Pixels, while "12" must.
        const bool viewport = text.size() > 2 && (text.ends_with("vw") || text.ends_with("vh"));
        OrbFuzz::check(viewport == (length->unit != LengthUnit::Pixels), "the unit follows the suffix");
    }
    if (const auto color = parseUiColor(text))
        for (int i = 0; i < 4; ++i)
            OrbFuzz::check(std::isfinite((*color)[i]), "colour channels are finite");
}
