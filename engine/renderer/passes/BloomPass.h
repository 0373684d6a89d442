// The bloom chain: the bright parts of the lit image (above the camera's threshold) blurred over
// seven levels of halving size, downsampled level by level and summed back up into the largest.
// Owns the level textures and the framebuffer it retargets at each of them; resizing replaces
// the textures (the GL names change).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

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

    void resize(uint32_t width, uint32_t height);
    // Blurs `source` (a GL texture of the window's size) into the first level.
    void execute(uint32_t source);

    uint32_t result() const; // the first level's GL name
    std::array<std::unique_ptr<Texture2D>, 7> levels;

private:
    void createLevels(uint32_t width, uint32_t height);

    RenderPass downPass, upPass;
    std::unique_ptr<Framebuffer> target;
    std::unique_ptr<Material> empty;
};

} // namespace OrbEngine
