/*
 * Renders a small scene with the debug overlays on or off and judges the result by counting
 * strongly green or red pixels. The camera at z = 6 sees the wall and the box behind it in the
 * left half of the 320-pixel image, the sphere and the capsule in the right half, so a column
 * range picks out an object. Tests flip the renderer's debug switches before drawing a frame; mesh
 * lookups and pass statistics back up the pixel counts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/MeshVertices.h"
#include "engine/app/Application.h"
#include "engine/app/EngineContext.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Components.h"
#include "tests/support/GLFixture.h"
#include "tests/support/SceneFixture.h"

using namespace OrbEngine;

namespace {

// A wall between the camera and a box collider, a sphere and a capsule collider beside it.
const char* sceneText = R"(<Scene>
    <Entity id="camera"><Components><TransformComponent position="0 0 6" rotation="0 0 0" scale="1 1 1"/>
        <CameraComponent primary="true" bloom-threshold="50"/></Components></Entity>
    <Entity id="sun"><Components><TransformComponent position="0 0 0" rotation="20 0 10" scale="1 1 1"/>
        <DirectionalLightComponent intensity="2" cast-shadows="false"/></Components></Entity>
    <Entity id="wall"><Components><TransformComponent position="-1.5 0 2" rotation="0 0 0" scale="3 3 0.2"/>
        <MeshRendererComponent mesh="ORB_CubeMesh"/></Components></Entity>
    <Entity id="hidden"><Components><TransformComponent position="-1.5 0 -1" rotation="0 0 0" scale="1 1 1"/>
        <BoxColliderComponent half-size="0.5 0.5 0.5"/><MeshRendererComponent mesh="ORB_CubeMesh"/></Components></Entity>
    <Entity id="ball"><Components><TransformComponent position="1.5 0 0" rotation="0 0 0" scale="1 1 1"/>
        <MeshRendererComponent mesh="ORB_SphereMesh"/></Components></Entity>
    <Entity id="pill"><Components><TransformComponent position="1.5 -1.6 0" rotation="0 0 0" scale="1 1 1"/>
        <CapsuleColliderComponent radius="0.5" half-height="1"/></Components></Entity>
</Scene>)";

int countPixels(const OrbTest::Image& image, int x0, int x1, bool (*match)(const glm::vec3&)) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = x0; x < x1; ++x)
            count += match(image.at(x, y)) ? 1 : 0;
    return count;
}

// One channel must be high and the other two low, so white and grey surfaces never count: (0.8,
// 0.8, 0.8) fails on red and blue.
bool green(const glm::vec3& c) {
    return c.g > 0.6f && c.r < 0.3f && c.b < 0.3f;
}
bool red(const glm::vec3& c) {
    return c.r > 0.6f && c.g < 0.3f && c.b < 0.3f;
}

// Members are destroyed in reverse order: the scene first, then the renderer, then the
// application.
struct DebugOverlays : ::testing::Test {
    void SetUp() override {
        // The window comes first, because the renderer needs an OpenGL context.
        OrbTest::glWindow();
        app = std::make_unique<Application>("no/settings.ini");
        renderer = std::make_unique<Renderer>(320, 240);
        scene = OrbTest::sceneFromXml(sceneText, 320, 240);
        scene->updateTransforms();
    }
    OrbTest::Image frame() { return OrbTest::renderScene(*scene, *renderer); }
    std::unique_ptr<Application> app;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Scene> scene;
};

} // namespace

TEST(ColliderOutlines, CapsuleMeshNames) {
    // The second number is the full length between the caps: the scene's capsule with half-height
    // 1 is looked up as 2.0. Both numbers carry six decimals.
    EXPECT_EQ(capsuleOutlineMeshName(0.5f, 2.0f), "ORB_CapsuleMesh_0.500000_2.000000");
}

TEST_F(DebugOverlays, OffSubmitsNothingAndBuildsNoOutlineMesh) {
    const std::string capsule = capsuleOutlineMeshName(0.5f, 2.0f);
    ResourceManager& resources = *EngineContext::get().resourceManager;
    // The frame is drawn before the lookup, since drawing is what would build the outline mesh.
    const OrbTest::Image image = frame();
    EXPECT_FALSE(resources.has<MeshVertices>(capsule));
    EXPECT_EQ(countPixels(image, 0, 320, green), 0);
    EXPECT_EQ(countPixels(image, 0, 320, red), 0);
}

TEST_F(DebugOverlays, CollidersShowGreenThroughWalls) {
    renderer->debugSwitches.colliders = true;
    // Clears earlier counts, so the draws and instances checked below belong to this one frame.
    RenderCommand::resetPassStats();
    const OrbTest::Image image = frame();
    // Setting ORB_TEST_IMAGES to a directory keeps the picture for viewing; the checks do not
    // depend on it.
    if (const char* dir = std::getenv("ORB_TEST_IMAGES"))
        image.save(std::string(dir) + "/CollidersShowGreenThroughWalls.png");
    EXPECT_TRUE(EngineContext::get().resourceManager->has<MeshVertices>(capsuleOutlineMeshName(0.5f, 2.0f)));
    EXPECT_GT(countPixels(image, 0, 160, green), 50) << "the box behind the wall is outlined";
    EXPECT_GT(countPixels(image, 160, 320, green), 50) << "the capsule is outlined";
    const auto& passes = RenderCommand::passStats();
    const auto colliders = std::find_if(passes.begin(), passes.end(),
                                        [](const PassStats& pass) { return pass.name == "colliders"; });
    ASSERT_NE(colliders, passes.end()) << "the collider pass ran";
    // One draw for the box and one for the capsule; the wall and the sphere have no collider
    // component and add nothing.
    EXPECT_EQ(colliders->draws, 2u);
    EXPECT_EQ(colliders->instances, 2u);
}

TEST_F(DebugOverlays, NormalsShowRedAndAreHiddenByWalls) {
    renderer->debugSwitches.normals = true;
    const OrbTest::Image image = frame();
    if (const char* dir = std::getenv("ORB_TEST_IMAGES"))
        image.save(std::string(dir) + "/NormalsShowRed.png");
    EXPECT_GT(countPixels(image, 160, 320, red), 50) << "the sphere's normals";
    // The cube behind the wall (x 100..130 on screen; the wall covers 4..160) has normals too;
    // none of them may show through the wall.
    EXPECT_EQ(countPixels(image, 90, 140, red), 0) << "normals behind the wall";
    // Uses the same renderer again, so normals left over from the previous frame would show up in
    // this count.
    renderer->debugSwitches.normals = false;
    EXPECT_EQ(countPixels(frame(), 0, 320, red), 0);
}

TEST_F(DebugOverlays, LinesDrawOnlyWithTheSetting) {
    // Draws one frame with a line in it and reads the window back. The renderer is given its scene
    // before beginScene, and the line is submitted before endScene, which draws it.
    auto withLines = [&] {
        scene->updateTransforms();
        renderer->scene = scene.get();
        // One frame by hand, so a line can be added between begin and end.
        const Entity camera = scene->findEntity("camera");
        renderer->beginScene(scene->get<CameraComponent>(camera),
                             scene->get<TransformComponent>(camera).worldMatrix, {}, {});
        // At z = 3 the line lies between the camera and the wall at z = 2, so no object covers it.
        renderer->drawLine({-2.5f, -1.0f, 3.0f}, {2.5f, 1.0f, 3.0f}, {0, 1, 0});
        renderer->endScene();
        return OrbTest::readWindow();
    };
    // The line is submitted here as well, so it is the switch, not the caller, that keeps it off
    // the screen.
    EXPECT_EQ(countPixels(withLines(), 0, 320, green), 0) << "debug_render_lines is off";
    renderer->debugSwitches.lines = true;
    RenderCommand::resetPassStats();
    const OrbTest::Image image = withLines();
    EXPECT_GT(countPixels(image, 0, 320, green), 100) << "a green line across the view";
    // endScene has already run inside the lambda; lines it left in the list would be drawn again
    // next frame and pile up.
    EXPECT_TRUE(renderer->frame.lines.empty()) << "lines last one frame";
}
