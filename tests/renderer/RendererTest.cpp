/*
 * Renders small scenes written as XML at 320 by 240 and checks the pixels, the pass statistics,
 * the light lists and the GL uploads; the tests without the fixture check computed values or a
 * fatal error. Most picture tests join strings from entity() and cameraAt(), draw with render(),
 * and find the pixel of a world point with pixelOf(). Statistics live in RenderCommand, so tests
 * that count draws reset them right before rendering. Tests that submit by hand set
 * renderer->scene first, then call beginScene, the submit functions and endScene in that order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <vector>

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/MeshVertices.h"
#include "engine/app/Application.h"
#include "engine/app/EngineContext.h"
#include "engine/renderer/Framebuffer.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/VertexArray.h"
#include "engine/renderer/passes/BloomPass.h"
#include "engine/scene/Components.h"
#include "tests/support/GLFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneFixture.h"

using namespace OrbEngine;
using OrbTest::sceneXml;

namespace {

// The window, the renderer, the scenes' projections and pixelOf must agree on this size, or points
// would be looked up in the wrong pixel. It makes 76,800 pixels, which the pixel limits further
// down relate to.
constexpr int Width = 320, Height = 240;

// Takes the transform as attribute text and the components as finished elements. Nothing is
// escaped, so a quote or an angle bracket in an argument becomes part of the markup.
std::string entity(const std::string& id, const std::string& transform, const std::string& components) {
    return "<Entity id=\"" + id + "\"><Components><TransformComponent " + transform + "/>" + components +
           "</Components></Entity>";
}

// A camera at `position` looking at the origin; `attributes` go to its CameraComponent.
std::string cameraAt(glm::vec3 position, const std::string& attributes = "") {
    // The angles turn the default view along -Z towards the origin. From (4, 2, 4) the direction
    // is (-0.67, -0.33, -0.67): the yaw is 45 degrees and the pitch about -19.5. The origin itself
    // cannot be a position, since normalizing a zero vector gives no direction.
    const glm::vec3 d = glm::normalize(-position);
    const float pitch = glm::degrees(std::asin(d.y));
    const float yaw = glm::degrees(std::atan2(-d.x, -d.z));
    char transform[160];
    std::snprintf(transform, sizeof transform, "position=\"%g %g %g\" rotation=\"0 %g 0\" scale=\"1 1 1\"",
                  position.x, position.y, position.z, yaw);
    // Pitch about the camera's own X axis: a child entity holds the camera.
    char child[160];
    std::snprintf(child, sizeof child, "position=\"0 0 0\" rotation=\"%g 0 0\" scale=\"1 1 1\"", pitch);
    // The attributes land in the same element as primary and bloom-threshold, so they must not
    // repeat either: XML forbids giving an attribute twice.
    return std::string("<Entity id=\"rig\"><Components><TransformComponent ") + transform +
           "/></Components><Entity id=\"camera\"><Components><TransformComponent " + child +
           "/><CameraComponent primary=\"true\" bloom-threshold=\"1\" " + attributes +
           "/></Components></Entity></Entity>";
}

// Projects a world point through the scene's camera and flips y, because image row 0 is at the
// top: under a cameraAt camera the origin lands in the middle, about (160, 120). The camera's
// world matrix and projection are used as they stand. Nothing is clamped, so the point must lie in
// front of the camera and inside the view; an ndc.x of 1 would already give column 320, one past
// the last.
glm::ivec2 pixelOf(Scene& scene, glm::vec3 world) {
    const Entity camera = scene.findEntity("camera");
    const glm::mat4 view = glm::inverse(scene.get<TransformComponent>(camera).worldMatrix);
    const glm::vec4 clip = scene.get<CameraComponent>(camera).projection * view * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * Width),
            static_cast<int>((0.5f - ndc.y * 0.5f) * Height)};
}

// The sun straight above a 20 x 20 floor and one block over it (`transform` places the block).
std::string sunFloorAndBlock(const std::string& id, const std::string& transform) {
    // The floor is 1 high and centred at y = -0.5, so its top is y = 0 and the tests can name
    // floor points with y = 0. A sun with no rotation shines straight down, which puts the block's
    // shadow right beneath it, with the same outline.
    return cameraAt({0, 6, 8}) +
           entity("sun", R"(position="0 0 0" rotation="0 0 0" scale="1 1 1")",
                  R"(<DirectionalLightComponent intensity="3"/>)") +
           entity("floor", R"(position="0 -0.5 0" rotation="0 0 0" scale="20 1 20")",
                  R"(<MeshRendererComponent mesh="ORB_CubeMesh"/>)") +
           entity(id, transform, R"(<MeshRendererComponent mesh="ORB_CubeMesh"/>)");
}

struct RendererTest : ::testing::Test {
    void SetUp() override {
        OrbTest::glWindow(Width, Height);
        renderer = std::make_unique<Renderer>(Width, Height);
    }
    OrbTest::Image render(Scene& scene) {
        scene.updateTransforms();
        OrbTest::Image image = OrbTest::renderScene(scene, *renderer);
        // With ORB_TEST_IMAGES set to a directory, the picture is also saved there under the
        // test's name. A test that renders several times writes the same file again, so the last
        // picture remains.
        if (const char* dir = std::getenv("ORB_TEST_IMAGES"))
            image.save(std::string(dir) + "/" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
        return image;
    }
    // Looks up a pass by name; null means that no such pass is listed, so check before reading
    // from it. Use the pointer before the next reset or render, which may change the entry behind
    // it.
    const PassStats* stats(const std::string& name) {
        for (const PassStats& s : RenderCommand::passStats())
            if (s.name == name)
                return &s;
        return nullptr;
    }
    std::unique_ptr<Renderer> renderer;
};

// Returns a member's byte offset inside its uniform block as the linked program sees it. A name
// that is not active in the program, misspelt or optimised away, gives GL_INVALID_INDEX; that is
// reported with the name, and the result stays -1.
GLint uniformOffset(GLuint program, const char* name) {
    GLuint index = GL_INVALID_INDEX;
    glGetUniformIndices(program, 1, &name, &index);
    EXPECT_NE(index, GL_INVALID_INDEX) << name;
    GLint offset = -1;
    glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
    return offset;
}

// Records, through libepoxy's function pointers, which buffers get a new store (glNamedBufferData)
// and which buffers and textures are written into (glNamedBufferSubData, glTextureSubImage2D),
// in call order.
class UploadLog {
public:
    struct Call {
        char kind; // 'D' new store, 'S' buffer write, 'T' texture write
        GLuint name;
    };
    // Puts recording functions into libepoxy's pointers; each notes the call and passes it on to
    // the driver. A context must be current, because glfwGetProcAddress needs one. The functions
    // are lambdas without captures and find their state in statics, so one log can be active at a
    // time.
    UploadLog() {
        log = this;
        // The driver's functions come from GLFW and not from the saved pointers: those may still
        // hold libepoxy's resolver, which on its first call writes the real address into the same
        // pointer and would so remove the recording function.
        driverData = reinterpret_cast<PFNGLNAMEDBUFFERDATAPROC>(glfwGetProcAddress("glNamedBufferData"));
        driverSub = reinterpret_cast<PFNGLNAMEDBUFFERSUBDATAPROC>(glfwGetProcAddress("glNamedBufferSubData"));
        driverTexture =
            reinterpret_cast<PFNGLTEXTURESUBIMAGE2DPROC>(glfwGetProcAddress("glTextureSubImage2D"));
        savedData = epoxy_glNamedBufferData;
        savedSub = epoxy_glNamedBufferSubData;
        savedTexture = epoxy_glTextureSubImage2D;
        epoxy_glNamedBufferData = [](GLuint b, GLsizeiptr size, const void* data, GLenum usage) {
            log->calls.push_back({'D', b});
            driverData(b, size, data, usage);
        };
        epoxy_glNamedBufferSubData = [](GLuint b, GLintptr offset, GLsizeiptr size, const void* data) {
            log->calls.push_back({'S', b});
            driverSub(b, offset, size, data);
        };
        epoxy_glTextureSubImage2D = [](GLuint t, GLint level, GLint x, GLint y, GLsizei w, GLsizei h,
                                       GLenum format, GLenum type, const void* pixels) {
            log->calls.push_back({'T', t});
            driverTexture(t, level, x, y, w, h, format, type, pixels);
        };
    }
    // Puts back what was there before, so GL calls after the log's scope run unrecorded and none
    // reaches a destroyed log.
    ~UploadLog() {
        epoxy_glNamedBufferData = savedData;
        epoxy_glNamedBufferSubData = savedSub;
        epoxy_glTextureSubImage2D = savedTexture;
        log = nullptr;
    }
    std::vector<Call> calls;

private:
    static inline UploadLog* log = nullptr;
    static inline PFNGLNAMEDBUFFERDATAPROC driverData = nullptr, savedData = nullptr;
    static inline PFNGLNAMEDBUFFERSUBDATAPROC driverSub = nullptr, savedSub = nullptr;
    static inline PFNGLTEXTURESUBIMAGE2DPROC driverTexture = nullptr, savedTexture = nullptr;
};

} // namespace

TEST_F(RendererTest, BlockLayoutsMatchTheLinkedPrograms) {
    const GLuint pbr = EngineContext::get().resourceManager->get<Shader>("pbr")->program;
    const GLuint shadow = EngineContext::get().resourceManager->get<Shader>("dirShadowMap")->program;
    // The last camera member starts at 280 and ends at 284; rounded up to a multiple of 16 that is
    // 288.
    EXPECT_EQ(renderer->cameraBuffer->size, 288);
    // Point lights start at 48 and take 48 bytes each, spot lights start at 4848 and take 80: 48 +
    // 100 * 48 = 4848 and 4848 + 100 * 80 = 12848, so both arrays hold 100.
    EXPECT_EQ(renderer->lightBuffer->size, 12848);
    EXPECT_EQ(renderer->shadow.cascadeBlock->size, 272);
    const std::pair<const char*, GLint> camera[] = {{"u_ViewProjection", 0},   {"u_Projection", 64},
                                                    {"u_View", 128},           {"u_UiProjection", 192},
                                                    {"u_CameraPosition", 256}, {"u_Exposure", 272},
                                                    {"u_BloomIntensity", 276}, {"u_BloomThreshold", 280}};
    for (const auto& [name, offset] : camera)
        EXPECT_EQ(uniformOffset(pbr, name), offset) << name;
    // The entries for element 1 check the array stride, which the offsets within element 0 do not
    // show.
    const std::pair<const char*, GLint> light[] = {{"u_DirLightDirection", 0},
                                                   {"u_DirLightColor", 16},
                                                   {"u_DirLightIntensity", 32},
                                                   {"u_PointLightCount", 36},
                                                   {"u_SpotLightCount", 40},
                                                   {"u_PointLights[0].position", 48},
                                                   {"u_PointLights[0].color", 64},
                                                   {"u_PointLights[0].intensity", 80},
                                                   {"u_PointLights[0].falloff", 88},
                                                   {"u_PointLights[1].position", 96},
                                                   {"u_SpotLights[0].position", 4848},
                                                   {"u_SpotLights[0].direction", 4880},
                                                   {"u_SpotLights[0].intensity", 4896},
                                                   {"u_SpotLights[0].outerAngle", 4912},
                                                   {"u_SpotLights[1].position", 4928}};
    for (const auto& [name, offset] : light)
        EXPECT_EQ(uniformOffset(pbr, name), offset) << name;
    EXPECT_EQ(uniformOffset(shadow, "u_LightSpace[0]"), 0);
    EXPECT_EQ(uniformOffset(shadow, "u_CascadeFar"), 256);
}

TEST(Cascades, SplitsCoverTheViewAndSnapToTexels) {
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f);
    const glm::mat4 view = glm::lookAt(glm::vec3(3, 4, 10), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    const glm::vec3 light = glm::normalize(glm::vec3(0.3f, 1.0f, 0.2f));
    const DirShadowDataBlock block = computeCascades(projection * view, 0.1f, 100.0f, light, 2048.0f);
    const float splits[4] = {0.02f, 0.05f, 0.15f, 0.4f};
    const glm::mat4 inverse = glm::inverse(projection * view);
    for (int c = 0; c < 4; ++c) {
        // Far ends are fractions of the depth range added to the near plane: cascade 0 ends at 0.1
        // + 99.9 * 0.02 = 2.098 and the last at 40.06, so beyond 40% of the range there is no
        // cascade.
        EXPECT_FLOAT_EQ(block.cascadeFar[c], 0.1f + 99.9f * splits[c]);
        // Every corner of the cascade's slice of the view lands inside the light's square.
        for (float z : {-1.0f, 1.0f})
            for (float x : {-1.0f, 1.0f})
                for (float y : {-1.0f, 1.0f}) {
                    // The corner is unprojected on the near and on the far plane. Depth grows
                    // evenly along the line between the two points, so the fraction t that splits
                    // the depth range also splits this edge.
                    glm::vec4 n = inverse * glm::vec4(x, y, -1, 1), f = inverse * glm::vec4(x, y, 1, 1);
                    const glm::vec3 near = glm::vec3(n) / n.w, far = glm::vec3(f) / f.w;
                    // A slice begins where the one before it ends: for c = 2, t runs from 0.05 to
                    // 0.15, and for c = 0 it begins at the near plane.
                    const float t = z < 0 ? (c == 0 ? 0.0f : splits[c - 1]) : splits[c];
                    const glm::vec4 p = block.lightSpace[c] * glm::vec4(near + (far - near) * t, 1.0f);
                    EXPECT_LE(std::abs(p.x), 1.0001f);
                    EXPECT_LE(std::abs(p.y), 1.0001f);
                    EXPECT_LE(std::abs(p.z), 1.0f);
                }
        // The world origin falls on a whole texel.
        const glm::vec4 origin = block.lightSpace[c] * glm::vec4(0, 0, 0, 1);
        // Clip space from -1 to 1 spans 2048 texels, so one unit is 1024. With the grid tied to
        // the world like this, a moving camera shifts the map by whole texels and shadow edges do
        // not shimmer.
        const float texel = origin.x * 1024.0f;
        EXPECT_NEAR(texel, std::round(texel), 1e-2f);
    }
}

// The cascades' far distances are view depths of the camera in use: an orthographic camera's own
// range, not the perspective near and far.
TEST(Cascades, DepthRangeOfEitherProjection) {
    // depthRange has to recover near and far from the matrix alone. The third row has a negative
    // near plane, which an orthographic camera may have.
    struct Case {
        glm::mat4 projection;
        glm::vec2 range;
    };
    const Case cases[] = {
        {glm::perspective(1.0f, 1.5f, 0.1f, 100.0f), {0.1f, 100.0f}},
        {glm::perspective(0.5f, 1.0f, 2.0f, 30.0f), {2.0f, 30.0f}},
        {glm::ortho(-5.0f, 5.0f, -5.0f, 5.0f, -1.0f, 1.0f), {-1.0f, 1.0f}},
        {glm::ortho(-5.0f, 5.0f, -5.0f, 5.0f, 0.5f, 40.0f), {0.5f, 40.0f}},
    };
    for (const Case& c : cases) {
        const glm::vec2 range = depthRange(c.projection);
        EXPECT_NEAR(range.x, c.range.x, 1e-3f * std::max(1.0f, std::abs(c.range.x)));
        EXPECT_NEAR(range.y, c.range.y, 1e-3f * c.range.y);
    }
    // The last cascade ends at 40% of the orthographic camera's own depth range.
    const glm::mat4 ortho = glm::ortho(-5.0f, 5.0f, -5.0f, 5.0f, 0.5f, 40.0f);
    const glm::vec2 range = depthRange(ortho);
    const auto volumes = cascadeVolumes(ortho, range.x, range.y, glm::vec3(0, 1, 0));
    EXPECT_NEAR(volumes[3].far, 0.5f + 39.5f * 0.4f, 1e-3f);
}

TEST(Cascades, BloomLevels) {
    const auto sizes = bloomLevelSizes(1000, 600);
    const int widths[7] = {500, 250, 125, 62, 31, 15, 7};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(sizes[i].x, widths[i]);
    // Each level halves the size and rounds down, as in 125 to 62. Halved seven times, 100 and 60
    // would both end at 0, and a texture needs at least one texel.
    EXPECT_EQ(bloomLevelSizes(100, 60)[6], glm::ivec2(1, 1)) << "tiny windows keep one texel per level";
}

TEST_F(RendererTest, DeferredResizeRebuildsTargetsOnce) {
    auto scene = OrbTest::sceneFromXml(sceneXml(cameraAt({0, 2, 5})), Width, Height);
    renderer->width = 1000;
    renderer->height = 600;
    renderer->resizePending = true;
    render(*scene);
    EXPECT_FALSE(renderer->resizePending);
    EXPECT_EQ(renderer->bloom.levels[0]->width, 500);
    EXPECT_EQ(renderer->bloom.levels[6]->width, 7);
    EXPECT_EQ(renderer->prePass.target->specification.width, 1000u);
    // The lighting pass tests against the pre-pass depth, so both targets must share one depth
    // texture after a rebuild too.
    EXPECT_EQ(renderer->lighting.target->depthTexture, renderer->prePass.target->depthTexture);
    // The width alone is zero here, which is enough to put the rebuild off; the flag must stay set
    // so that a later frame with a real size picks it up.
    renderer->width = 0;
    renderer->resizePending = true;
    render(*scene);
    EXPECT_TRUE(renderer->resizePending) << "a minimised window waits for a real size";
    renderer->width = Width;
    renderer->height = Height;
    render(*scene);
}

TEST_F(RendererTest, IdenticalSubmissionsBecomeOneInstancedDraw) {
    std::string entities = cameraAt({0, 6, 12});
    for (int i = 0; i < 10; ++i)
        entities +=
            entity("cube" + std::to_string(i),
                   "position=\"" + std::to_string(i - 5) + " 0 0\" rotation=\"0 0 0\" scale=\"0.5 0.5 0.5\"",
                   "<MeshRendererComponent mesh=\"ORB_CubeMesh\"/>");
    auto scene = OrbTest::sceneFromXml(sceneXml(entities), Width, Height);
    RenderCommand::resetPassStats();
    render(*scene);
    for (const char* pass : {"predepth", "lighting"}) {
        ASSERT_NE(stats(pass), nullptr) << pass;
        EXPECT_EQ(stats(pass)->draws, 1u) << pass;
        EXPECT_EQ(stats(pass)->instances, 10u) << pass;
        EXPECT_EQ(stats(pass)->triangles, 120u) << pass;
    }
}

TEST_F(RendererTest, OverrideMaterialsMakeBatchesInUnsignedIdOrder) {
    auto scene = OrbTest::sceneFromXml(sceneXml(cameraAt({0, 2, 8})), Width, Height);
    scene->updateTransforms();
    MeshVertices& cube = *EngineContext::get().resourceManager->get<MeshVertices>("ORB_CubeMesh");
    auto a = createDefaultPBRMaterial();
    auto b = createDefaultPBRMaterial();
    a->id = -5; // 0xFFFFFFFB unsigned: after b
    b->id = 7;
    const Entity camera = scene->findEntity("camera");
    // Submitting by hand takes the place of render(), so the scene has to be set here; beginScene
    // stops the program without one.
    renderer->scene = scene.get();
    renderer->beginScene(scene->get<CameraComponent>(camera),
                         scene->get<TransformComponent>(camera).worldMatrix, {}, {});
    // Submitted in the order a, b, a: the two draws with a must join one batch although b came
    // between them. The renderer gets plain pointers, so both materials must live until endScene.
    renderer->submitMesh(cube, {0}, a.get(), false, glm::mat4(1.0f));
    renderer->submitMesh(cube, {0}, b.get(), false, glm::mat4(1.0f));
    renderer->submitMesh(cube, {0}, a.get(), false, glm::translate(glm::mat4(1.0f), glm::vec3(1, 0, 0)));
    ASSERT_EQ(renderer->frame.opaque.batches.size(), 2u);
    EXPECT_EQ(renderer->frame.opaque.batches.front().key.materialId, 7u);
    EXPECT_EQ(renderer->frame.opaque.batches.back().key.materialId, 0xFFFFFFFBu);
    EXPECT_EQ(renderer->frame.opaque.batches.back().command.instanceCount, 2u);
    renderer->endScene();
    EXPECT_TRUE(renderer->frame.opaque.batches.empty());
}

TEST_F(RendererTest, OffscreenInstancesAreCulledButShadowCastersStay) {
    auto scene =
        OrbTest::sceneFromXml(sceneXml(cameraAt({0, 3, 8}) +
                                       entity("sun", R"(position="0 0 0" rotation="0 0 0" scale="1 1 1")",
                                              R"(<DirectionalLightComponent intensity="2"/>)") +
                                       entity("seen", R"(position="0 0 0" rotation="0 0 0" scale="1 1 1")",
                                              R"(<MeshRendererComponent mesh="ORB_CubeMesh"/>)") +
                                       entity("behind", R"(position="0 0 30" rotation="0 0 0" scale="1 1 1")",
                                              R"(<MeshRendererComponent mesh="ORB_CubeMesh"/>)")),
                              Width, Height);
    RenderCommand::resetPassStats();
    render(*scene);
    // The camera stands at z = 8 and looks towards -Z, so the cube at z = 30 is behind it.
    EXPECT_EQ(stats("lighting")->instances, 1u);
    // An instance counts once for each cascade it is drawn into, so the number may be above 1.
    EXPECT_GE(stats("shadow")->instances, 1u) << "the cube in view casts in the cascades it touches";
    EXPECT_EQ(renderer->culledInstances, 1u) << "the cube behind the camera is outside every cascade too";
}

// Spheres far away are drawn with fewer triangles, near ones in full, and casters under two
// shadow-map texels across are left out of a cascade.
TEST_F(RendererTest, DistantSpheresUseCoarserLevelsAndTinyCastersAreLeftOut) {
    auto sphereAt = [](const std::string& id, float z, float scale) {
        const std::string s = std::to_string(scale);
        return entity(id,
                      "position=\"0 0 " + std::to_string(z) + "\" rotation=\"0 0 0\" scale=\"" + s + " " + s +
                          " " + s + "\"",
                      R"(<MeshRendererComponent mesh="ORB_SphereMesh"/>)");
    };
    const std::string sun = entity("sun", R"(position="0 0 0" rotation="-60 20 0" scale="1 1 1")",
                                   R"(<DirectionalLightComponent intensity="2"/>)");
    const MeshVertices& sphere = *EngineContext::get().resourceManager->get<MeshVertices>("ORB_SphereMesh");
    const uint32_t full = static_cast<uint32_t>(sphere.indices.size() / 3);
    // One row checks that detail is kept up close, one that it drops in both passes, and one that
    // an object can still be drawn while casting nothing.
    struct Case {
        const char* what;
        float z, scale;
        bool coarserOnScreen, casts;
    };
    for (const Case& c :
         {Case{"near and large", 0.0f, 1.0f, false, true}, Case{"far and small", -60.0f, 0.1f, true, true},
          Case{"a speck", -8.0f, 0.002f, true, false}}) {
        SCOPED_TRACE(c.what);
        auto scene = OrbTest::sceneFromXml(
            sceneXml(cameraAt({0, 1, 6}) + sun + sphereAt("ball", c.z, c.scale)), Width, Height);
        RenderCommand::resetPassStats();
        render(*scene);
        ASSERT_NE(stats("lighting"), nullptr);
        ASSERT_EQ(stats("lighting")->instances, 1u);
        if (c.coarserOnScreen) {
            EXPECT_LT(stats("lighting")->triangles, full);
        } else {
            EXPECT_EQ(stats("lighting")->triangles, full);
        }
        const PassStats* shadow = stats("shadow");
        // The shadow pass may not be listed or may have no instances; either counts as casting
        // nothing.
        EXPECT_EQ(shadow && shadow->instances > 0, c.casts);
        // The scale picks out the far and small sphere: the near one may keep full detail in the
        // shadow map, and the speck has no shadow instances. The limit is multiplied by the
        // instances because a caster can be drawn into several cascades.
        if (shadow && shadow->instances > 0 && c.scale < 1.0f) {
            EXPECT_LT(shadow->triangles, full * shadow->instances) << "coarser in the shadow map too";
        }
    }
}

// A camera looking down at an 8 x 8 floor in a low sun, for the render-scale tests.
std::string sunOverAFloor() {
    return cameraAt({0, 2, 6}) +
           entity("sun", R"(position="0 0 0" rotation="-50 30 0" scale="1 1 1")",
                  R"(<DirectionalLightComponent intensity="2"/>)") +
           entity("floor", R"(position="0 -1 0" rotation="0 0 0" scale="8 0.2 8")",
                  R"(<MeshRendererComponent mesh="ORB_CubeMesh"/>)");
}

// At a render scale of one half the 3D passes draw a quarter of the pixels and the screen pass
// fills the whole window with the picture scaled up: the same scene, only softer.
TEST_F(RendererTest, RenderScaleDrawsTheScenePassesSmallerAndFillsTheWindow) {
    const std::string scene =
        sceneXml(sunOverAFloor() + entity("ball", R"(position="0 0 0" rotation="0 0 0" scale="1 1 1")",
                                          R"(<MeshRendererComponent mesh="ORB_SphereMesh"/>)"));
    auto full = OrbTest::sceneFromXml(scene, Width, Height);
    const OrbTest::Image reference = render(*full);

    // The third argument is the render scale; at 0.5 the scene passes work on 160 by 120 pixels,
    // while the image read back keeps the window's size.
    renderer = std::make_unique<Renderer>(Width, Height, 0.5f);
    auto half = OrbTest::sceneFromXml(scene, Width, Height);
    const OrbTest::Image scaled = render(*half);

    EXPECT_EQ(renderer->renderWidth, Width / 2u);
    EXPECT_EQ(renderer->renderHeight, Height / 2u);
    EXPECT_EQ(renderer->lighting.target->specification.width, Width / 2u) << "made for that scale";
    ASSERT_EQ(scaled.width, reference.width);
    // Pixel by pixel close to the full-size picture (edges soften), and nowhere the clear colour.
    int far = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const glm::vec3 difference = glm::abs(reference.at(x, y) - scaled.at(x, y));
            far += glm::any(glm::greaterThan(difference, glm::vec3(0.1f))) ? 1 : 0;
        }
    // A fiftieth of 76,800 pixels lets up to 1,535 differ by more than 0.1 in some channel; edges
    // that were scaled up need such room.
    EXPECT_LT(far, Width * Height / 50) << "more than 2% of the pixels differ clearly";
}

// A render scale below the one the targets were made for draws the bottom-left part of the same
// targets: the picture is the one targets of that size give, and going back up rebuilds nothing.
TEST_F(RendererTest, AScaleBelowTheTargetsDrawsPartOfThemAndComesBackWithoutRebuilding) {
    const std::string scene =
        sceneXml(sunOverAFloor() +
                 entity("glow", R"(position="1 0 0" rotation="0 0 0" scale="0.5 0.5 0.5")",
                        R"(<MeshRendererComponent mesh="ORB_SphereMesh" material="Glow"/>)") +
                 entity("lamp", R"(position="-1 0.5 1" rotation="0 0 0" scale="1 1 1")",
                        R"(<PointLightComponent intensity="4" radius="3"/>)"));
    auto world = OrbTest::sceneFromXml(scene, Width, Height);
    // Counts pixels with a channel more than one and a half steps of 8 bits apart, so a rounding
    // difference of one step passes and two steps count.
    auto differing = [](const OrbTest::Image& a, const OrbTest::Image& b) {
        int count = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                count += glm::any(glm::greaterThan(glm::abs(a.at(x, y) - b.at(x, y)), glm::vec3(1.5f / 255)));
        return count;
    };
    // Targets made for each scale (one renderer at a time: each binds its blocks when made).
    const float scales[] = {0.5f, 0.73f};
    std::vector<OrbTest::Image> made;
    for (const float scale : scales) {
        renderer = std::make_unique<Renderer>(Width, Height, scale);
        // The pictures to compare with: here the targets have exactly the scaled size, 160 wide
        // for 0.5 and 234 for 0.73 (233.6 rounded).
        made.push_back(render(*world));
        EXPECT_EQ(renderer->targetWidth, static_cast<uint32_t>(std::lround(Width * scale)));
    }

    // Made at full scale, so both scales set below fit inside its targets.
    renderer = std::make_unique<Renderer>(Width, Height);
    const OrbTest::Image full = render(*world);
    const uint32_t colour = renderer->lighting.colorTexture();
    for (std::size_t i = 0; i < std::size(scales); ++i) {
        renderer->setRenderScale(scales[i]);
        const OrbTest::Image part = render(*world);
        EXPECT_EQ(renderer->targetWidth, static_cast<uint32_t>(Width));
        EXPECT_EQ(renderer->lighting.colorTexture(), colour) << "the same targets";
        EXPECT_EQ(renderer->renderWidth, static_cast<uint32_t>(std::lround(Width * scales[i])));
        EXPECT_EQ(differing(made[i], part), 0) << "scale " << scales[i];
    }
    // Going back up must neither ask for a rebuild nor leave traces of the smaller pictures, such
    // as old pixels outside the part they drew.
    renderer->setRenderScale(1.0f);
    const OrbTest::Image again = render(*world);
    EXPECT_FALSE(renderer->resizePending);
    EXPECT_EQ(renderer->lighting.colorTexture(), colour);
    EXPECT_EQ(differing(full, again), 0);
}

// Lights set in code reach the upload unchecked; whatever they hold, the shaders get values whose
// attenuation and cone are finite: no range of 0, no negative falloff (1 + f d^2 reaches 0), no cone
// whose inner angle is not inside its outer one (smoothstep with equal or crossed edges).
TEST(LightEntries, ValuesAShaderCannotUseAreMadeUsable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float intensity, radius, falloff, inner, outer;
    };
    // The rows hold zero and negative values, NaN, infinities with crossed angles, equal angles,
    // and angles beyond pi.
    const Case cases[] = {
        {-5.0f, 0.0f, -1.0f, 0.0f, 0.0f}, {nan, nan, nan, nan, nan},      {inf, -inf, inf, 1.0f, 0.5f},
        {2.0f, 3.0f, 0.5f, 0.4f, 0.4f},   {2.0f, 3.0f, 0.5f, 4.0f, 9.0f},
    };
    for (const Case& c : cases) {
        SpotLightData spot;
        spot.color = {1.0f, -1.0f, nan};
        spot.intensity = c.intensity;
        spot.radius = c.radius;
        spot.falloff = c.falloff;
        spot.innerAngle = c.inner;
        spot.outerAngle = c.outer;
        const SpotLightEntry e = spotLightEntry(spot);
        const std::string label = "intensity " + std::to_string(c.intensity) + ", radius " +
                                  std::to_string(c.radius) + ", angles " + std::to_string(c.inner) + " " +
                                  std::to_string(c.outer);
        EXPECT_TRUE(std::isfinite(e.intensity) && e.intensity >= 0.0f) << label;
        EXPECT_TRUE(std::isfinite(e.radius) && e.radius > 0.0f) << label;
        EXPECT_TRUE(std::isfinite(e.falloff) && e.falloff >= 0.0f) << label;
        EXPECT_EQ(glm::vec3(e.color), glm::vec3(1.0f, 0.0f, 0.0f)) << label;
        EXPECT_GT(e.outerAngle, 0.0f) << label;
        EXPECT_LE(e.outerAngle, glm::pi<float>()) << label;
        EXPECT_GE(e.innerAngle, 0.0f) << label;
        // The cosines are compared, not the angles, because distinct small angles can share a
        // cosine: cos(0.0001) is 1 - 5e-9, which a float rounds to 1. Up to pi the cosine falls as
        // the angle grows, so the outer edge is the smaller number.
        EXPECT_LT(std::cos(e.outerAngle), std::cos(e.innerAngle))
            << label << ": smoothstep's edges are apart";

        PointLightData point;
        point.intensity = c.intensity;
        point.radius = c.radius;
        point.falloff = c.falloff;
        const PointLightEntry p = pointLightEntry(point);
        EXPECT_TRUE(std::isfinite(p.intensity) && p.intensity >= 0.0f) << label;
        EXPECT_TRUE(std::isfinite(p.radius) && p.radius > 0.0f) << label;
        EXPECT_TRUE(std::isfinite(p.falloff) && p.falloff >= 0.0f) << label;
    }
    // Usable values pass unchanged.
    SpotLightData good;
    good.color = {1.0f, 0.5f, 0.25f};
    good.intensity = 8.0f;
    good.radius = 10.0f;
    good.falloff = 0.2f;
    good.innerAngle = 0.3f;
    good.outerAngle = 0.5f;
    const SpotLightEntry e = spotLightEntry(good);
    EXPECT_EQ(glm::vec3(e.color), good.color);
    EXPECT_EQ(e.intensity, 8.0f);
    EXPECT_EQ(e.radius, 10.0f);
    EXPECT_EQ(e.falloff, 0.2f);
    EXPECT_EQ(e.innerAngle, 0.3f);
    EXPECT_EQ(e.outerAngle, 0.5f);
}

// GL 4.5 requires four-channel half floats to be renderable, not three-channel ones.
TEST_F(RendererTest, BloomLevelsAreRenderableOnEveryDriver) {
    BloomPass bloom(Width, Height);
    for (const auto& level : bloom.levels) {
        GLint format = 0;
        glGetTextureLevelParameteriv(level->id, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(format, GL_RGBA16F);
    }
}

// A frame never writes into a buffer or texture store the previous frame's draws may still read:
// a buffer written in place got a new store earlier in the same frame (the driver orphans the old
// one), and the light tiles go to another texture than the previous frame's.
TEST_F(RendererTest, FramesWriteOnlyIntoStoresThePreviousFrameDoesNotRead) {
    auto scene = OrbTest::sceneFromXml(
        sceneXml(sunFloorAndBlock("block", R"(position="0 1 0" rotation="0 0 0" scale="1 1 1")") +
                 entity("lamp", R"(position="1 1 1" rotation="0 0 0" scale="1 1 1")",
                        R"(<PointLightComponent intensity="4" radius="5"/>)")),
        Width, Height);
    // The first frame is drawn unrecorded, so that what is uploaded once at the start does not mix
    // with the steady frames.
    render(*scene);
    // 0 is no texture's name, so the first recorded frame has nothing to differ from; the
    // comparison counts from the second on.
    GLuint previousTiles = 0;
    for (int frame = 0; frame < 3; ++frame) {
        UploadLog uploads;
        render(*scene);
        // Calls are walked in order, so a write passes only if the same buffer got its new store
        // earlier: D then S is accepted, S then D fails. The set starts empty for each frame,
        // since a store from the frame before may still be read.
        std::set<GLuint> fresh;
        std::vector<GLuint> tiles;
        for (const UploadLog::Call& call : uploads.calls) {
            if (call.kind == 'D')
                fresh.insert(call.name);
            else if (call.kind == 'S')
                EXPECT_TRUE(fresh.contains(call.name)) << "buffer " << call.name << " written in place";
            else
                tiles.push_back(call.name);
        }
        ASSERT_EQ(tiles.size(), 1u) << "one upload of the light tiles a frame";
        EXPECT_NE(tiles.front(), previousTiles);
        previousTiles = tiles.front();
        const auto instanceStores =
            std::count_if(uploads.calls.begin(), uploads.calls.end(), [](const auto& call) {
                return call.kind == 'D' && call.name == RenderCommand::instanceBuffer();
            });
        EXPECT_EQ(instanceStores, 1) << "every pass's instances in one upload a frame";
    }
}

TEST_F(RendererTest, MoreThanOneHundredPointLightsReportOncePerScene) {
    std::string entities = cameraAt({0, 2, 8});
    // 101 is one above the 100 point lights that the uniform block holds.
    for (int i = 0; i < 101; ++i)
        entities += entity("light" + std::to_string(i), R"(position="0 1 0" rotation="0 0 0" scale="1 1 1")",
                           R"(<PointLightComponent radius="0.1"/>)");
    auto scene = OrbTest::sceneFromXml(sceneXml(entities), Width, Height);
    OrbTest::LogCapture log;
    render(*scene);
    render(*scene);
    EXPECT_EQ(log.count("Scene has 101 point lights"), 1);
}

TEST_F(RendererTest, LitFaceIsBrighterThanUnlitFace) {
    // Light from +x; the camera sees the cube's +x and +z faces.
    auto scene = OrbTest::sceneFromXml(
        sceneXml(cameraAt({4, 2, 4}) +
                 entity("sun", R"(position="0 0 0" rotation="0 0 -90" scale="1 1 1")",
                        R"(<DirectionalLightComponent intensity="3" cast-shadows="false"/>)") +
                 entity("cube", R"(position="0 0 0" rotation="0 0 0" scale="2 2 2")",
                        R"(<MeshRendererComponent mesh="ORB_CubeMesh"/>)")),
        Width, Height);
    const OrbTest::Image image = render(*scene);
    // The cube is 2 wide, so the two faces lie at x = 1 and z = 1, and each point sits 0.7 away
    // from the edge they share. With shadows off, the dark face is dark because it is turned away
    // from the light.
    const glm::ivec2 lit = pixelOf(*scene, {1.0f, 0.0f, 0.3f});
    const glm::ivec2 unlit = pixelOf(*scene, {0.3f, 0.0f, 1.0f});
    EXPECT_GT(image.luminance(lit.x, lit.y), 0.5f);
    EXPECT_LT(image.luminance(unlit.x, unlit.y), 0.05f);
}

TEST_F(RendererTest, ShadowedFloorIsDarkerThanLitFloor) {
    auto scene = OrbTest::sceneFromXml(
        sceneXml(sunFloorAndBlock("block", R"(position="0 2 0" rotation="0 0 0" scale="2 0.5 2")")), Width,
        Height);
    const OrbTest::Image image = render(*scene);
    // Straight below the block (the light comes from above), but visible past its front edge.
    const glm::ivec2 shadowed = pixelOf(*scene, {0.0f, 0.0f, 0.9f});
    // The block spans z from -1 to 1, and so does its shadow under the vertical light: z = 0.9
    // lies inside, z = 2.5 well outside.
    const glm::ivec2 lit = pixelOf(*scene, {0.0f, 0.0f, 2.5f});
    EXPECT_LT(image.luminance(shadowed.x, shadowed.y), 0.5f * image.luminance(lit.x, lit.y));
}

TEST_F(RendererTest, EmissiveSphereBloomsOntoItsNeighbours) {
    auto scene = OrbTest::sceneFromXml(
        sceneXml(cameraAt({0, 0, 6}) +
                 entity("glow", R"(position="0 0 0" rotation="0 0 0" scale="0.5 0.5 0.5")",
                        R"(<MeshRendererComponent mesh="ORB_SphereMesh" material="Glow"/>)")),
        Width, Height);
    const OrbTest::Image image = render(*scene);
    const glm::ivec2 centre = pixelOf(*scene, {0, 0, 0});
    const glm::ivec2 beside = pixelOf(*scene, {0.8f, 0, 0});
    const glm::ivec2 far = pixelOf(*scene, {3.0f, 1.8f, 0});
    EXPECT_GT(image.luminance(centre.x, centre.y), 0.9f);
    EXPECT_GT(image.luminance(beside.x, beside.y), 0.05f) << "glow outside the sphere's silhouette";
    EXPECT_LT(image.luminance(far.x, far.y), image.luminance(beside.x, beside.y));
}

TEST_F(RendererTest, ProtocolMisuseIsFatal) {
    auto scene = OrbTest::sceneFromXml(sceneXml(cameraAt({0, 2, 8})), Width, Height);
    scene->updateTransforms();
    const Entity camera = scene->findEntity("camera");
    const CameraComponent& cam = scene->get<CameraComponent>(camera);
    const glm::mat4 world = scene->get<TransformComponent>(camera).worldMatrix;
    // The order of these checks matters: at this point no scene is set and no frame has begun.
    // Each statement dies in a child process, so a frame begun in one check does not carry over to
    // the next.
    EXPECT_DEATH(renderer->endScene(), "Not actively rendering!");
    EXPECT_DEATH(renderer->beginScene(cam, world, {}, {}), "No active Scene!");
    renderer->scene = scene.get();
    EXPECT_DEATH(
        {
            renderer->beginScene(cam, world, {}, {});
            renderer->beginScene(cam, world, {}, {});
        },
        "Already Rendering Scene!");
    MeshVertices& cube = *EngineContext::get().resourceManager->get<MeshVertices>("ORB_CubeMesh");
    VertexArray skinned;
    // The child starts without a begun frame, so beginScene is called inside the statement;
    // without it another check could stop the program first.
    EXPECT_DEATH(
        {
            renderer->beginScene(cam, world, {}, {});
            renderer->submitAnimatedMesh(cube, {0}, nullptr, false, glm::mat4(1.0f),
                                         std::vector<glm::mat4>(101), skinned);
        },
        "Mesh contains to many bones");
}

TEST(Cascades, SkinnedBoundsFollowTheBones) {
    const glm::vec4 bind(0, 1, 0, 1); // a sub-mesh around (0, 1, 0) of radius 1 in its bind pose
    // Bone 0 moves the sub-mesh to (10, 1, 0) with radius 1; bone 1 doubles it to (0, 2, 0) with
    // radius 2.
    const std::vector<glm::mat4> bones = {glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)),
                                          glm::scale(glm::mat4(1.0f), glm::vec3(2.0f))};
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -5));
    // The result must be one sphere around whatever the bones can make of the bind sphere, moved
    // by the model matrix; the points below are shifted by -5 in z to match. A vertex weighted
    // half to each bone lands between their poses: the middle (0, 1, 0) goes to (5, 1.5, 0).
    const glm::vec4 bounds = skinnedBounds(bind, bones, model);
    const glm::vec3 centre(bounds);
    // Every point a blend of these poses can reach: the bind pose, the moved one and the doubled one.
    for (const glm::vec3& p :
         {glm::vec3(0, 2, 0), glm::vec3(-1, 1, 0), glm::vec3(11, 1, 0), glm::vec3(10, 2, 0),
          glm::vec3(0, 4, 0), glm::vec3(-2, 2, 0), glm::vec3(5, 1.5f, 0)})
        EXPECT_LE(glm::distance(centre, p + glm::vec3(0, 0, -5)), bounds.w + 1e-4f) << p.x << " " << p.y;
}

TEST_F(RendererTest, SkinnedMeshesAreCulledWhereTheirBonesPutThem) {
    // The bind pose sits behind the camera; the bones carry the mesh in front of it.
    auto scene = OrbTest::sceneFromXml(sceneXml(cameraAt({0, 0, 8})), Width, Height);
    scene->updateTransforms();
    MeshVertices& cube = *EngineContext::get().resourceManager->get<MeshVertices>("ORB_CubeMesh");
    VertexArray skinned;
    skinned.addVertexBuffer(
        std::make_shared<VertexBuffer>(cube.vertices.size() * 80, VertexBuffer::Usage::Dynamic));
    const Entity camera = scene->findEntity("camera");
    renderer->scene = scene.get();
    renderer->beginScene(scene->get<CameraComponent>(camera),
                         scene->get<TransformComponent>(camera).worldMatrix, {}, {});
    // The model matrix puts the cube at z = 20, behind the camera at z = 8; the bone moves it back
    // by 20 to the origin. Culling by the bind pose would leave no batch.
    const std::vector<glm::mat4> bones = {glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -20))};
    renderer->submitAnimatedMesh(cube, {0}, nullptr, false,
                                 glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 20)), bones, skinned);
    EXPECT_EQ(renderer->frame.opaque.batches.size(), 1u) << "posed in view, so drawn";
    // Nothing to draw with: the skinned array of this test has no vertices.
    renderer->frame.skinning.clear();
    // With the submissions gone, endScene has no mesh to skin or draw but still closes the frame
    // that beginScene opened.
    renderer->frame.clearSubmissions();
    renderer->endScene();
}

TEST_F(RendererTest, MirroredInstancesLookLikeTheirOriginal) {
    // A cube is symmetric: scaled by -1 along x it is the same cube, and must render the same.
    auto frameOf = [&](const char* scale) {
        auto scene = OrbTest::sceneFromXml(
            sceneXml(cameraAt({4, 3, 5}) +
                     entity("sun", R"(position="0 0 0" rotation="0 0 -60" scale="1 1 1")",
                            R"(<DirectionalLightComponent intensity="3" cast-shadows="false"/>)") +
                     entity("cube",
                            std::string(R"(position="0 0 0" rotation="0 20 0" scale=")") + scale + "\"",
                            R"(<MeshRendererComponent mesh="ORB_CubeMesh"/>)")),
            Width, Height);
        return render(*scene);
    };
    const OrbTest::Image plain = frameOf("2 2 2");
    // Scaling by a negative number on one axis reverses the winding of the triangles, so culling
    // would remove the faces in front and show the far ones unless the winding is taken into
    // account.
    const OrbTest::Image mirrored = frameOf("-2 2 2");
    int different = 0, lit = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            different += glm::length(plain.at(x, y) - mirrored.at(x, y)) > 0.05f;
            lit += plain.luminance(x, y) > 0.3f;
        }
    // Without this, two black pictures would count as equal.
    EXPECT_GT(lit, 2000);
    // Up to 39 pixels may differ, which leaves room for rounding along the edges but not for a
    // whole face.
    EXPECT_LT(different, 40) << "a mirrored instance rendered inside out";
}

TEST_F(RendererTest, PointAndSpotLightsStopAtTheirRangeAndFollowTheCone) {
    // Looking straight down at a floor in the dark: a point light on the left, spot lights on the right.
    auto scene = OrbTest::sceneFromXml(
        sceneXml(
            R"(<Entity id="camera"><Components><TransformComponent position="0 12 0" rotation="-90 0 0" scale="1 1 1"/>
                 <CameraComponent primary="true" bloom-threshold="50"/></Components></Entity>)" +
            entity("floor", R"(position="0 -0.5 0" rotation="0 0 0" scale="30 1 30")",
                   R"(<MeshRendererComponent mesh="ORB_CubeMesh"/>)") +
            entity("point", R"(position="-4 1 0" rotation="0 0 0" scale="1 1 1")",
                   R"(<PointLightComponent intensity="5" radius="2.5" falloff="0.2"/>)") +
            entity(
                "spot", R"(position="4 3 0" rotation="0 0 0" scale="1 1 1")",
                R"(<SpotLightComponent intensity="4" radius="6" falloff="0.1" inner-angle="15" outer-angle="30"/>)") +
            entity("shortSpot", R"(position="4 3 -5" rotation="0 0 0" scale="1 1 1")",
                   R"(<SpotLightComponent intensity="20" radius="2.5" inner-angle="15" outer-angle="30"/>)")),
        Width, Height);
    // With a bloom threshold as high as 50, no glow spreads into the places that must be exactly 0
    // below.
    const OrbTest::Image image = render(*scene);
    auto at = [&](glm::vec3 p) {
        const glm::ivec2 px = pixelOf(*scene, p);
        return image.luminance(px.x, px.y);
    };
    // A spot light 3 above the floor draws a circle of radius 3 * tan(angle): 0.80 for the inner
    // 15 degrees and 1.73 for the outer 30. The 22.5 degree point at 1.24 falls between the two,
    // and the 35 degree point at 2.10 outside.
    const float tan15 = std::tan(glm::radians(15.0f)), tan22 = std::tan(glm::radians(22.5f)),
                tan35 = std::tan(glm::radians(35.0f));
    EXPECT_GT(at({-4, 0, 0}), 0.3f) << "below the point light";
    EXPECT_GT(at({-4 + 2.0f, 0, 0}), 0.005f) << "inside its range (2.2 from the light)";
    // The light hangs 1 above the floor: 2.6 to the side is 2.79 away, past the radius of 2.5.
    // Exactly 0 also means that no ambient light is added.
    EXPECT_EQ(at({-4 + 2.6f, 0, 0}), 0.0f) << "beyond its radius";
    EXPECT_GT(at({4, 0, 0}), 0.3f) << "the spot's centre";
    EXPECT_NEAR(at({4 + 3 * tan15 * 0.9f, 0, 0}), at({4, 0, 0}), 0.12f)
        << "inside the inner cone: nearly full";
    const float between = at({4 + 3 * tan22, 0, 0});
    EXPECT_GT(between, 0.01f);
    EXPECT_LT(between, 0.8f * at({4, 0, 0})) << "between the cones: fading";
    EXPECT_EQ(at({4 + 3 * tan35, 0, 0}), 0.0f) << "outside the outer cone";
    // The light is 3 above the floor and reaches 2.5, so even its high intensity must not show.
    EXPECT_EQ(at({4, 0, -5}), 0.0f) << "a spot light whose range ends above the floor";
}

// The lighting pass narrows each tile's lights to those whose sphere reaches the depths the tile
// shows. Lights floating in front of a wall, and lights behind it, take no part; the picture is
// the same as with every light of the screen lists.
TEST_F(RendererTest, TheDepthTestKeepsEveryLightThatReachesATileAndDropsTheRest) {
    std::string entities =
        cameraAt({0, 2, 10}) +
        entity("floor", R"(position="0 -0.5 0" rotation="0 0 0" scale="40 1 40")",
               R"(<MeshRendererComponent mesh="ORB_CubeMesh"/>)") +
        entity("wall", R"(position="0 4 -6" rotation="0 0 0" scale="40 9 1")",
               R"(<MeshRendererComponent mesh="ORB_CubeMesh"/>)") +
        // Midway between the camera and the wall, high above the floor: reaches nothing drawn.
        entity("floating", R"(position="0 4 2" rotation="0 0 0" scale="1 1 1")",
               R"(<PointLightComponent intensity="5" radius="2"/>)") +
        // Behind the wall.
        entity("hidden", R"(position="2 2 -10" rotation="0 0 0" scale="1 1 1")",
               R"(<PointLightComponent intensity="5" radius="3"/>)") +
        // On the wall, and a spot light on the floor.
        entity("onWall", R"(position="-3 3 -5" rotation="0 0 0" scale="1 1 1")",
               R"(<PointLightComponent intensity="5" radius="2"/>)") +
        entity("spot", R"(position="3 2 0" rotation="0 0 0" scale="1 1 1")",
               R"(<SpotLightComponent intensity="6" radius="4" inner-angle="20" outer-angle="35"/>)");
    // Lights of random places and sizes, some touching a surface and some not.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> across(-8.0f, 8.0f), height(0.2f, 6.0f), depth(-9.0f, 6.0f),
        radius(0.3f, 2.5f);
    for (int i = 0; i < 40; ++i) {
        char transform[96], light[96];
        // The seed is fixed, but the order in which a call's arguments are evaluated is up to the
        // compiler, so the three random numbers may land in different coordinates elsewhere. The
        // checks must hold for whichever scene comes out.
        std::snprintf(transform, sizeof transform, R"(position="%g %g %g" rotation="0 0 0" scale="1 1 1")",
                      across(random), height(random), depth(random));
        std::snprintf(light, sizeof light, R"(<PointLightComponent intensity="2" radius="%g"/>)",
                      radius(random));
        entities += entity("light" + std::to_string(i), transform, light);
    }
    auto scene = OrbTest::sceneFromXml(sceneXml(entities), Width, Height);

    // The picture without the narrowing is the reference. Both come from the same scene and
    // renderer, so they are compared for exact equality.
    renderer->lighting.depthCulling = false;
    const OrbTest::Image screenLists = render(*scene);
    renderer->lighting.depthCulling = true;
    const OrbTest::Image narrowed = render(*scene);
    int different = 0, lit = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            different += screenLists.at(x, y) != narrowed.at(x, y);
            lit += narrowed.luminance(x, y) > 0.05f;
        }
    EXPECT_EQ(different, 0);
    // Guards against an unlit picture, in which dropping lights would change nothing.
    EXPECT_GT(lit, 1000);

    // Which tiles kept which light (point lights by their index in the scene's order).
    const LightTiles& tiles = renderer->lighting.tiles;
    // Four numbers for each tile: the first index, the count of point lights, the count of spot
    // lights and one not used here. The narrowed ones are read back from the texture, while tiles
    // still holds the ones built for the screen.
    std::vector<uint32_t> ranges(tiles.ranges.size());
    glGetTextureImage(renderer->lighting.depthTileTexture, 0, GL_RGBA_INTEGER, GL_UNSIGNED_INT,
                      static_cast<GLsizei>(ranges.size() * 4), ranges.data());
    std::vector<uint32_t> indices(std::max<std::size_t>(tiles.indices.size(), 1));
    glGetNamedBufferSubData(renderer->lighting.lightIndexBuffer, 0,
                            static_cast<GLsizeiptr>(indices.size() * 4), indices.data());
    std::map<uint32_t, int> pointTiles;
    int spotTiles = 0;
    std::size_t kept = 0;
    for (std::size_t tile = 0; tile * 4 < ranges.size(); ++tile) {
        const uint32_t* range = &ranges[tile * 4];
        // Narrowing may shorten a tile's lists but not move them; counts above the old ones would
        // run into the next tile's part.
        ASSERT_EQ(range[0], tiles.ranges[tile * 4]) << "a tile's lights stay in its own part of the list";
        ASSERT_LE(range[1], tiles.ranges[tile * 4 + 1]);
        ASSERT_LE(range[2], tiles.ranges[tile * 4 + 2]);
        for (uint32_t k = 0; k < range[1]; ++k)
            ++pointTiles[indices[range[0] + k]];
        spotTiles += static_cast<int>(range[2]);
        kept += range[1] + range[2];
    }
    // Indices follow the order of the entities: floating is 0, hidden 1 and onWall 2. Here count()
    // looks without adding an entry, unlike the square brackets.
    EXPECT_EQ(pointTiles.count(0), 0u) << "the floating light";
    // From y = 2 its radius of 3 does reach the floor behind the wall, but the wall hides that
    // part from the camera.
    EXPECT_EQ(pointTiles.count(1), 0u) << "the light behind the wall";
    EXPECT_GT(pointTiles[2], 0) << "the light on the wall";
    EXPECT_GT(spotTiles, 0);
    EXPECT_LT(kept, tiles.indices.size() / 2) << "most of the screen lists' entries cannot reach their tile";
}

TEST_F(RendererTest, CastersFarTowardsTheLightStillCastShadows) {
    // The sun straight above a block 80 units up: far outside any fixed depth padding.
    auto scene = OrbTest::sceneFromXml(
        sceneXml(sunFloorAndBlock("cloud", R"(position="0 80 0" rotation="0 0 0" scale="3 1 3")")), Width,
        Height);
    const OrbTest::Image image = render(*scene);
    // The block is 3 wide, so its shadow reaches 1.5 from the origin: z = 0 is inside, z = 3
    // outside. The block itself is far above the picture, so the shadow must not depend on its
    // caster being in view.
    const glm::ivec2 shadowed = pixelOf(*scene, {0, 0, 0});
    const glm::ivec2 lit = pixelOf(*scene, {0, 0, 3});
    EXPECT_LT(image.luminance(shadowed.x, shadowed.y), 0.5f * image.luminance(lit.x, lit.y));
}

TEST_F(RendererTest, ShadowsMeetTheirCastersInTheFarCascade) {
    // A thin wall 32 units from the camera (the last cascade), the sun low on its right: its
    // shadow must start at its foot, not half a unit away. (A thick caster would hide a large
    // bias: the shadow map holds its lit side, a caster's width away from the shaded floor.)
    auto scene = OrbTest::sceneFromXml(
        sceneXml(cameraAt({0, 12, 30}, R"(far="100")") +
                 entity("sun", R"(position="0 0 0" rotation="0 0 -60" scale="1 1 1")",
                        R"(<DirectionalLightComponent intensity="3"/>)") +
                 entity("floor", R"(position="0 -0.5 0" rotation="0 0 0" scale="60 1 80")",
                        R"(<MeshRendererComponent mesh="ORB_CubeMesh"/>)") +
                 entity("wall", R"(position="0 2 0" rotation="0 0 0" scale="0.05 4 3")",
                        R"(<MeshRendererComponent mesh="ORB_CubeMesh"/>)")),
        Width, Height);
    // With the far plane at 100, the third cascade ends near 15 and the fourth near 40, so a depth
    // of 32 falls into the last one.
    const OrbTest::Image image = render(*scene);
    auto at = [&](glm::vec3 p) {
        const glm::ivec2 px = pixelOf(*scene, p);
        return image.luminance(px.x, px.y);
    };
    // The sun has no slant along z, so the shadow stays within the wall's z range of -1.5 to 1.5,
    // and z = 3 is lit at the same x.
    const float lit = at({-0.3f, 0, 3}); // beside the wall, nearer than its shadow
    EXPECT_LT(at({-0.3f, 0, 0}), 0.5f * lit) << "0.3 units from the wall";
    // The sun stands 30 degrees above the floor, so a wall 4 high throws a shadow of 4 / tan(30) =
    // 6.9 units; 2 lies well within it.
    EXPECT_LT(at({-2.0f, 0, 0}), 0.5f * lit) << "well inside the shadow";
}

TEST_F(RendererTest, TheLightingPassCoversEveryPixelThePrePassDrew) {
    // Glowing, tilted surfaces fill the view; the lighting pass tests LEQUAL against the pre-pass
    // depth without writing its own. A pixel whose two depths differ in the last bit stays black.
    std::string entities = cameraAt({3, 9, 7});
    entities += entity("floor", R"(position="0 -0.5 0" rotation="3 10 2" scale="60 1 60")",
                       R"(<MeshRendererComponent mesh="ORB_CubeMesh" material="Glow"/>)");
    // Twelve spheres in four columns and three rows: i = 7 gives x = 3 and z = 0. The tilts and
    // uneven scales give depths that are not round numbers, so a difference in how the two passes
    // compute positions can show.
    for (int i = 0; i < 12; ++i)
        entities += entity("s" + std::to_string(i),
                           "position=\"" + std::to_string(i % 4 * 2 - 3) + " 0.3 " +
                               std::to_string(i / 4 * 2 - 2) + "\" rotation=\"" + std::to_string(i * 17) +
                               " " + std::to_string(i * 29) + " 0\" scale=\"1.3 0.7 1.1\"",
                           R"(<MeshRendererComponent mesh="ORB_SphereMesh" material="Glow"/>)");
    auto scene = OrbTest::sceneFromXml(sceneXml(entities), Width, Height);
    const OrbTest::Image image = render(*scene);
    int dark = 0;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            dark += image.luminance(x, y) < 0.05f;
    EXPECT_EQ(dark, 0);
}

TEST_F(RendererTest, BloomOffAddsNoGlow) {
    auto app = std::make_unique<Application>("no/settings.ini");
    auto scene = OrbTest::sceneFromXml(
        sceneXml(cameraAt({0, 0, 6}) +
                 entity("glow", R"(position="0 0 0" rotation="0 0 0" scale="0.5 0.5 0.5")",
                        R"(<MeshRendererComponent mesh="ORB_SphereMesh" material="Glow"/>)")),
        Width, Height);
    const glm::ivec2 beside = pixelOf(*scene, {0.8f, 0, 0});
    // This frame also fills the bloom textures, so the next one can show whether leftovers are
    // mixed in.
    EXPECT_GT(render(*scene).luminance(beside.x, beside.y), 0.05f) << "glow with bloom on";
    // Off, the bloom textures still hold the last frame's glow (or nothing defined after a resize).
    renderer->bloomEnabled = false;
    // Clears the counts of the frame with bloom on, or its draws could be taken for those of the
    // next.
    RenderCommand::resetPassStats();
    const OrbTest::Image off = render(*scene);
    EXPECT_LT(off.luminance(beside.x, beside.y), 0.01f);
    EXPECT_TRUE(!stats("bloom") || stats("bloom")->draws == 0) << "the chain does not run";
}

TEST(RendererDeathTest, UniformBlockSizeMismatchIsFatal) {
    // This test has no fixture, so it opens the window itself; looking up the program needs a
    // context.
    OrbTest::glWindow(Width, Height);
    const GLuint pbr = EngineContext::get().resourceManager->get<Shader>("pbr")->program;
    CameraDataBlock data{};
    // The buffer is made inside the statement, so it exists in the child process alone. An upload
    // 16 bytes short would leave the end of the block with old values, so the size has to match
    // exactly.
    EXPECT_DEATH(
        {
            UniformBuffer camera(pbr, "CameraData", 0);
            camera.upload(&data, sizeof data - 16);
        },
        "Buffer size mismatch!");
}
