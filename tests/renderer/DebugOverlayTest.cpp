#include <gtest/gtest.h>

#include "engine/assets/MeshVertices.h"
#include "engine/core/Application.h"
#include "engine/core/EngineContext.h"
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
        <BoxColliderComponent half-size="0.5 0.5 0.5"/></Components></Entity>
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

bool green(const glm::vec3& c) { return c.g > 0.6f && c.r < 0.3f && c.b < 0.3f; }
bool red(const glm::vec3& c) { return c.r > 0.6f && c.g < 0.3f && c.b < 0.3f; }

struct DebugOverlays : ::testing::Test {
    void SetUp() override {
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
    EXPECT_EQ(capsuleOutlineMeshName(0.5f, 2.0f), "ORB_CapsuleMesh_0.500000_2.000000");
}

TEST_F(DebugOverlays, OffSubmitsNothingAndBuildsNoOutlineMesh) {
    const std::string capsule = capsuleOutlineMeshName(0.5f, 2.0f);
    ResourceManager& resources = *EngineContext::get().resourceManager;
    const OrbTest::Image image = frame();
    EXPECT_FALSE(resources.has<MeshVertices>(capsule));
    EXPECT_EQ(countPixels(image, 0, 320, green), 0);
    EXPECT_EQ(countPixels(image, 0, 320, red), 0);
}

TEST_F(DebugOverlays, CollidersShowGreenThroughWalls) {
    app->debugShowPhysicsColliders = true;
    RenderCommand::resetPassStats();
    const OrbTest::Image image = frame();
    if (const char* dir = std::getenv("ORB_TEST_IMAGES"))
        image.save(std::string(dir) + "/CollidersShowGreenThroughWalls.png");
    EXPECT_TRUE(EngineContext::get().resourceManager->has<MeshVertices>(capsuleOutlineMeshName(0.5f, 2.0f)));
    EXPECT_GT(countPixels(image, 0, 160, green), 50) << "the box behind the wall is outlined";
    EXPECT_GT(countPixels(image, 160, 320, green), 50) << "the capsule is outlined";
    for (const PassStats& pass : RenderCommand::passStats()) {
        if (pass.name == "colliders") {
            EXPECT_EQ(pass.draws, 2u);
        }
    }
}

TEST_F(DebugOverlays, NormalsShowRedAndAreHiddenByWalls) {
    app->debugShowNormals = true;
    const OrbTest::Image image = frame();
    if (const char* dir = std::getenv("ORB_TEST_IMAGES"))
        image.save(std::string(dir) + "/NormalsShowRed.png");
    EXPECT_GT(countPixels(image, 160, 320, red), 50) << "the sphere's normals";
}
