/*
 * Checks the matrices of transforms and cameras on inputs whose results can be worked out by hand.
 * Tests that go through a Scene rely on createComponent leaving the matrices ready to use; the
 * others drive a bare component and must call the update themselves. updateTransform returns
 * whether it rebuilt anything, and a rebuild clears the dirty flag that caused it. Positions are
 * compared with a tolerance because rotations by sine and cosine are not exact.
 */
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/CameraComponent.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransformComponent.h"

using namespace OrbEngine;

namespace {
void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST(Transform, RootTranslateRotateScale) {
    Scene scene(800, 600);
    const Entity e = scene.createEntity();
    TransformDesc desc;
    desc.position = {1, 2, 3};
    desc.rotation = {0, glm::half_pi<float>(), 0};
    desc.scale = {2, 2, 2};
    const TransformComponent& t = scene.createComponent(e, desc);
    // Scale comes first, then rotation, then translation: (1,0,0) becomes (2,0,0), a quarter turn
    // about y makes it (0,0,-2), and adding (1,2,3) gives (1,2,1).
    expectNear(glm::vec3(t.worldMatrix * glm::vec4(1, 0, 0, 1)), {1, 2, 1});
    EXPECT_FALSE(t.localDirty);
}

TEST(Transform, ChildUnderTranslatedParent) {
    Scene scene(800, 600);
    const Entity parent = scene.createEntity();
    scene.createComponent(parent, TransformDesc{{10, 0, 0}, {0, 0, 0}, {1, 1, 1}});
    const Entity child = scene.createEntity(parent);
    scene.createComponent(child, TransformDesc{{0, 0, -5}, {0, 0, 0}, {1, 1, 1}});

    TransformComponent& c = scene.get<TransformComponent>(child);
    // Creation has already cleaned the component, so the flag is set by hand to make the first
    // call do work. The second call finds it cleared and returns false.
    c.localDirty = true;
    EXPECT_TRUE(c.updateTransform(scene.get<TransformComponent>(parent).worldMatrix, false));
    expectNear(c.worldPosition, {10, 0, -5});
    expectNear(c.worldScale, {1, 1, 1});
    EXPECT_FALSE(c.updateTransform(scene.get<TransformComponent>(parent).worldMatrix, false));
}

TEST(Transform, WorldDirtyChildRebuildsFromWorldFieldsOnly) {
    TransformComponent t;
    t.position = {0, 0, -5};
    t.updateTransform(glm::mat4(1.0f), true);
    const glm::mat4 local = t.localMatrix;
    // These world values disagree with the local position (0,0,-5) on purpose. The rebuild has to
    // take them as they are and leave the local matrix alone.
    t.worldPosition = {3, 4, 5};
    t.worldRotationQuat = glm::quat(glm::vec3(0, glm::half_pi<float>(), 0));
    t.worldDirty = true;
    EXPECT_TRUE(t.updateTransform(glm::mat4(1.0f), false));
    expectNear(glm::vec3(t.worldMatrix[3]), {3, 4, 5});
    expectNear(glm::vec3(t.worldMatrix * glm::vec4(0, 0, -1, 0)), {-1, 0, 0});
    EXPECT_EQ(t.localMatrix, local);
    EXPECT_FALSE(t.worldDirty);
}

TEST(Transform, ViewAnglesFacePlusZAndIgnoreScale) {
    TransformComponent t;
    t.position = {1, 2, 3};
    t.scale = {5, 5, 5};
    t.viewAngles = {glm::pi<float>(), 0, 0};
    t.updateTransform();
    // Half a turn sends the forward direction -z to +z. The first column has length 1, not 5,
    // which shows that the scale was left out.
    expectNear(glm::vec3(t.worldMatrix * glm::vec4(0, 0, -1, 0)), {0, 0, 1});
    expectNear(glm::vec3(t.worldMatrix[3]), {1, 2, 3});
    EXPECT_NEAR(glm::length(glm::vec3(t.worldMatrix[0])), 1.0f, 1e-5f);
}

TEST(Transform, DecomposeRecoversRotationAndScale) {
    for (const glm::vec3& euler :
         {glm::vec3(0.3f, -1.2f, 2.5f), glm::vec3(3.0f, 0.1f, -0.2f), glm::vec3(0, 3.1f, 0)}) {
        TransformComponent t;
        t.worldMatrix = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)) *
                        glm::mat4_cast(glm::quat(euler)) * glm::scale(glm::mat4(1.0f), glm::vec3(2, 3, 4));
        t.decomposeWorld();
        expectNear(t.worldPosition, {1, 2, 3});
        expectNear(t.worldScale, {2, 3, 4}, 1e-4f);
        const glm::quat q(euler);
        // q and -q describe the same rotation, so the dot product may be 1 or -1 and only its size
        // counts.
        EXPECT_NEAR(std::abs(glm::dot(t.worldRotationQuat, q)), 1.0f, 1e-4f);
    }
}

TEST(Camera, OrthographicExtents) {
    CameraComponent camera;
    camera.projectionType = ProjectionType::Orthographic;
    camera.orthoSize = 10.0f;
    camera.aspectRatio = 2.0f;
    camera.updateProjection();
    // orthoSize is the full height of the view: 10 gives 5 up and down, and the aspect ratio of 2
    // gives 10 to each side.
    expectNear(glm::vec3(camera.projection * glm::vec4(10, 5, 0, 1)), {1, 1, 0});
    expectNear(glm::vec3(camera.projection * glm::vec4(-10, -5, 0, 1)), {-1, -1, 0});
}

TEST(Camera, ResizeRecomputesOnceAndIgnoresZeroHeight) {
    Scene scene(800, 600);
    const Entity e = scene.createEntity();
    scene.createComponent(e, TransformDesc{});
    CameraComponent& camera = scene.createComponent(e, CameraDesc{});
    EXPECT_FLOAT_EQ(camera.aspectRatio, 800.0f / 600.0f);
    scene.onResize(1000, 500);
    EXPECT_FLOAT_EQ(scene.get<CameraComponent>(e).aspectRatio, 2.0f);
    scene.get<CameraComponent>(e).aspectRatio = 7.0f; // a second resize to the same size changes nothing
    scene.onResize(1000, 500);
    EXPECT_FLOAT_EQ(scene.get<CameraComponent>(e).aspectRatio, 7.0f);
    // A height of 0 would mean dividing by zero, so the aspect ratio keeps its marker 7 while the
    // viewport height is still stored.
    scene.onResize(1000, 0);
    EXPECT_FLOAT_EQ(scene.get<CameraComponent>(e).aspectRatio, 7.0f);
    EXPECT_EQ(scene.viewportHeight, 0);
}
