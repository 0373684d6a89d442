// The bloom chain: the bright parts of the lit image (above the camera's threshold) blurred over
// seven levels of halving size, downsampled level by level and summed back up into the largest.
// Owns the level textures and the framebuffer it retargets at each of them; resizing replaces
// the textures (the GL names change).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/renderer/RenderCommand.h"

namespace OrbEngine {

class Framebuffer;
class Material;
class Texture2D;

// Widths and heights of the seven bloom levels for a window size (never below 1).
std::array<glm::ivec2, 7> bloomLevelSizes(uint32_t width, uint32_t height);

class BloomPass {
public:
    BloomPass(uint32_t width, uint32_t height);
    ~BloomPass();
    BloomPass(const BloomPass&) = delete;
    BloomPass& operator=(const BloomPass&) = delete;

    // The levels are made for a source of width x height.
    void resize(uint32_t width, uint32_t height);
    // Blurs the part of `source` drawn this frame (FrameData's render size, from the bottom-left
    // corner) into the first level's part of bloomLevelSizes(render size)[0].
    void execute(const struct FrameData& frame, uint32_t source);

    uint32_t result() const; // the first level's GL name
    // Binds AreaData to the part of the first level the last execute drew, for the screen pass.
    void bindResultArea() const;
    std::array<std::unique_ptr<Texture2D>, 7> levels;
    std::array<glm::ivec2, 7> areas{}; // the part of each level the last execute drew

private:
    void createLevels(uint32_t width, uint32_t height);

    RenderPass firstDownPass, downPass, upPass;
    // AreaData for each draw's source: the scene's drawn part, then each level's, at offsets
    // `areaStride` apart (a new store each frame).
    uint32_t areaBuffer = 0;
    uint32_t areaStride = 0;
    std::vector<uint8_t> areaData; // kept for its capacity
    std::unique_ptr<Framebuffer> target;
    std::unique_ptr<Material> empty;
};

} // namespace OrbEngine
