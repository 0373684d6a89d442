// orb-assetgen — the offline generator of the game's generated assets, and their self-check.
//
//   orb-assetgen --out <root>     writes every output below <root>, which plays the role of the repository's
//                                 assets/ folder (so `--out assets` regenerates the committed files in place)
//   orb-assetgen --check <root>   imports the outputs below <root> back and verifies them
//   --font <file>                 the UI font used for the controls image
//                                 (default assets/game/SpaceMono-Bold.ttf, installed by scripts/install-deps)
//
// Every output is a pure function of this source: fixed seeds, no time stamps, no threads, no uninitialised
// bytes. Running the generator twice gives identical files; tests/tools compares them with the committed
// ones.
//
// Outputs (paths relative to <root>):
//   game/models.fbx                 ASCII FBX written by Assimp's "fbxa" exporter, patched afterwards (see
//   below) game/textures/*.png             textures the model references, by paths relative to game/
//   game/skies/maze_sky.hdr         1024 x 512 equirectangular Radiance HDR sky with a sun disc
//   game/textures/icon.png          64 x 64 RGBA window icon (a ghost)
//   game/controls.png               1280 x 800 RGBA controls legend drawn with the game font
//   engine/ibl_brdf_lut.png         256 x 256 split-sum BRDF table: red = scale, green = bias
//
// Model conventions (models.fbx): Y up, -Z forward, 1 unit = 1 metre-ish, right-handed, triangles wound
// counter-clockwise seen from the front, texture v = 0 at the BOTTOM of an image (the importer's FlipUVs
// turns that into top-first rows). Node tree:
//   Level                           identity; its children each hold exactly one mesh with one material, in
//     LevelFloor                    world coordinates: ground floor, top at y = 0 (tiled texture)
//     LevelWalls                    sides of all wall blocks (3 high on the ground, 10.5 around the upper
//     level) LevelWallTops                 tops of the wall blocks LevelUpperFloor               upper level,
//     top at y = 7.5 (a solid plateau) LevelRamps                    the four ramps (waypoints 12-20, 14-24,
//     18-27, 22-30) LevelHouse                    ghost house: walls, floor and door lintel, door open
//     towards +z
//   ArmatureGhostN (N = 1, 2, 3)    identity; the armature of ghost N
//     GhostN                        the ghost's skinned mesh (one mesh, one material, eyes included)
//     GhostNRoot                    root bone (floats up and down), with children GhostNHem0 .. GhostNHem5
//   ArmaturePlayer                  identity; the armature of the player character
//     Player                        the player's skinned mesh, feet at y = 0, facing -z, 1.8 tall
//     PlayerHips                    root bone of 11 (PlayerSpine, PlayerHead, arms, legs)
// Every ghost and the player sit at the origin of the file: the engine draws a skinned node at its entity,
// and builds the ghost's convex collider from the node's vertices. A ghost entity at y = 1 scaled (1, 0.8, 1)
// floats just above a floor at y = 0. Clips (whole seconds, looping, first key = last key):
//   "ArmatureGhostN|GhostNAnim" (2 s) and "ArmaturePlayer|PlayerWalk" (1 s).
// Bone names are unique across the file. The node tree holds the bind pose (the exporter takes it from
// there).
//
// Measured behaviour of Assimp 5.2.5's "fbxa" exporter that this generator works around:
//   - clips are authored with 1 tick per second and key times in seconds, and whole-second durations;
//   - the exporter writes only the legacy "Emissive" property: an "EmissiveColor" line is added after it;
//   - the creation time stamp is replaced by a fixed one;
//   - "bJoinIdenticalVertices" is off; shininess is kept above 0 (otherwise a Lambert material without it);
//   - a node with several meshes comes back as child nodes, so every mesh node holds exactly one mesh, and
//     characters colour their parts through a texture atlas (eyes glow through an emissive atlas).
#pragma once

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

} // namespace AssetGen
