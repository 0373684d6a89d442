// The generated images other than the controls legend: sky, BRDF table, level textures, icon.
#pragma once

#include <filesystem>

#include <glm/glm.hpp>

#include "AssetGen.h"

namespace AssetGen {

// Sky mapping: a direction d maps to u = 0.5 + atan2(d.x, -d.z) / (2 pi), v = acos(d.y) / pi, with u growing
// to the right and v = 0 in the top row (+y). So the centre column looks along -z and u = 0.75 along +x.
glm::vec3 skyDirection(float u, float v);
// Unit vector towards the sun (the light travels along its negative).
glm::vec3 sunDirection();

inline constexpr int kSkyWidth = 1024;
inline constexpr int kSkyHeight = 512;
inline constexpr int kBrdfLutSize = 256;
inline constexpr int kBrdfSamples = 1024;

OutputFile makeSky();
OutputFile makeBrdfLut();
OutputFile makeIcon();
// maze_floor.png, maze_wall.png, maze_upper_floor.png, maze_ramp.png, ghost_albedo.png, ghost_emission.png,
// player.png.
std::vector<OutputFile> makeModelTextures();
OutputFile makeControlsImage(const std::filesystem::path& fontPath);

} // namespace AssetGen
