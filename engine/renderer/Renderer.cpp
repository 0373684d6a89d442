#include "engine/renderer/Renderer.h"

#include <epoxy/gl.h>

#include "engine/core/Log.h"

namespace OrbEngine {

Renderer::Renderer(uint32_t w, uint32_t h) : width(w), height(h) {}

Renderer::~Renderer() = default;

void Renderer::beginScene(const CameraComponent&, const glm::mat4&, const SceneLightData&,
                          const EnvironmentData&) {
    if (rendering)
        FatalError("Already Rendering Scene!");
    if (!scene)
        FatalError("No active Scene!");
    rendering = true;
    if (resizePending && width != 0 && height != 0)
        resizePending = false;
}

void Renderer::submitMesh(MeshVertices&, const std::vector<uint32_t>&, Material*, bool, const glm::mat4&) {}

void Renderer::submitAnimatedMesh(MeshVertices&, const std::vector<uint32_t>&, Material*, bool,
                                  const glm::mat4&, const std::vector<glm::mat4>&, VertexArray&) {}

void Renderer::submitCanvas(UiCanvasComponent&) {}

void Renderer::submitCollider(MeshVertices&, const glm::mat4&) {}

void Renderer::endScene() {
    if (!rendering)
        FatalError("Not actively rendering!");
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glClearColor(0.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    rendering = false;
}

} // namespace OrbEngine
