// Names the game's scripts share: scene files, the font, tags.
#pragma once

namespace Game {

inline constexpr const char* StartScenePath = "scenes/start_scene.xml";
inline constexpr const char* GameScenePath = "scenes/game_scene.xml";
inline constexpr const char* WinScenePath = "scenes/win_scene.xml";
inline constexpr const char* LostScenePath = "scenes/lost_scene.xml";
inline constexpr const char* GameFont = "SpaceMono-Bold.ttf";
inline constexpr const char* CoinTag = "coin";
inline constexpr const char* GhostTag = "ghost";
inline constexpr const char* ProjectileTag = "projectile";

} // namespace Game
