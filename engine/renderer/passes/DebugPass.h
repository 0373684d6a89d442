// The debug overlays, drawn into the lighting pass's target: physics collider outlines (green
// wireframe, through walls), vertex normals (red, hidden by nearer surfaces) and line segments.
// Each runs only while its switch is on. Owns the three passes' materials.
#pragma once

#include <memory>
#include <vector>

#include "engine/renderer/RenderCommand.h"

namespace OrbEngine {

class Framebuffer;
class Material;
struct FrameData;

struct DebugSwitches {
    bool colliders = false;
    bool normals = false;
    bool lines = false;
};

class DebugPass {
public:
    explicit DebugPass(Framebuffer& target); // must outlive the pass
    ~DebugPass();
    void execute(const FrameData& frame, const DebugSwitches& switches);

    std::unique_ptr<Material> colliderMaterial; // its id keys the collider batches

private:
    RenderPass colliderPass, normalsPass, linesPass;
    std::unique_ptr<Material> normalsMaterial;
    std::vector<float> lineStream; // kept between frames for its capacity
};

} // namespace OrbEngine
