/*
 * Draws up to three overlays into a framebuffer owned elsewhere, each behind its own switch. The
 * constructor fixes the state of the three passes, and execute gives them the frame's render size
 * before running those switched on. Colliders are drawn from their own batches, normals by drawing
 * the opaque batches again with another material, and lines from a float stream rebuilt each time.
 */
#include "engine/renderer/passes/DebugPass.h"

#include <epoxy/gl.h>

#include "engine/core/ResourceManager.h"
#include "engine/renderer/FrameData.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/VertexArray.h"

namespace OrbEngine {

namespace {
Shader* program(const char* name) {
    return ResourceManager::current().get<Shader>(name);
}
} // namespace

DebugPass::DebugPass(Framebuffer& target) {
    colliderPass.name = "colliders";
    colliderPass.shader = program("physicsColliders");
    colliderPass.framebuffer = &target;
    colliderPass.depthTest = colliderPass.depthWrite = false;
    colliderPass.wireframe = true;
    colliderMaterial = std::make_unique<Material>("PhysicsColliderDebugMaterial");
    colliderMaterial->vec3s["u_Color"] = glm::vec3(0, 1, 0);

    normalsPass.name = "normals";
    normalsPass.shader = program("normalsVisualize");
    normalsPass.framebuffer = &target;
    // The overlay leaves the target's depth as it found it, so it cannot hide what is drawn later.
    normalsPass.depthWrite = false;
    normalsMaterial = std::make_unique<Material>("NormalsDebugMaterial");
    normalsMaterial->vec3s["u_Color"] = glm::vec3(1, 0, 0);

    linesPass.name = "lines";
    linesPass.shader = program("lines");
    linesPass.framebuffer = &target;
    linesPass.depthWrite = false;
}

// Defined here because the header only declares Material, and unique_ptr needs the complete type
// to delete it.
DebugPass::~DebugPass() = default;

void DebugPass::execute(const FrameData& frame, const DebugSwitches& switches) {
    for (RenderPass* pass : {&colliderPass, &normalsPass, &linesPass}) {
        pass->areaWidth = frame.renderWidth;
        pass->areaHeight = frame.renderHeight;
    }
    if (switches.colliders) {
        RenderCommand::beginRenderPass(colliderPass);
        for (const DrawList::Batch& batch : frame.colliders.batches)
            RenderCommand::drawBatch(batch.command, batch.first);
        RenderCommand::endRenderPass();
    }
    if (switches.normals) {
        RenderCommand::beginRenderPass(normalsPass);
        for (const DrawList::Batch& batch : frame.opaque.batches) {
            // The swap is made on a copy, so the frame's own batch keeps its material.
            DrawCommand normals = batch.command;
            normals.material = normalsMaterial.get();
            RenderCommand::drawBatch(normals, batch.first);
        }
        RenderCommand::endRenderPass();
    }
    if (switches.lines) {
        RenderCommand::beginRenderPass(linesPass);
        if (!frame.lines.empty()) {
            lineStream.clear();
            // Each line becomes two vertices of six floats, position then colour, with the colour
            // repeated so that it is constant along the segment. Three lines give 36 floats and 6
            // vertices.
            for (const DebugLine& line : frame.lines)
                lineStream.insert(lineStream.end(), {line.start.x, line.start.y, line.start.z, line.color.r,
                                                     line.color.g, line.color.b, line.end.x, line.end.y,
                                                     line.end.z, line.color.r, line.color.g, line.color.b});
            VertexArray& array = RenderCommand::lineVertexArray();
            array.bind();
            array.vertexBuffers.front()->setData(lineStream.data(), lineStream.size() * sizeof(float));
            glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(frame.lines.size() * 2));
            // The direct GL call above does not go through RenderCommand's draw functions, so the
            // draw is counted by hand.
            RenderCommand::countDraw(1, 0);
        }
        RenderCommand::endRenderPass();
    }
}

} // namespace OrbEngine
