// The user interface on top of the window: canvases collected into one batch per z-index (a
// vertex stream per element kind, the textures and font atlases they sample) and drawn in
// z order, circles, rectangles and texts each with one indexed draw. Owns the three UI passes
// and the vertex storage of past frames' batches, which later batches reuse.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/UiBatch.h"

namespace OrbEngine {

class Framebuffer;

class UiPass {
public:
    explicit UiPass(Framebuffer& windowTarget); // must outlive the pass

    // The batch of a z-index in `batches`, added (with storage kept from earlier frames) when new.
    UiBatch& batchFor(std::map<uint32_t, UiBatch>& batches, uint32_t zIndex);
    // Draws every batch in z order and empties the map (its batches' storage is kept).
    void execute(std::map<uint32_t, UiBatch>& batches);

private:
    RenderPass circlePass, rectPass, textPass;
    std::vector<UiBatch> spare;
};

} // namespace OrbEngine
