/*
 * Refreshes one material from the frame's environment settings, then draws a cube with it into the
 * target given at construction, with the pass area set to this frame's render size.
 */
#include "engine/renderer/passes/SkyPass.h"

#include <epoxy/gl.h>

#include "assets/engine/shaders/bindings.h"
#include "engine/core/ResourceManager.h"
#include "engine/renderer/FrameData.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/VertexArray.h"

namespace OrbEngine {

SkyPass::SkyPass(Framebuffer& target) {
    pass.name = "sky";
    pass.shader = ResourceManager::current().get<Shader>("skybox");
    pass.framebuffer = &target;
    // A sky fragment at the far plane has depth 1, equal to a buffer cleared to 1, so a strict
    // less-than test would reject it.
    pass.depthFunction = GL_LEQUAL;
    material = std::make_unique<Material>("skyboxMaterial");
}

SkyPass::~SkyPass() = default;

void SkyPass::execute(const FrameData& frame) {
    material->textures["u_Texture"] = {frame.prefilterTexture, ORB_SOURCE_UNIT};
    material->floats["u_Intensity"] = frame.environmentIntensity;
    material->floats["u_Lod"] = frame.skyLod;
    pass.areaWidth = frame.renderWidth;
    pass.areaHeight = frame.renderHeight;
    RenderCommand::beginRenderPass(pass);
    material->apply(*pass.shader);
    RenderCommand::skyCube().bind();
    // Six faces of two triangles make 36 indices, counted below as 12 triangles.
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_INT, nullptr);
    RenderCommand::countDraw(1, 12);
    RenderCommand::endRenderPass();
}

} // namespace OrbEngine
