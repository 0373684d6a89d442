// The game's sound effects and music loop, synthesised: oscillators, noise from a fixed seed and
// envelopes, mixed in double precision and written as 16-bit mono WAV at 22050 Hz. Nothing is
// recorded or sampled, so the files are a pure function of this source.
//
// Outputs (relative to the asset root), and the moments the game plays them:
//   game/sounds/coin.wav            a coin picked up
//   game/sounds/shot.wav            a projectile fired
//   game/sounds/ghost_hit.wav       a projectile hitting a ghost
//   game/sounds/ghost_home.wav      a ghost sent back to the house by its last hit
//   game/sounds/life_lost.wav       the player caught by a ghost
//   game/sounds/countdown_tick.wav  each second of the start countdown
//   game/sounds/countdown_go.wav    the round starts
//   game/sounds/ghost_release.wav   a ghost leaves the house
//   game/sounds/win.wav             the win screen's jingle
//   game/sounds/lost.wav            the lost screen's jingle
//   game/sounds/menu_hover.wav      the pointer moves onto a menu button
//   game/sounds/menu_click.wav      a menu button is clicked
//   game/sounds/maze_music.wav      the maze's quiet music, 12 s, loops without a seam
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "AssetGen.h"

namespace AssetGen {

inline constexpr int kSoundRate = 22050;

std::vector<OutputFile> makeSounds();

// Reads each sound back and checks its format, length, level, clean ends (no click) and, for the
// music, the seam of its loop. One (passed, description) pair per check.
std::vector<std::pair<bool, std::string>> checkSounds(const std::filesystem::path& root);

} // namespace AssetGen
