// assets/settings.ini: the INI reader on arbitrary bytes, then every value looked up.
#include <INIReader.h>

#include "engine/core/Settings.h"
#include "fuzz/FuzzTarget.h"

ORB_FUZZ_TARGET(settings) {
    const INIReader reader(reinterpret_cast<const char*>(data), size);
    const OrbEngine::EngineSettings settings = OrbEngine::readSettings(&reader);
    const std::string& icon = settings.window.icon;
    OrbFuzz::check(icon.empty() || icon.starts_with("assets/game/"), "a window icon lies below assets/game/");
}
