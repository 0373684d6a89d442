// Which point and spot lights can reach each square tile of the screen (ORB_LIGHT_TILE_SIZE
// pixels), so the lighting pass shades a pixel with only the lights of its tile instead of every
// light of the scene. The CPU marks, from each light's bounding sphere projected to the screen
// (a spot light's: the sphere around its cone), eight 32-bit masks
// per tile (256 bits: bits 0-127 name point lights by index, bits 128-255 spot lights), and turns
// them into one list of light indices with a range per tile: the shader walks its tile's range
// in one loop per kind of light, whose trip count is the same for every pixel of the tile.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "assets/engine/shaders/bindings.h"
#include "engine/renderer/RenderBlocks.h"

namespace OrbEngine {

inline constexpr int LightTileSize = ORB_LIGHT_TILE_SIZE; // pixels

// The sphere (centre, radius) around what a spot light can reach: the part of its range sphere
// inside its cone, much smaller than the range sphere for a narrow cone. A light without a
// direction, or with a cone of 90 degrees or more, reaches its whole range sphere.
glm::vec4 spotLightBounds(const SpotLightEntry& light);

struct LightTiles {
    int width = 0; // pixels of the target
    int height = 0;
    int tilesX = 0; // columns of tiles, the last one partial when width is not a multiple of 32
    int tilesY = 0;
    std::vector<uint32_t> masks; // 8 words per tile, rows from the bottom of the screen
    // Per tile, rows from the bottom: the first entry of its lights in `indices`, its point
    // lights, its spot lights, and 0 (one RGBA32UI texel).
    std::vector<uint32_t> ranges;
    // Each tile's point lights and then its spot lights: a point light by its index, a spot light
    // by MaxPointLights + its index (the lighting loop's one numbering of both kinds).
    std::vector<uint32_t> indices;

    // Sizes the grid for a target of width x height pixels (keeps storage across frames).
    void resize(int targetWidth, int targetHeight);
    // Clears the masks and marks, for every light, the tiles its sphere can cover on screen; then
    // makes the ranges and indices from them.
    void build(const LightDataBlock& lights, const glm::mat4& viewProjection, float near);
    // No light anywhere (a frame without a light block).
    void clear();
    // The tiles a sphere can cover: [x0, x1] x [y0, y1], or false when it is off screen.
    bool tileRange(const glm::vec3& centre, float radius, const glm::mat4& viewProjection, float near,
                   std::array<int, 4>& range) const;
};

} // namespace OrbEngine
