// orb-assetgen - the offline generator of the game's generated assets, and their self-check.
//
//   orb-assetgen --out <root>     writes every output below <root>, which plays the role of the
//                                 repository's assets/ folder (`--out assets` regenerates in place)
//   orb-assetgen --check <root>   imports the outputs below <root> back and verifies them
//   --font <file>                 the UI font for the controls image (default
//                                 assets/game/SpaceMono-Bold.ttf, fetched by scripts/install-deps)
//
// Every output is a pure function of this source: fixed seeds, no time stamps, no threads, no
// uninitialised bytes. Running the generator twice gives identical files; tests/tools compares them
// with the committed ones.
//
// Outputs (paths relative to <root>):
//   game/models.fbx               ASCII FBX from Assimp's "fbxa" exporter, patched (see the end)
//   game/textures/maze_*.png      level textures: floor, wall, upper floor, ramp
//   game/textures/ghost_*.png     ghost atlases: albedo (one column per ghost, eyes) and emission
//   game/textures/player.png      player colour atlas
//   game/textures/icon.png        64 x 64 RGBA window icon (a ghost)
//   game/skies/maze_sky.hdr       1024 x 512 equirectangular Radiance HDR sky with a sun disc
//   game/controls.png             1280 x 800 RGBA controls legend drawn with the game font
//   engine/ibl_brdf_lut.png       256 x 256 split-sum BRDF table: red = scale, green = bias
//   game/sounds/*.wav             sound effects and the music loop (see Sounds.h)
// The model names its textures by paths relative to its own folder ("textures/maze_floor.png").
//
// Model conventions: Y up, -Z forward, right-handed, triangles counter-clockwise seen from the
// front, texture v = 0 at the BOTTOM of an image (the importer's FlipUVs makes rows top first).
// Node tree (every mesh node holds exactly one mesh with one material):
//   Level                         identity; the level in world coordinates, for drawing and for
//     LevelFloor                  triangle colliders: ground floor, top at y = 0
//     LevelWalls                  sides of the wall blocks (3 high; 10.5 around the upper level)
//     LevelWallTops               tops of the wall blocks
//     LevelUpperFloor             upper level, top at y = 7.5 (a solid plateau)
//     LevelRamps                  ramps of the edges 12-20, 14-24, 18-27 and 22-30
//     LevelHouse                  ghost house: walls, floor, door lintel; the door faces +z
//   ArmatureGhostN (N = 1, 2, 3)  identity; the armature of ghost N
//     GhostN                      the ghost's skinned mesh, eyes included
//     GhostNRoot                  root bone (bobs), parent of GhostNHem0 .. GhostNHem5 (hem sway)
//   ArmaturePlayer                identity; the armature of the player character
//     Player                      skinned mesh, 1.8 tall, feet at y = 0, facing -z
//     PlayerHips                  root of 11 bones (spine, head, arms, forearms, thighs, shins)
// Ghosts and player sit at the origin of the file: the engine draws a skinned node at its entity
// and builds a ghost's convex collider from the node's vertices. A ghost entity at y = 1 scaled
// (1, 0.8, 1) floats just above a floor at y = 0. Clips loop (first key = last key):
//   "ArmatureGhostN|GhostNAnim" (2 s) and "ArmaturePlayer|PlayerWalk" (1 s).
// Bone names are unique across the file; the node tree holds the bind pose.
//
// Measured behaviour of Assimp 5.2.5's "fbxa" exporter that this generator works around:
//   - keys are authored at 1 tick per second with times in seconds; clips last whole seconds;
//   - only the legacy "Emissive" property is written: an "EmissiveColor" line is added after it;
//   - the creation time stamp is replaced by a fixed one;
//   - "bJoinIdenticalVertices" is off; shininess stays above 0 (else Lambert without shininess);
//   - a node with several meshes comes back as child nodes, so characters colour their parts
//     through texture atlases instead of several materials (eyes glow through an emission atlas).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace AssetGen {

// Prints "orb-assetgen: error: <message>" and ends the process with status 1.
[[noreturn]] void fail(const std::string& message);

// One generated file: its path relative to the output root and its bytes.
struct OutputFile {
    std::string path;
    std::vector<uint8_t> bytes;
};

// Relative paths of the outputs that other parts of the generator refer to.
inline constexpr const char* kModelPath = "game/models.fbx";
inline constexpr const char* kSkyPath = "game/skies/maze_sky.hdr";
inline constexpr const char* kIconPath = "game/textures/icon.png";
inline constexpr const char* kControlsPath = "game/controls.png";
inline constexpr const char* kBrdfLutPath = "engine/ibl_brdf_lut.png";

// Hermite step from 0 at edge0 to 1 at edge1, clamped outside.
inline float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A linear colour channel (clamped to 0..1) as an 8-bit sRGB value.
inline uint8_t encodeSrgb(float linear) {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    const float s = c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return static_cast<uint8_t>(std::lround(s * 255.0f));
}

} // namespace AssetGen
