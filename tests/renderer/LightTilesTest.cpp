#include "engine/renderer/LightTiles.h"

#include <algorithm>
#include <memory>
#include <random>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace OrbEngine;

namespace {

// A screen (640x320 by default: 20x10 tiles) seen by a camera at the origin looking down -Z.
struct TileFixture {
    int Width, Height;
    static constexpr float Near = 0.1f;
    glm::mat4 projection;
    glm::mat4 view =
        glm::lookAt(glm::vec3(0.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, -1.0f), glm::vec3(0, 1, 0));
    std::unique_ptr<LightDataBlock> lights = std::make_unique<LightDataBlock>();
    LightTiles tiles;

    explicit TileFixture(int width = 640, int height = 320)
        : Width(width), Height(height),
          projection(glm::perspective(glm::radians(60.0f),
                                      static_cast<float>(width) / static_cast<float>(height), Near, 100.0f)) {
        tiles.resize(Width, Height);
    }

    void addPoint(glm::vec3 at, float radius) {
        PointLightEntry& light = lights->pointLights[lights->pointLightCount++];
        light.position = glm::vec4(at, 1.0f);
        light.radius = radius;
    }
    void addSpot(glm::vec3 at, float radius) {
        SpotLightEntry& light = lights->spotLights[lights->spotLightCount++];
        light.position = glm::vec4(at, 1.0f);
        light.radius = radius;
    }
    void build() { tiles.build(*lights, projection * view, Near); }
    // Whether the tile's list names the light (bit: a point light's index, or 128 + a spot light's),
    // checked against its mask bit.
    bool marked(int tileX, int tileY, int bit) const {
        const std::size_t tile = static_cast<std::size_t>(tileY * tiles.tilesX + tileX);
        const bool inMask = tiles.masks[tile * 8 + static_cast<std::size_t>(bit / 32)] & (1u << (bit % 32));
        const uint32_t* range = &tiles.ranges[tile * 4];
        const uint32_t first = range[0] + (bit < 128 ? 0 : range[1]);
        const uint32_t count = bit < 128 ? range[1] : range[2];
        const auto begin = tiles.indices.begin() + first;
        const uint32_t index =
            bit < 128 ? static_cast<uint32_t>(bit) : MaxPointLights + static_cast<uint32_t>(bit - 128);
        const bool listed = std::find(begin, begin + count, index) != begin + count;
        EXPECT_EQ(listed, inMask) << "tile " << tileX << "," << tileY << " light bit " << bit;
        return listed;
    }
    int markedCount(int bit) const {
        int count = 0;
        for (int y = 0; y < tiles.tilesY; ++y)
            for (int x = 0; x < tiles.tilesX; ++x)
                count += marked(x, y, bit) ? 1 : 0;
        return count;
    }
    // Whether the view ray through pixel (px, py) (from the bottom left) meets the sphere.
    bool rayHits(float px, float py, glm::vec3 centre, float radius) const {
        const glm::vec2 ndc(px / Width * 2.0f - 1.0f, py / Height * 2.0f - 1.0f);
        const glm::vec4 far = glm::inverse(projection * view) * glm::vec4(ndc, 1.0f, 1.0f);
        const glm::vec3 direction = glm::normalize(glm::vec3(far) / far.w);
        const float along = glm::max(glm::dot(centre, direction), Near);
        return glm::length(centre - along * direction) <= radius || glm::length(centre) <= radius;
    }
};

} // namespace

TEST(LightTiles, GridCoversPartialTiles) {
    LightTiles tiles;
    tiles.resize(1280, 720);
    EXPECT_EQ(tiles.tilesX, 40);
    EXPECT_EQ(tiles.tilesY, 23); // 720 / 32 = 22.5: the top row is a partial tile
    EXPECT_EQ(tiles.masks.size(), 40u * 23u * 8u);
}

TEST(LightTiles, LightsOutOfViewMarkNothingAndEnclosingLightsMarkEverything) {
    TileFixture f;
    f.addPoint({0.0f, 0.0f, 5.0f}, 2.0f);   // behind the camera
    f.addPoint({40.0f, 0.0f, -5.0f}, 2.0f); // far to the right
    f.addPoint({0.0f, 0.0f, -3.0f}, 0.0f);  // no reach
    f.addPoint({0.5f, 0.0f, 0.5f}, 3.0f);   // the camera stands inside it
    f.addSpot({0.0f, 0.0f, -10.0f}, 1.0f);  // spot lights use bits from 128
    f.build();
    EXPECT_EQ(f.markedCount(0), 0);
    EXPECT_EQ(f.markedCount(1), 0);
    EXPECT_EQ(f.markedCount(2), 0);
    EXPECT_EQ(f.markedCount(3), 200);
    EXPECT_GT(f.markedCount(128), 0);
    EXPECT_LT(f.markedCount(128), 20);
    EXPECT_EQ(f.markedCount(4), 0);
}

// The masks may include tiles a light cannot reach, never leave out one it can: any pixel
// whose view ray meets a light's sphere lies in a tile that names the light. The shader finds a
// pixel's tile as its position over the tile size, so sizes that are not a multiple of the tile
// size (a partial last row or column) must agree too.
TEST(LightTiles, EveryPixelALightCanReachIsInAMarkedTile) {
    const glm::ivec2 sizes[] = {{640, 320}, {1280, 720}, {640, 360}, {480, 270}, {333, 97}};
    for (const glm::ivec2& size : sizes) {
        TileFixture f(size.x, size.y);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-12.0f, 12.0f), depth(-30.0f, 2.0f), radius(0.2f, 4.0f);
        std::vector<std::pair<glm::vec3, float>> spheres;
        for (int i = 0; i < 100; ++i) {
            spheres.push_back({{across(random), across(random) * 0.5f, depth(random)}, radius(random)});
            f.addPoint(spheres.back().first, spheres.back().second);
        }
        f.build();
        int missed = 0, covered = 0;
        for (int i = 0; i < 100; ++i)
            for (int py = 1; py < f.Height; py += 4)
                for (int px = 1; px < f.Width; px += 4)
                    if (f.rayHits(px + 0.5f, py + 0.5f, spheres[i].first, spheres[i].second)) {
                        ++covered;
                        missed += f.marked(px / LightTileSize, py / LightTileSize, i) ? 0 : 1;
                    }
        EXPECT_GT(covered, 1000) << size.x << "x" << size.y;
        EXPECT_EQ(missed, 0) << size.x << "x" << size.y;
    }
}

// A spot light's tiles come from the sphere around its cone: every point the light reaches
// (within its range and inside its cone) lies in that sphere, and a narrow cone's sphere is far
// smaller than the range sphere.
TEST(LightTiles, TheSphereAroundASpotLightsConeHoldsAllItReaches) {
    struct Row {
        float outerDegrees;
        float largestShare; // of the range radius
    };
    const Row rows[] = {{5, 0.51f},  {30, 0.58f}, {44, 0.70f}, {46, 0.72f},
                        {60, 0.87f}, {89, 1.0f},  {120, 1.0f}};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (const Row& row : rows) {
        SpotLightEntry light{};
        light.position = glm::vec4(1, 2, 3, 1);
        light.direction =
            glm::vec4(glm::normalize(glm::vec3(0.3f, -1.0f, 0.2f)) * 2.0f, 0); // not unit length
        light.radius = 5.0f;
        light.outerAngle = glm::radians(row.outerDegrees);
        const glm::vec4 bounds = spotLightBounds(light);
        EXPECT_LE(bounds.w, row.largestShare * light.radius) << row.outerDegrees;
        const glm::vec3 axis = glm::normalize(glm::vec3(light.direction));
        int inside = 0;
        for (int i = 0; i < 20000; ++i) {
            const glm::vec3 offset = glm::vec3(unit(random), unit(random), unit(random)) * light.radius;
            const float distance = glm::length(offset);
            if (distance > light.radius || glm::dot(offset, axis) < distance * std::cos(light.outerAngle))
                continue;
            ++inside;
            EXPECT_LE(glm::distance(glm::vec3(light.position) + offset, glm::vec3(bounds)),
                      bounds.w * 1.0001f)
                << row.outerDegrees << " degrees";
        }
        EXPECT_GT(inside, 5) << row.outerDegrees;
    }
    SpotLightEntry undirected{};
    undirected.position = glm::vec4(1, 2, 3, 1);
    undirected.radius = 4.0f;
    undirected.outerAngle = glm::radians(30.0f);
    EXPECT_EQ(spotLightBounds(undirected), glm::vec4(1, 2, 3, 4)) << "no direction: the range sphere";
}
