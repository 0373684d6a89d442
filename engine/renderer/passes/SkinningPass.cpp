#include "engine/renderer/passes/SkinningPass.h"

#include <epoxy/gl.h>

#include "assets/engine/shaders/bindings.h"
#include "engine/core/ResourceManager.h"
#include "engine/platform/GLContext.h"
#include "engine/renderer/FrameData.h"
#include "engine/renderer/Shader.h"

namespace OrbEngine {

namespace {
constexpr uint32_t BoneSlotBytes = MaxBones * sizeof(glm::mat4); // 6400
} // namespace

SkinningPass::SkinningPass() {
    glCreateBuffers(1, &boneBuffer);
    glNamedBufferData(boneBuffer, MaxSkinnedMeshes * BoneSlotBytes, nullptr, GL_DYNAMIC_DRAW);
}

SkinningPass::~SkinningPass() {
    if (GLContext::alive())
        glDeleteBuffers(1, &boneBuffer);
}

void SkinningPass::uploadBones(std::size_t job, const std::vector<glm::mat4>& bones) {
    // A frame's first upload gives the buffer a new store (the driver orphans the one the previous
    // frame's dispatches may still read); the frame's other jobs write their slots into it.
    if (job == 0)
        glNamedBufferData(boneBuffer, MaxSkinnedMeshes * BoneSlotBytes, nullptr, GL_DYNAMIC_DRAW);
    if (!bones.empty())
        glNamedBufferSubData(boneBuffer, static_cast<GLintptr>(job * BoneSlotBytes),
                             static_cast<GLsizeiptr>(bones.size() * sizeof(glm::mat4)), bones.data());
}

void SkinningPass::execute(const std::vector<SkinningJob>& jobs) {
    if (jobs.empty())
        return;
    ComputeShader* skinning = ResourceManager::current().get<ComputeShader>("skinning");
    glUseProgram(skinning->program);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, ORB_BONE_BUFFER, boneBuffer);
    const GLint componentIndex = skinning->uniformLocation("u_ComponentIndex");
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const SkinningJob& job = jobs[i];
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, ORB_INFLUENCE_BUFFER, job.boneInfluenceBuffer);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, ORB_SOURCE_VERTEX_BUFFER, job.sourceVertexBuffer);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, ORB_DESTINATION_VERTEX_BUFFER,
                         job.destinationVertexBuffer);
        glUniform1i(componentIndex, static_cast<GLint>(i));
        glDispatchCompute(job.vertexCount / 32 + 1, 1, 1);
    }
    // The dispatches write separate buffers: one barrier before the draws read them all.
    glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT);
}

} // namespace OrbEngine
