// Canvas submission and the UI draw step of the renderer.
#include "engine/renderer/Renderer.h"
#include "engine/ui/UiCanvasComponent.h"

namespace OrbEngine {

void Renderer::submitCanvas(UiCanvasComponent&) {}

void Renderer::drawUiBatches() {}

} // namespace OrbEngine
