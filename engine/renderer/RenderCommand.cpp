/*
 * Issues the renderer's OpenGL calls and holds the state behind them: the one active pass, a copy
 * of the GL render state, the shared objects and the statistics per pass. beginRenderPass binds
 * program and target, changes only the state that differs from the copy, and clears; draws then
 * use the active pass until endRenderPass. createSharedObjects must come first, since it also puts
 * GL into the state the copy starts from. With timer queries on, resetPassStats closes each frame
 * of queries, and GPU times may arrive frames later.
 */
#include "engine/renderer/RenderCommand.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>

#include <epoxy/gl.h>

#include "assets/engine/shaders/bindings.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/GLContext.h"
#include "engine/renderer/Framebuffer.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/VertexArray.h"

namespace OrbEngine {

namespace {

// What GL is set to, as far as applyState knows. The defaults here must equal the initial state
// set in createSharedObjects. Code that changes any of these settings directly has to restore
// them, or applyState will skip a call that is needed.
struct StateCache {
    bool wireframe = false;
    bool cullBack = true;
    bool cullFront = false;
    bool depthTest = true;
    bool depthWrite = true;
    GLenum depthFunction = GL_LESS;
    bool blend = false;
    GLenum blendEquation = GL_FUNC_ADD;
    GLenum blendSource = GL_SRC_ALPHA;
    GLenum blendDestination = GL_ONE_MINUS_SRC_ALPHA;
};

struct SharedObjects {
    std::unique_ptr<VertexArray> screenQuad;
    std::unique_ptr<VertexArray> skyCube;
    std::unique_ptr<VertexArray> lines;
    std::unique_ptr<VertexArray> circles;
    std::unique_ptr<VertexArray> rects;
    std::unique_ptr<VertexArray> texts;
    std::unique_ptr<Texture2D> white;
    std::unique_ptr<TextureCube> defaultCube;
    std::unique_ptr<Texture2D> brdf;
    // A plain GL name, unlike the owning pointers above, so releaseSharedObjects deletes it by
    // hand.
    GLuint instanceBuffer = 0;
};

// Borrowed from the caller, who must keep the pass alive until endRenderPass.
RenderPass* active = nullptr;
StateCache cache;
RenderCommand::StateCalls calls;
std::unique_ptr<SharedObjects> shared;

PassTiming timing = PassTiming::Off;
// Entries are added but never removed, so an index into this list stays valid while timer queries
// are in flight.
std::vector<PassStats> stats;
// Points into `stats`, which may move when an entry is added. That happens only in
// beginRenderPass, just before this is set, and endRenderPass sets it back to null.
PassStats* currentStats = nullptr;
std::chrono::steady_clock::time_point passStart;

// Timer queries of one frame of statistics: a pool of query objects (reused frame after frame)
// and, for each one begun this frame, the statistics entry it times.
struct TimerFrame {
    std::vector<GLuint> queries;
    std::vector<std::size_t> passOf;
    // Entries below this in both vectors belong to the frame being recorded; those above are idle
    // query objects waiting for reuse.
    std::size_t used = 0;
    bool pending = false; // ended, results not read yet
};
// The GPU may run a few frames behind; a frame's slot is reused only after its results are read.
constexpr std::size_t TimerFrameCount = 4;
std::array<TimerFrame, TimerFrameCount> timerFrames;
std::size_t currentTimerFrame = 0;
// Kept apart from the timing mode so that endRenderPass ends a query it finds open even if the
// mode changed during the pass.
bool timerQueryOpen = false;
uint64_t forcedTimerReads = 0;

// OpenGL allows one GL_TIME_ELAPSED query at a time, which holds because passes cannot nest. The
// pass is remembered by index, not by pointer, since `stats` may move before the result is read.
void beginTimerQuery(std::size_t statsIndex) {
    TimerFrame& frame = timerFrames[currentTimerFrame];
    if (frame.used == frame.queries.size()) {
        GLuint query = 0;
        glCreateQueries(GL_TIME_ELAPSED, 1, &query);
        frame.queries.push_back(query);
        frame.passOf.push_back(0);
    }
    frame.passOf[frame.used] = statsIndex;
    glBeginQuery(GL_TIME_ELAPSED, frame.queries[frame.used]);
    ++frame.used;
    timerQueryOpen = true;
}

// Reads a finished frame's queries into the statistics: each pass gets the sum of its queries in
// that frame (a pass may run several times a frame), and a pass that did not run in it gets 0.
void readTimerFrame(TimerFrame& frame) {
    for (PassStats& s : stats)
        s.gpuMilliseconds = 0.0;
    for (std::size_t i = 0; i < frame.used; ++i) {
        GLuint64 nanoseconds = 0;
        // Asking for GL_QUERY_RESULT waits until the GPU has the answer. Nanoseconds become
        // milliseconds: two queries of 1,500,000 for one pass add up to 3.0.
        glGetQueryObjectui64v(frame.queries[i], GL_QUERY_RESULT, &nanoseconds);
        if (const std::size_t pass = frame.passOf[i]; pass < stats.size())
            stats[pass].gpuMilliseconds += static_cast<double>(nanoseconds) * 1e-6;
    }
    frame.used = 0;
    frame.pending = false;
}

// Tests only the last query begun, as the earlier ones finish before it. The frame needs at least
// one query, which closeTimerFrame ensures by marking only such frames pending.
bool timerFrameFinished(const TimerFrame& frame) {
    GLuint available = GL_FALSE;
    glGetQueryObjectuiv(frame.queries[frame.used - 1], GL_QUERY_RESULT_AVAILABLE, &available);
    return available == GL_TRUE;
}

// Ends the current frame of queries and reads, oldest first, every frame that has finished. Only
// the slot the next frame will use is read even if it means waiting, and only when it is still
// pending: then the GPU is TimerFrameCount frames behind.
void closeTimerFrame() {
    TimerFrame& closing = timerFrames[currentTimerFrame];
    // A frame without queries does not use up a slot.
    if (closing.used == 0)
        return;
    closing.pending = true;
    currentTimerFrame = (currentTimerFrame + 1) % TimerFrameCount;
    // After the step above, the current slot is the oldest: closing slot 2 makes 3 current, and
    // the visit runs 3, 0, 1, 2. When several frames are read in one call, the newest one's
    // numbers remain, because readTimerFrame starts from zero.
    for (std::size_t k = 0; k < TimerFrameCount; ++k) {
        TimerFrame& frame = timerFrames[(currentTimerFrame + k) % TimerFrameCount];
        if (!frame.pending)
            continue;
        // This slot has to be emptied now, or the next frame's queries would be appended to the
        // old ones.
        const bool reusedNext = k == 0;
        // Stops instead of skipping ahead: the slots that follow are newer, and reading one first
        // would let an older frame overwrite its numbers later.
        if (!reusedNext && !timerFrameFinished(frame))
            break;
        if (reusedNext)
            ++forcedTimerReads;
        readTimerFrame(frame);
    }
}

// Forgets results not read yet but keeps the query objects; beginning a query again discards its
// old result.
void dropTimerFrames() {
    for (TimerFrame& frame : timerFrames) {
        frame.used = 0;
        frame.pending = false;
    }
}

void deleteTimerQueries() {
    for (TimerFrame& frame : timerFrames) {
        // With the context gone its query objects are gone too, so only the bookkeeping is reset.
        if (!frame.queries.empty() && GLContext::alive())
            glDeleteQueries(static_cast<GLsizei>(frame.queries.size()), frame.queries.data());
        frame = TimerFrame{};
    }
    timerQueryOpen = false;
}

// Passes with the same name share one entry, and entries stand in the order in which their names
// first ran. The reference holds only until the next entry is added.
PassStats& statsFor(const std::string& name) {
    for (PassStats& s : stats)
        if (s.name == name)
            return s;
    stats.push_back(PassStats{name});
    return stats.back();
}

void setFlag(GLenum capability, bool enabled) {
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

// Each block compares with the cache, calls GL only on a difference, then updates the cache and
// the call count. A new state field needs all of these, plus a matching initial value in
// createSharedObjects.
void applyState(const RenderPass& pass) {
    if (pass.wireframe != cache.wireframe) {
        glPolygonMode(GL_FRONT_AND_BACK, pass.wireframe ? GL_LINE : GL_FILL);
        cache.wireframe = pass.wireframe;
        ++calls.polygonMode;
    }
    if (pass.cullBack != cache.cullBack || pass.cullFront != cache.cullFront) {
        // Turning culling off leaves the culled face as it was. That does no harm, because turning
        // either flag on later names the face again.
        setFlag(GL_CULL_FACE, pass.cullBack || pass.cullFront);
        ++calls.cullEnable;
        if (pass.cullBack) {
            glCullFace(GL_BACK);
            ++calls.cullFace;
        }
        if (pass.cullFront) {
            glCullFace(GL_FRONT);
            ++calls.cullFace;
        }
        cache.cullBack = pass.cullBack;
        cache.cullFront = pass.cullFront;
    }
    if (pass.depthTest != cache.depthTest) {
        setFlag(GL_DEPTH_TEST, pass.depthTest);
        cache.depthTest = pass.depthTest;
        ++calls.depthTest;
    }
    if (pass.depthWrite != cache.depthWrite) {
        glDepthMask(pass.depthWrite ? GL_TRUE : GL_FALSE);
        cache.depthWrite = pass.depthWrite;
        ++calls.depthMask;
    }
    if (pass.depthFunction != cache.depthFunction) {
        glDepthFunc(pass.depthFunction);
        cache.depthFunction = pass.depthFunction;
        ++calls.depthFunc;
    }
    if (pass.blend != cache.blend) {
        setFlag(GL_BLEND, pass.blend);
        cache.blend = pass.blend;
        ++calls.blend;
    }
    if (pass.blendEquation != cache.blendEquation) {
        glBlendEquation(pass.blendEquation);
        cache.blendEquation = pass.blendEquation;
        ++calls.blendEquation;
    }
    if (pass.blendSource != cache.blendSource || pass.blendDestination != cache.blendDestination) {
        glBlendFunc(pass.blendSource, pass.blendDestination);
        cache.blendSource = pass.blendSource;
        cache.blendDestination = pass.blendDestination;
        ++calls.blendFunc;
    }
}

void requireActivePass() {
    if (!active)
        FatalError("There is no active RenderPass!");
}

// The vertex buffer starts empty and is filled anew as the UI is drawn; the index pattern is
// uploaded once and stays.
std::unique_ptr<VertexArray> makeUiArray(std::initializer_list<BufferElement> layout,
                                         const std::vector<uint32_t>& quadIndices) {
    auto array = std::make_unique<VertexArray>();
    auto buffer = std::make_shared<VertexBuffer>(0, VertexBuffer::Usage::Dynamic);
    buffer->setLayout(layout);
    array->addVertexBuffer(buffer);
    array->setIndexBuffer(quadIndices.data(), quadIndices.size());
    return array;
}

} // namespace

namespace RenderCommand {

// Timing starts before the binds and clears, so their cost counts towards the pass.
void beginRenderPass(RenderPass& pass) {
    if (active)
        FatalError("There already is an active RenderPass!");
    active = &pass;
    currentStats = &statsFor(pass.name);
    if (timing == PassTiming::WaitForGpu) {
        // Waits for work issued earlier, so that it is not charged to this pass.
        glFinish();
        passStart = std::chrono::steady_clock::now();
    } else if (timing == PassTiming::TimerQueries) {
        beginTimerQuery(static_cast<std::size_t>(currentStats - stats.data()));
    }

    // A pass may start without a shader, but then needs switchProgram before its first draw, since
    // the draw functions dereference the pass's shader.
    glUseProgram(pass.shader ? pass.shader->program : 0);
    const FramebufferSpecification& target = pass.framebuffer->specification;
    glBindFramebuffer(GL_FRAMEBUFFER, target.isDefaultTarget ? 0 : pass.framebuffer->id);
    // An area of 0 means the whole target, and a larger one is cut to it: on a target 1920 wide, 0
    // gives 1920, 960 gives 960 and 4000 gives 1920.
    const GLsizei width =
        static_cast<GLsizei>(pass.areaWidth ? std::min(pass.areaWidth, target.width) : target.width);
    const GLsizei height =
        static_cast<GLsizei>(pass.areaHeight ? std::min(pass.areaHeight, target.height) : target.height);
    glViewport(0, 0, width, height);
    applyState(pass);

    // Clears keep to the pass's area: the rest of the target is not drawn this frame.
    const bool part =
        width < static_cast<GLsizei>(target.width) || height < static_cast<GLsizei>(target.height);
    const bool clears = pass.clearColor || pass.clearDepth || pass.clearStencil;
    // glClear ignores the viewport, so only the scissor keeps it inside the area. The scissor test
    // is not part of the state cache and is switched off again below; left on, it would cut off
    // later passes.
    if (clears && part) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, width, height);
    }
    if (pass.clearColor) {
        glClearColor(target.clearColor[0], target.clearColor[1], target.clearColor[2], target.clearColor[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The depth clear obeys the depth mask applyState has just set, so it takes effect only in a
    // pass with depthWrite on.
    if (pass.clearDepth)
        glClear(GL_DEPTH_BUFFER_BIT);
    if (pass.clearStencil)
        glClear(GL_STENCIL_BUFFER_BIT);
    if (clears && part)
        glDisable(GL_SCISSOR_TEST);
}

void endRenderPass() {
    requireActivePass();
    if (timing == PassTiming::WaitForGpu && currentStats) {
        // Waits for the pass's own work before reading the clock. The time is added, not assigned,
        // as a pass may run several times between two calls of resetPassStats.
        glFinish();
        currentStats->gpuMilliseconds +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - passStart).count();
    }
    if (timerQueryOpen) {
        glEndQuery(GL_TIME_ELAPSED);
        timerQueryOpen = false;
    }
    active = nullptr;
    currentStats = nullptr;
}

RenderPass* activePass() {
    return active;
}

// Writes the new program into the pass itself, so later draws send their materials to it and the
// caller's RenderPass still holds it after the pass ends.
void switchProgram(Shader& program) {
    requireActivePass();
    if (active->shader == &program)
        return;
    active->shader = &program;
    glUseProgram(program.program);
}

// `triangles` is the total over all instances. Outside a pass the call does nothing.
void countDraw(uint64_t instances, uint64_t triangles) {
    if (!currentStats)
        return;
    currentStats->draws += 1;
    currentStats->instances += instances;
    currentStats->triangles += triangles;
}

void drawFullscreenQuad(const Material& material) {
    requireActivePass();
    material.apply(*active->shader);
    shared->screenQuad->bind();
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    countDraw(1, 2);
}

// Replaces the whole buffer, so the matrices of all batches drawn from one upload go in together,
// and drawBatch picks out its part by firstInstance.
void uploadInstances(const std::vector<glm::mat4>& matrices) {
    // Never empty: a binding needs a store.
    static const glm::mat4 identity(1.0f);
    glNamedBufferData(shared->instanceBuffer,
                      static_cast<GLsizeiptr>(std::max<std::size_t>(matrices.size(), 1) * sizeof(glm::mat4)),
                      matrices.empty() ? &identity : matrices.data(), GL_DYNAMIC_DRAW);
}

// How many matrices a batch's start must be a multiple of, since glBindBufferRange accepts only
// aligned offsets. An alignment of 256 bytes gives (256 + 63) / 64 = 4; one of 16 gives 1. GL is
// asked once, at the first call, which needs a current context.
uint32_t instanceAlignment() {
    static const uint32_t matrices = [] {
        GLint bytes = 16;
        glGetIntegerv(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT, &bytes);
        const auto size = static_cast<GLint>(sizeof(glm::mat4));
        return static_cast<uint32_t>(std::max<GLint>(1, (bytes + size - 1) / size));
    }();
    return matrices;
}

void drawBatch(const DrawCommand& command, uint32_t firstInstance) {
    requireActivePass();
    command.material->apply(*active->shader);
    command.vertexArray->bind();
    // Binds from the batch's first matrix, so the shader counts instances from 0 in every batch:
    // firstInstance 4 starts at byte 256. The size is kept above zero because GL rejects an empty
    // range.
    glBindBufferRange(GL_SHADER_STORAGE_BUFFER, ORB_INSTANCE_BUFFER, shared->instanceBuffer,
                      static_cast<GLintptr>(firstInstance) * static_cast<GLintptr>(sizeof(glm::mat4)),
                      static_cast<GLsizeiptr>(std::max(command.instanceCount, 1u) * sizeof(glm::mat4)));
    // A mirroring transform reverses the winding of its triangles, and without this the wrong
    // faces would be culled. The cache does not track the front face, so it goes back to
    // counter-clockwise right after the draw.
    if (command.mirrored)
        glFrontFace(GL_CW);
    // GL takes the index offset in bytes, 4 per index: baseIndex 36 becomes 144. baseVertex is
    // added to each index, so a sub-mesh's indices can count from its own first vertex.
    glDrawElementsInstancedBaseVertex(
        GL_TRIANGLES, static_cast<GLsizei>(command.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<uintptr_t>(command.baseIndex) * 4),
        static_cast<GLsizei>(command.instanceCount), static_cast<GLint>(command.baseVertex));
    if (command.mirrored)
        glFrontFace(GL_CCW);
    countDraw(command.instanceCount, static_cast<uint64_t>(command.indexCount / 3) * command.instanceCount);
}

void createSharedObjects() {
    shared = std::make_unique<SharedObjects>();

    // Screen quad: position, texture coordinate.
    const float quad[] = {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1, -1, 1, 0, 0, 1};
    // Both triangles run counter-clockwise, the first through (-1, -1), (1, -1), (1, 1), so the
    // quad is kept when back faces are culled.
    const uint32_t quadIndices[] = {0, 1, 2, 2, 3, 0};
    shared->screenQuad = std::make_unique<VertexArray>();
    auto quadBuffer = std::make_shared<VertexBuffer>(quad, sizeof quad);
    quadBuffer->setLayout({{ShaderDataType::Float3, true}, {ShaderDataType::Float2, true}});
    shared->screenQuad->addVertexBuffer(quadBuffer);
    shared->screenQuad->setIndexBuffer(quadIndices, 6);

    // Sky cube: counter-clockwise seen from inside.
    const float cube[] = {-1, 1, 1, -1, -1, 1, 1, 1, 1, 1, -1, 1, 1, 1, -1, 1, -1, -1, -1, 1, -1, -1, -1, -1};
    const uint32_t cubeIndices[] = {7, 5, 4, 4, 6, 7, 3, 2, 4, 4, 5, 3, 1, 7, 0, 0, 7, 6,
                                    0, 2, 3, 3, 1, 0, 6, 4, 0, 0, 4, 2, 1, 3, 7, 5, 7, 3};
    shared->skyCube = std::make_unique<VertexArray>();
    auto cubeBuffer = std::make_shared<VertexBuffer>(cube, sizeof cube);
    cubeBuffer->setLayout({{ShaderDataType::Float3}});
    shared->skyCube->addVertexBuffer(cubeBuffer);
    shared->skyCube->setIndexBuffer(cubeIndices, 36);

    // Has no index buffer, so lines are drawn straight from their vertices.
    shared->lines = std::make_unique<VertexArray>();
    auto lineBuffer = std::make_shared<VertexBuffer>(0, VertexBuffer::Usage::Dynamic);
    lineBuffer->setLayout({{ShaderDataType::Float3}, {ShaderDataType::Float3}});
    shared->lines->addVertexBuffer(lineBuffer);

    // The UI draws quads: indices 4q, 4q+1, 4q+2, 4q+2, 4q+3, 4q for 5000 quads.
    std::vector<uint32_t> quadPattern;
    // 5000 quads of 6 indices. A single UI draw can therefore hold at most 5000 quads, or 20000
    // vertices.
    quadPattern.reserve(30000);
    for (uint32_t q = 0; q < 5000; ++q)
        for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u})
            quadPattern.push_back(4 * q + i);
    using T = ShaderDataType;
    // Code that fills these three buffers must write its vertices in exactly this order of fields;
    // a circle vertex, for one, is 15 floats.
    shared->circles =
        makeUiArray({{T::Float4}, {T::Float4}, {T::Float4}, {T::Float}, {T::Float}, {T::Float}}, quadPattern);
    shared->rects = makeUiArray({{T::Float4}, {T::Float4}, {T::Float4}, {T::Float2}, {T::Float}, {T::Float}},
                                quadPattern);
    shared->texts = makeUiArray({{T::Float4}, {T::Float4}, {T::Float}}, quadPattern);
    // The index buffer binding belongs to the bound vertex array, so none is left bound for later
    // code to alter.
    glBindVertexArray(0);

    // Initial state, mirrored by the cache.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Filters across the edges of cube map faces, which would otherwise show as seams.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    // Rows of 3-component and single-channel images are not 4-byte aligned.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Needed when the objects are created a second time: the cache may still describe an earlier
    // context.
    cache = StateCache{};

    const uint8_t whitePixel[] = {255, 255, 255, 255};
    shared->white =
        std::make_unique<Texture2D>(whitePixel, 1, 1, TextureFilter::Nearest, TextureWrap::ClampToEdge);

    shared->defaultCube = std::make_unique<TextureCube>(TextureFormat::RGBA8, 1, 1, TextureFilter::Nearest);
    const uint8_t black[] = {0, 0, 0, 255};
    // The six face targets are consecutive GL constants. glTexSubImage2D writes to the bound
    // texture, so this relies on the TextureCube constructor leaving its texture bound.
    for (int face = 0; face < 6; ++face)
        glTexSubImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, 0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                        black);

    const std::string brdfPath = enginePath("ibl_brdf_lut.png");
    shared->brdf =
        std::make_unique<Texture2D>(brdfPath, false, TextureWrap::ClampToEdge, TextureFilter::Linear, 1.0f);
    // Not fatal: the texture object exists either way, so brdfLookupTexture() still has something
    // to return.
    if (!shared->brdf->loaded)
        ORB_ERROR("BRDF lookup image '{0}' could not be loaded; reflections will be dark", brdfPath);

    glCreateBuffers(1, &shared->instanceBuffer);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, ORB_INSTANCE_BUFFER, shared->instanceBuffer);
}

// Can be called twice or without a prior create: the queries are then already empty and `shared`
// is null. Timer queries go first because they exist independently of `shared`.
void releaseSharedObjects() {
    deleteTimerQueries();
    if (!shared)
        return;
    if (GLContext::alive() && shared->instanceBuffer)
        glDeleteBuffers(1, &shared->instanceBuffer);
    shared.reset();
}

bool sharedObjectsExist() {
    return shared != nullptr;
}

// Gives 0 when there are no shared objects, so materials can be built without them.
uint32_t whiteTexture() {
    return shared ? shared->white->id : 0;
}
// This and the accessors below dereference `shared`, so they may be called only between
// createSharedObjects and releaseSharedObjects, and what they return ends with the release.
const Texture2D& whiteTexture2D() {
    return *shared->white;
}
const TextureCube& defaultCube() {
    return *shared->defaultCube;
}
const Texture2D& brdfLookupTexture() {
    return *shared->brdf;
}
VertexArray& screenQuad() {
    return *shared->screenQuad;
}
VertexArray& skyCube() {
    return *shared->skyCube;
}
VertexArray& lineVertexArray() {
    return *shared->lines;
}
VertexArray& circleVertexArray() {
    return *shared->circles;
}
VertexArray& rectVertexArray() {
    return *shared->rects;
}
VertexArray& textVertexArray() {
    return *shared->texts;
}
uint32_t instanceBuffer() {
    return shared->instanceBuffer;
}

// The counts only ever grow. The reference follows them, so take a copy to measure the difference
// over a frame.
const StateCalls& stateCalls() {
    return calls;
}

// Meant for once a frame, between passes, as closing a timer frame expects its last query to have
// ended. With timer queries the GPU times are left alone here, and stay visible until a finished
// frame replaces them.
void resetPassStats() {
    for (PassStats& s : stats) {
        s.draws = 0;
        s.instances = 0;
        s.triangles = 0;
        if (timing != PassTiming::TimerQueries)
            s.gpuMilliseconds = 0.0;
    }
    if (timing == PassTiming::TimerQueries)
        closeTimerFrame();
}

// Switch between passes: endRenderPass measures from passStart, which only beginRenderPass sets.
// Times from the old mode are dropped so the two kinds never mix; setting the same mode again
// keeps them.
void setPassTiming(PassTiming mode) {
    if (mode == timing)
        return;
    if (timing == PassTiming::TimerQueries)
        dropTimerFrames();
    timing = mode;
    for (PassStats& s : stats)
        s.gpuMilliseconds = 0.0;
}

PassTiming passTiming() {
    return timing;
}

// Counts reads of a slot that was still pending when its turn came. Not each of them had to wait,
// since the result may already have been there.
uint64_t forcedTimerFrameReads() {
    return forcedTimerReads;
}

// The list grows when a pass with a new name begins, so do not hold on to references to its
// entries across passes.
const std::vector<PassStats>& passStats() {
    return stats;
}

} // namespace RenderCommand

} // namespace OrbEngine
