#include <gtest/gtest.h>

#include "tests/physics/PhysicsFixture.h"
#include "tests/support/SceneFixture.h"

using namespace OrbEngine;
using OrbTest::PhysicsTest;

namespace {

TEST_F(PhysicsTest, ShapeSizesFollowTheTransformScale) {
    const Entity boxEntity = entity(glm::vec3(0.0f), glm::vec3(2.0f, -1.0f, 3.0f));
    scene->createComponent(boxEntity, BoxColliderDesc{});
    scene->createComponent(boxEntity, RigidBodyDesc{});
    const auto* box = dynamic_cast<const PhysicsShapeBox*>(
        actorOf(boxEntity).getShape(scene->get<BoxColliderComponent>(boxEntity).shapeId));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHalfExtents(), glm::vec3(1.0f, 0.5f, 1.5f));

    const Entity sphereEntity = entity(glm::vec3(5.0f, 0.0f, 0.0f), glm::vec3(1.0f, 4.0f, 2.0f));
    SphereColliderDesc sphereDesc;
    sphereDesc.radius = 0.5f;
    scene->createComponent(sphereEntity, sphereDesc);
    scene->createComponent(sphereEntity, RigidBodyDesc{});
    const auto* sphere = dynamic_cast<const PhysicsShapeSphere*>(
        actorOf(sphereEntity).getShape(scene->get<SphereColliderComponent>(sphereEntity).shapeId));
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(sphere->getRadius(), 2.0f);

    const Entity capsuleEntity = entity(glm::vec3(-5.0f, 0.0f, 0.0f), glm::vec3(2.0f, 3.0f, 1.0f));
    CapsuleColliderDesc capsuleDesc;
    capsuleDesc.radius = 0.5f;
    capsuleDesc.halfHeight = 1.0f;
    scene->createComponent(capsuleEntity, capsuleDesc);
    scene->createComponent(capsuleEntity, RigidBodyDesc{});
    const auto* capsule = dynamic_cast<const PhysicsShapeCapsule*>(
        actorOf(capsuleEntity).getShape(scene->get<CapsuleColliderComponent>(capsuleEntity).shapeId));
    ASSERT_NE(capsule, nullptr);
    EXPECT_FLOAT_EQ(capsule->getRadius(), 1.0f);
    EXPECT_FLOAT_EQ(capsule->getHalfHeight(), 3.0f);
    glm::vec3 min, max;
    capsule->getLocalBounds(min, max);
    EXPECT_NEAR(max.y, 4.0f, 1e-4f) << "upright along y";
    EXPECT_NEAR(max.x, 1.0f, 1e-4f);
}

class ColliderOrderTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ColliderOrderTest, ColliderBeforeOrAfterTheBodyGivesOneShape) {
    const std::string collider = R"(<BoxColliderComponent half-size="1 2 3" offset="0 1 0"/>)";
    const std::string body = R"(<RigidBodyComponent dynamic="true"/>)";
    scene = OrbTest::sceneFromXml(
        OrbTest::sceneXml(OrbTest::entityXml(R"(id="e")", GetParam() ? collider + body : body + collider)));
    const Entity e = scene->findEntity("e");
    const PhysicsActor& actor = actorOf(e);
    EXPECT_EQ(actor.getShapeCount(), 1u);
    const auto* box =
        dynamic_cast<const PhysicsShapeBox*>(actor.getShape(scene->get<BoxColliderComponent>(e).shapeId));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHalfExtents(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(box->getLocalPosition(), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(actor.body->inWorld());
}

INSTANTIATE_TEST_SUITE_P(Orders, ColliderOrderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ColliderFirst" : "BodyFirst"; });

TEST_F(PhysicsTest, RemovingAShapeTwiceRemovesOnlyItOnce) {
    const Entity e = entity(glm::vec3(0.0f));
    scene->createComponent(e, BoxColliderDesc{});
    scene->createComponent(e, SphereColliderDesc{});
    scene->createComponent(e, dynamicDesc());
    PhysicsActor& actor = actorOf(e);
    const uint32_t boxId = scene->get<BoxColliderComponent>(e).shapeId;
    const uint32_t sphereId = scene->get<SphereColliderComponent>(e).shapeId;
    ASSERT_NE(boxId, 0u);
    ASSERT_NE(boxId, sphereId);
    ASSERT_EQ(actor.getShapeCount(), 2u);
    for (int i = 0; i < 2; ++i) {
        actor.removeShape(boxId);
        EXPECT_EQ(actor.getShapeCount(), 1u);
        EXPECT_EQ(actor.getShape(boxId), nullptr);
        EXPECT_NE(actor.getShape(sphereId), nullptr);
    }
    actor.removeShape(12345u); // never held
    EXPECT_EQ(actor.getShapeCount(), 1u);
}

TEST_F(PhysicsTest, StaticBodyIgnoresMassDragKinematicAndGravity) {
    const Entity e = entity(glm::vec3(0.0f, 3.0f, 0.0f));
    scene->createComponent(e, BoxColliderDesc{});
    RigidBodyDesc desc;
    desc.dynamic = false;
    desc.kinematic = true;
    desc.disableGravity = false;
    desc.mass = 50.0f;
    desc.linearDrag = 3.0f;
    desc.angularDrag = 2.0f;
    desc.continuousCollision = true;
    scene->createComponent(e, desc);
    const PhysicsActor& actor = actorOf(e);
    EXPECT_FALSE(actor.isDynamic());
    EXPECT_FALSE(actor.isKinematic());
    EXPECT_EQ(actor.body->mass(), 0.0f);
    EXPECT_EQ(actor.body->linearDamping(), 0.0f);
    EXPECT_EQ(actor.body->angularDamping(), 0.0f);
    EXPECT_FALSE(actor.body->gravityEnabled());
    EXPECT_EQ(actor.filterData[0], 0u);
    steps(30);
    EXPECT_EQ(actor.getGlobalPosition(), glm::vec3(0.0f, 3.0f, 0.0f));
}

TEST_F(PhysicsTest, DynamicBodySettings) {
    const Entity e = entity(glm::vec3(0.0f, 3.0f, 0.0f));
    scene->createComponent(e, SphereColliderDesc{});
    RigidBodyDesc desc = dynamicDesc(5.0f);
    desc.linearDrag = 0.25f;
    desc.angularDrag = 0.5f;
    desc.continuousCollision = true;
    desc.disableGravity = true;
    scene->createComponent(e, desc);
    const PhysicsActor& actor = actorOf(e);
    EXPECT_EQ(actor.body->mass(), 5.0f);
    EXPECT_EQ(actor.body->linearDamping(), 0.25f);
    EXPECT_EQ(actor.filterData[0], 1u);
    EXPECT_FALSE(actor.body->gravityEnabled());
    steps(30);
    EXPECT_EQ(actor.getGlobalPosition(), glm::vec3(0.0f, 3.0f, 0.0f));
}

TEST_F(PhysicsTest, AForceOfOneStepGivesItsImpulse) {
    const Entity e = dynamicSphere(glm::vec3(0.0f, 3.0f, 0.0f), 0.15f, false);
    actorOf(e).addForce(glm::vec3(0.0f, 0.0f, -8000.0f));
    steps(1);
    // 8000 N for 1/60 s on 1 kg.
    EXPECT_NEAR(actorOf(e).getLinearVelocity().z, -8000.0f / 60.0f, 0.5f);
    steps(1);
    EXPECT_NEAR(actorOf(e).getLinearVelocity().z, -8000.0f / 60.0f, 0.5f) << "applied once";
}

TEST_F(PhysicsTest, ZeroSizeColliderIsReportedAndLeftWithoutShape) {
    const Entity e = entity(glm::vec3(0.0f));
    scene->createComponent(e, RigidBodyDesc{});
    BoxColliderDesc box;
    box.halfSize = glm::vec3(0.0f, 1.0f, 1.0f);
    EXPECT_EQ(scene->createComponent(e, box).shapeId, 0u);
    EXPECT_EQ(actorOf(e).getShapeCount(), 0u);
}

TEST_F(PhysicsTest, DestroyingAColliderEntityComponentRemovesItsShape) {
    const Entity parent = entity(glm::vec3(0.0f));
    scene->createComponent(parent, SphereColliderDesc{});
    scene->createComponent(parent, RigidBodyDesc{});
    scene->destroyEntity(parent); // every hook runs, whatever the order of types
    EXPECT_FALSE(scene->exists(parent));
}

} // namespace
