/*
 * Works out on the CPU which lights each screen tile has to shade. resize lays out the grid that
 * all the other steps index with, so it comes before build. build projects each light's bounding
 * sphere to a rectangle of tiles, sets the light's bit in their masks, then flattens the masks
 * into one index list with a start and two counts per tile. The masks are build's working state,
 * cleared at its start.
 */
#include "engine/renderer/LightTiles.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <glm/vec4.hpp>

namespace OrbEngine {

// With radius 10, a half angle of 0 gives a sphere of radius 5 centred 5 along the axis; at 60
// degrees (cosine 0.5) the centre is again 5 along, but the radius is 8.66. At 45 degrees both
// formulas give 0.707 times the range, so the bounds do not jump.
glm::vec4 spotLightBounds(const SpotLightEntry& light) {
    const glm::vec3 apex(light.position);
    const glm::vec3 axis(light.direction);
    const float length = glm::length(axis);
    const float cosOuter = std::cos(light.outerAngle);
    // Written as negated comparisons so that a NaN length or angle also takes this branch.
    if (!(length > 0.0f) || !(cosOuter > 0.0f))
        return {apex, light.radius};
    const glm::vec3 direction = axis / length;
    // Up to 45 degrees the sphere through the apex and the cap's rim is the smallest; beyond, the
    // one around the rim's circle.
    constexpr float Cos45 = 0.70710678f;
    if (cosOuter >= Cos45) {
        const float along = light.radius / (2.0f * cosOuter);
        return {apex + direction * along, along};
    }
    return {apex + direction * (light.radius * cosOuter),
            light.radius * std::sqrt(1.0f - cosOuter * cosOuter)};
}

void LightTiles::resize(int targetWidth, int targetHeight) {
    width = std::max(1, targetWidth);
    height = std::max(1, targetHeight);
    // Rounds up so a partial tile counts: with 32-pixel tiles, 100 pixels give (100 + 31) / 32 = 4
    // columns.
    tilesX = (width + LightTileSize - 1) / LightTileSize;
    tilesY = (height + LightTileSize - 1) / LightTileSize;
    masks.assign(static_cast<std::size_t>(tilesX * tilesY * 8), 0u);
    ranges.assign(static_cast<std::size_t>(tilesX * tilesY * 4), 0u);
    indices.clear();
}

void LightTiles::clear() {
    std::fill(masks.begin(), masks.end(), 0u);
    std::fill(ranges.begin(), ranges.end(), 0u);
    indices.clear();
}

bool LightTiles::tileRange(const glm::vec3& centre, float radius, const glm::mat4& viewProjection, float near,
                           std::array<int, 4>& range) const {
    // The eight corners of the sphere's box, projected: their rectangle holds the sphere. A
    // corner at or behind the near plane could land anywhere, so the whole screen counts.
    glm::vec2 lo(1e30f), hi(-1e30f);
    bool allBehind = true, anyBehind = false;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner = centre + radius * glm::vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        const glm::vec4 clip = viewProjection * glm::vec4(corner, 1.0f);
        if (clip.w <= near * 0.5f) {
            anyBehind = true;
            continue;
        }
        allBehind = false;
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        lo = glm::min(lo, ndc);
        hi = glm::max(hi, ndc);
    }
    if (allBehind)
        return false;
    if (anyBehind) {
        lo = glm::vec2(-1.0f);
        hi = glm::vec2(1.0f);
    }
    // Tested before the clamp below, which would otherwise pull an off-screen rectangle onto the
    // border tiles and mark them.
    if (hi.x < -1.0f || hi.y < -1.0f || lo.x > 1.0f || lo.y > 1.0f)
        return false;
    lo = glm::clamp(lo, glm::vec2(-1.0f), glm::vec2(1.0f));
    hi = glm::clamp(hi, glm::vec2(-1.0f), glm::vec2(1.0f));
    // As the shader finds a pixel's tile: its position in pixels over the tile size (with a partial
    // last tile, the tile count times the tile size is more than the target).
    auto tileOf = [](float ndc, int pixels, int tiles) {
        const float pixel = (ndc * 0.5f + 0.5f) * static_cast<float>(pixels);
        // The clamp matters at the far edge: ndc 1 on a 64-pixel target is pixel 64, tile 2 of
        // tiles 0 and 1.
        return std::clamp(static_cast<int>(std::floor(pixel / static_cast<float>(LightTileSize))), 0,
                          tiles - 1);
    };
    range = {tileOf(lo.x, width, tilesX), tileOf(hi.x, width, tilesX), tileOf(lo.y, height, tilesY),
             tileOf(hi.y, height, tilesY)};
    return true;
}

void LightTiles::build(const LightDataBlock& lights, const glm::mat4& viewProjection, float near) {
    std::fill(masks.begin(), masks.end(), 0u);
    auto mark = [&](const glm::vec4& position, float radius, int bit) {
        std::array<int, 4> range{};
        // A zero, negative or NaN radius marks nothing.
        if (!(radius > 0.0f) || !tileRange(glm::vec3(position), radius, viewProjection, near, range))
            return;
        const std::size_t word = static_cast<std::size_t>(bit / 32);
        const uint32_t flag = 1u << (bit % 32);
        for (int y = range[2]; y <= range[3]; ++y)
            for (int x = range[0]; x <= range[1]; ++x)
                masks[static_cast<std::size_t>(y * tilesX + x) * 8 + word] |= flag;
    };
    for (int i = 0; i < lights.pointLightCount; ++i)
        mark(lights.pointLights[i].position, lights.pointLights[i].radius, i);
    for (int i = 0; i < lights.spotLightCount; ++i) {
        const glm::vec4 bounds = spotLightBounds(lights.spotLights[i]);
        // Spot lights start at bit 128 whatever the number of point lights: spot light 5 is bit
        // 133, word 4, flag 1 << 5. Eight words hold 128 lights of each kind, and a higher index
        // would spill over.
        mark(bounds, bounds.w, 128 + i);
    }

    indices.clear();
    const std::size_t tiles = static_cast<std::size_t>(tilesX * tilesY);
    for (std::size_t tile = 0; tile < tiles; ++tile) {
        const uint32_t* words = &masks[tile * 8];
        uint32_t* range = &ranges[tile * 4];
        range[0] = static_cast<uint32_t>(indices.size());
        for (int kind = 0; kind < 2; ++kind) {
            const std::size_t before = indices.size();
            // bits &= bits - 1 drops the lowest set bit, so a tile's lights come out in ascending
            // order: 1010 in binary gives 1, then 3. Mask bit 128 + i turns into index
            // MaxPointLights + i here.
            for (int word = 0; word < 4; ++word)
                for (uint32_t bits = words[kind * 4 + word]; bits != 0; bits &= bits - 1)
                    indices.push_back(
                        static_cast<uint32_t>(kind * MaxPointLights + word * 32 + std::countr_zero(bits)));
            range[1 + kind] = static_cast<uint32_t>(indices.size() - before);
        }
        range[3] = 0;
    }
}

} // namespace OrbEngine
