// Render passes, the GL state cache, the two draw operations and the GPU objects shared by the
// whole renderer (default textures, screen quad, sky cube, line and UI vertex arrays, the
// instance buffer). Every draw happens inside a pass: a program, a target and fixed-function
// state made current together. At most one pass is active at a time. The shared objects exist
// from window creation until the application releases them at shutdown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

namespace OrbEngine {

class Framebuffer;
class Material;
class Shader;
class Texture2D;
class TextureCube;
class VertexArray;

struct RenderPass {
    std::string name; // for statistics
    Shader* shader = nullptr;
    uint32_t depthFunction = 0x0201; // GL_LESS
    Framebuffer* framebuffer = nullptr;
    // The part of the target the pass draws and clears, from its bottom-left corner, in pixels;
    // 0 means the whole target.
    uint32_t areaWidth = 0;
    uint32_t areaHeight = 0;
    bool clearDepth = false;
    bool clearColor = false;
    bool clearStencil = false;
    bool cullBack = true;
    bool cullFront = false;
    bool depthTest = true;
    bool depthWrite = true;
    bool wireframe = false;
    bool blend = false;
    uint32_t blendEquation = 0x8006;    // GL_FUNC_ADD
    uint32_t blendSource = 0x0302;      // GL_SRC_ALPHA
    uint32_t blendDestination = 0x0303; // GL_ONE_MINUS_SRC_ALPHA
};

struct DrawCommand {
    VertexArray* vertexArray = nullptr;
    const Material* material = nullptr;
    uint32_t baseIndex = 0;
    uint32_t baseVertex = 0;
    uint32_t indexCount = 0;
    uint32_t instanceCount = 0;
    bool mirrored = false; // instances with a negative determinant: front faces wind clockwise
};

// Per-pass counters of the current frame, by pass name.
struct PassStats {
    std::string name;
    uint32_t draws = 0;
    uint64_t instances = 0;
    uint64_t triangles = 0;
    double gpuMilliseconds = 0.0; // only while timing is on (see PassTiming)
};

// How the passes' GPU time is measured.
enum class PassTiming {
    Off,          // not at all: a pass adds no GL call
    WaitForGpu,   // each pass waits for the GPU before and after it: this frame's time, slow
    TimerQueries, // a GPU timer query around each pass, read back frames later without waiting
};

namespace RenderCommand {

// Fatal "There already is an active RenderPass!" when a pass is active.
void beginRenderPass(RenderPass& pass);
// Fatal "There is no active RenderPass!" without an active pass.
void endRenderPass();
RenderPass* activePass();
// Makes `program` (a variant of the active pass's program) current for the rest of the pass:
// later draws apply their materials to it. Fatal without an active pass.
void switchProgram(Shader& program);

void drawFullscreenQuad(const Material& material);
// Puts this frame's model matrices of every batch in the instance buffer: one new store a frame.
void uploadInstances(const std::vector<glm::mat4>& matrices);
// How many matrices apart batches must start in that store (the driver's storage-buffer offset
// alignment over a matrix's 64 bytes, at least 1).
uint32_t instanceAlignment();
// Applies the material, binds the command's instanceCount matrices from `firstInstance` of the
// uploaded store to storage binding 0 and issues one indexed instanced draw.
void drawBatch(const DrawCommand& command, uint32_t firstInstance);
// Counts a draw made by a pass's own code (sky, lines, UI) in the statistics.
void countDraw(uint64_t instances, uint64_t triangles);

void createSharedObjects();
void releaseSharedObjects();
bool sharedObjectsExist();

uint32_t whiteTexture();
const Texture2D& whiteTexture2D();
const TextureCube& defaultCube();
const Texture2D& brdfLookupTexture();
VertexArray& screenQuad();
VertexArray& skyCube();
VertexArray& lineVertexArray();
VertexArray& circleVertexArray();
VertexArray& rectVertexArray();
VertexArray& textVertexArray();
uint32_t instanceBuffer();

// GL calls the state cache let through since start-up, per state, for tests.
struct StateCalls {
    uint32_t polygonMode = 0, cullEnable = 0, cullFace = 0, depthTest = 0, depthMask = 0, depthFunc = 0,
             blend = 0, blendEquation = 0, blendFunc = 0;
};
const StateCalls& stateCalls();

// Statistics of passes since the last reset, by name in the order the passes first ran. A reset
// starts a frame of statistics: counts go back to 0. With WaitForGpu a pass's gpuMilliseconds is
// its time since the reset; with TimerQueries it is the pass's time in the latest frame whose
// queries have finished (a frame or a few earlier), and a reset collects what has finished.
void resetPassStats();
// Changing the mode drops unfinished queries; Off releases nothing but issues no query.
void setPassTiming(PassTiming mode);
PassTiming passTiming();
const std::vector<PassStats>& passStats();
// Frames of timer queries read so far without first knowing that they had finished (such a read
// may wait for the GPU): only a frame whose slot the next frame needs, with every slot in flight.
uint64_t forcedTimerFrameReads();

} // namespace RenderCommand

} // namespace OrbEngine
