// Asset path rules and whole-file reading. All run-time data lives below "assets/" in the
// working directory: the engine's own data in "assets/engine/", the game's in "assets/game/".
#pragma once

#include <string>
#include <string_view>

namespace OrbEngine {

inline constexpr std::string_view AssetRoot = "assets/";
inline constexpr std::string_view GameAssetRoot = "assets/game/";
inline constexpr std::string_view EngineAssetRoot = "assets/engine/";

// "assets/game/" + path, unless path already starts with it.
std::string gamePath(std::string_view path);
// "assets/engine/" + path, unless path already starts with it.
std::string enginePath(std::string_view path);

// The whole file as text (CR LF read as LF). A file that cannot be opened logs
// "Unable to load File: <path>" and yields an empty string.
std::string readFile(const std::string& path);

} // namespace OrbEngine
