// Asset path rules and whole-file reading. Run-time data lives in two folders: the engine's own
// (shader sources, the BRDF lookup image, its fonts) and the game's (scenes, material lists,
// models, textures, fonts, sounds). By default both are below "assets/" in the working directory,
// as in this repository; a game built against an installed engine points the engine's root at
// the installed data and the game's at its own folder (setAssetRoots).
#pragma once

#include <string>
#include <string_view>

namespace OrbEngine {

// The two folders every relative asset path is read from. Each ends in '/' (setAssetRoots adds
// one where it is missing); a relative root is taken from the working directory.
struct AssetRoots {
    std::string engine = "assets/engine/"; // shaders/, ibl_brdf_lut.png, fonts/
    std::string game = "assets/game/";     // the game's scenes, materials.xml, models, sounds, ...
};

// Sets the roots for every path built from now on. Call it first thing in the entry point, before
// the application reads its settings: paths resolved earlier (the settings' icon, cache keys)
// keep the roots they were made with.
void setAssetRoots(AssetRoots roots);
// The roots in use; valid until the next setAssetRoots.
const AssetRoots& assetRoots();

// The game's root + path, unless path already starts with that root.
std::string gamePath(std::string_view path);
// The engine's root + path, unless path already starts with that root.
std::string enginePath(std::string_view path);

// Why the engine's data cannot be read from its root (no "shaders" folder there), as a message
// naming the folder; empty when it is there.
std::string engineAssetsProblem();

// The whole file as text (CR LF read as LF). A file that cannot be opened logs
// "Unable to load File: <path>" and yields an empty string.
std::string readFile(const std::string& path);

} // namespace OrbEngine
