// The sky: the environment cube drawn at the far plane wherever the scene left the depth
// buffer empty, into the lighting pass's target. Owns its material.
#pragma once

#include <memory>

#include "engine/renderer/RenderCommand.h"

namespace OrbEngine {

class Framebuffer;
class Material;
struct FrameData;

class SkyPass {
public:
    explicit SkyPass(Framebuffer& target); // must outlive the pass
    ~SkyPass();
    void execute(const FrameData& frame);

private:
    RenderPass pass;
    std::unique_ptr<Material> material;
};

} // namespace OrbEngine
