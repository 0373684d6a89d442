// Which point and spot lights can reach each 32x32-pixel tile of the screen, so the lighting
// pass shades a pixel with only the lights of its tile instead of every light of the scene.
// A tile holds eight 32-bit masks (256 bits): bits 0-127 name point lights by index, bits
// 128-255 spot lights. The CPU fills the masks from each light's bounding sphere projected to
// the screen; the pass uploads them as an RGBA32UI texture of two texels per tile.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/renderer/RenderBlocks.h"

namespace OrbEngine {

inline constexpr int LightTileSize = 32; // pixels; the shaders' LIGHT_TILE_SIZE

struct LightTiles {
    int width = 0; // pixels of the target
    int height = 0;
    int tilesX = 0; // columns of tiles, the last one partial when width is not a multiple of 32
    int tilesY = 0;
    std::vector<uint32_t> masks; // 8 words per tile, rows from the bottom of the screen

    // Sizes the grid for a target of width x height pixels (keeps storage across frames).
    void resize(int targetWidth, int targetHeight);
    // Clears the masks and marks, for every light, the tiles its sphere can cover on screen.
    void build(const LightDataBlock& lights, const glm::mat4& viewProjection, float near);
    // The tiles a sphere can cover: [x0, x1] x [y0, y1], or false when it is off screen.
    bool tileRange(const glm::vec3& centre, float radius, const glm::mat4& viewProjection, float near,
                   std::array<int, 4>& range) const;
};

} // namespace OrbEngine
