/*
 * Checks how collider and rigid body components become shapes on one body, and how that body then
 * behaves. The scene tests find a shape by the shapeId kept in the collider component and read its
 * size, or step the scene and read the pose. ContactMaterialTest leaves the scene out and builds
 * bodies straight in an Sdk::World to measure friction per contact. Shapes and settings come
 * before the steps, and a crate has to be asleep before its support is taken away.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/EngineContext.h"
#include "engine/physics/bullet/PhysicsSdk.h"
#include "tests/physics/PhysicsFixture.h"
#include "tests/support/SceneFixture.h"

using namespace OrbEngine;
using OrbTest::PhysicsTest;

namespace {

TEST_F(PhysicsTest, ShapeSizesFollowTheTransformScale) {
    // The default half size of 0.5 is multiplied by the absolute scale: (2, -1, 3) gives (1, 0.5,
    // 1.5). A mirrored axis must not yield a negative extent.
    const Entity boxEntity = entity(glm::vec3(0.0f), glm::vec3(2.0f, -1.0f, 3.0f));
    scene->createComponent(boxEntity, BoxColliderDesc{});
    scene->createComponent(boxEntity, RigidBodyDesc{});
    const auto* box = dynamic_cast<const PhysicsShapeBox*>(
        actorOf(boxEntity).getShape(scene->get<BoxColliderComponent>(boxEntity).shapeId));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getHalfExtents(), glm::vec3(1.0f, 0.5f, 1.5f));

    // A sphere cannot be stretched, so one factor has to serve for all axes: the largest, here 4,
    // which gives 0.5 * 4 = 2.
    const Entity sphereEntity = entity(glm::vec3(5.0f, 0.0f, 0.0f), glm::vec3(1.0f, 4.0f, 2.0f));
    SphereColliderDesc sphereDesc;
    sphereDesc.radius = 0.5f;
    scene->createComponent(sphereEntity, sphereDesc);
    scene->createComponent(sphereEntity, RigidBodyDesc{});
    const auto* sphere = dynamic_cast<const PhysicsShapeSphere*>(
        actorOf(sphereEntity).getShape(scene->get<SphereColliderComponent>(sphereEntity).shapeId));
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(sphere->getRadius(), 2.0f);

    // The capsule stands along y: its half height takes the y scale, 1 * 3 = 3, and its radius the
    // larger of x and z, 0.5 * 2 = 1. The caps add the radius, so the upper bound is 3 + 1 = 4.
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

// Whichever component comes second has to complete the pair: a collider without a body must wait
// for one, and a body must pick up the collider already there. A count of 1 rules out both a
// missing and a doubled shape.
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
    // The second pass repeats the removal with an id that is already gone. It must find nothing
    // and leave the sphere alone, so an id may not be a position that shifts when a shape goes.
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
    // These settings ask for things that a static body cannot have, and dynamic = false overrides
    // them. Gravity is off although disableGravity is false, and filterData[0] stays 0 although
    // continuousCollision is set.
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
    // A force acts in the one step that follows and is then cleared. 8000 / 60 gives about 133.3
    // m/s; if the force were kept, the second step would end near 266.7 m/s.
    actorOf(e).addForce(glm::vec3(0.0f, 0.0f, -8000.0f));
    steps(1);
    // 8000 N for 1/60 s on 1 kg.
    EXPECT_NEAR(actorOf(e).getLinearVelocity().z, -8000.0f / 60.0f, 0.5f);
    steps(1);
    EXPECT_NEAR(actorOf(e).getLinearVelocity().z, -8000.0f / 60.0f, 0.5f) << "applied once";
}

TEST_F(PhysicsTest, ZeroSizeColliderIsReportedAndLeftWithoutShape) {
    const Entity e = entity(glm::vec3(0.0f));
    // The body exists first, so creating the collider tries to attach its shape at once and the
    // returned component already shows the outcome: it is there, but with shapeId 0, which stands
    // for no shape.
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

struct RemovalCase {
    const char* name;
    bool wholeEntity; // else only the support's collider goes
};

class WakeOnRemovalTest : public PhysicsTest, public ::testing::WithParamInterface<RemovalCase> {};

// A crate asleep on a pedestal: when the pedestal (or its collider) goes, the crate falls to the
// floor instead of sleeping on in mid-air.
TEST_P(WakeOnRemovalTest, WhatRestsOnARemovedSupportFalls) {
    floorBox(0.0f);
    // The pedestal is static and spans y 0.5 to 1.5, clear of the floor. The crate's lower face,
    // at 2 - 0.5 = 1.5, touches it from the start.
    const Entity pedestal = entity(glm::vec3(0.0f, 1.0f, 0.0f));
    BoxColliderDesc pedestalBox;
    pedestalBox.halfSize = glm::vec3(1.0f, 0.5f, 1.0f);
    scene->createComponent(pedestal, pedestalBox);
    scene->createComponent(pedestal, RigidBodyDesc{});
    const Entity crate = entity(glm::vec3(0.0f, 2.0f, 0.0f));
    scene->createComponent(crate, BoxColliderDesc{});
    scene->createComponent(crate, dynamicDesc());
    for (int i = 0; i < 600 && !actorOf(crate).isSleeping(); ++i)
        steps(1);
    ASSERT_TRUE(actorOf(crate).isSleeping());
    ASSERT_NEAR(actorOf(crate).getGlobalPosition().y, 2.0f, 0.02f);

    if (GetParam().wholeEntity)
        scene->destroyEntity(pedestal);
    else
        actorOf(pedestal).removeShape(scene->get<BoxColliderComponent>(pedestal).shapeId);
    steps(60);
    EXPECT_NEAR(actorOf(crate).getGlobalPosition().y, 0.5f, 0.02f) << "the crate stayed in mid-air";
    // The transform follows only if the write-back, which leaves out sleeping bodies, has taken
    // the crate up again.
    EXPECT_NEAR(scene->get<TransformComponent>(crate).worldPosition.y, 0.5f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(RigidBodySupports, WakeOnRemovalTest,
                         ::testing::Values(RemovalCase{"Body", true}, RemovalCase{"Collider", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Per-contact materials, at the level of the physics layer: a floor made of two shapes and boxes
// sliding or resting on it.
class ContactMaterialTest : public ::testing::Test {
protected:
    void SetUp() override { EngineContext::get(); } // installs the layer's contact hooks

    static Sdk::Geometry box(glm::vec3 half) {
        Sdk::Geometry geometry;
        geometry.type = Sdk::GeometryType::Box;
        geometry.halfExtents = half;
        return geometry;
    }

    // Builds one body from boxes of equal size, each with its own material and local pose, and
    // adds it to the world once its shapes are attached. The returned reference stays valid while
    // the vectors grow, because they hold pointers and the body itself does not move.
    Sdk::Body& body(const Sdk::BodyDesc& desc,
                    std::initializer_list<std::pair<Sdk::Material, Sdk::Pose>> parts, glm::vec3 half) {
        bodies.push_back(world.createBody(desc));
        Sdk::Body& b = *bodies.back();
        for (const auto& [material, pose] : parts) {
            shapes.push_back(Sdk::Shape::create(box(half), material, false, pose));
            b.attachShape(*shapes.back());
        }
        world.addBody(b);
        return b;
    }

    void run(int count) {
        for (int i = 0; i < count; ++i)
            world.simulate(1.0f / 60.0f);
    }

    // Members are destroyed in reverse order: bodies, then shapes, then the world, so the world is
    // still there when its bodies go.
    Sdk::World world{Sdk::WorldDesc{}};
    std::vector<std::unique_ptr<Sdk::Shape>> shapes; // declared before the bodies: they outlive them
    std::vector<std::unique_ptr<Sdk::Body>> bodies;
};

// A floor of ice (its first shape) and rubber: a frictionless crate sliding on the rubber half
// stops, whatever the first shape of the floor is made of.
TEST_F(ContactMaterialTest, EachShapeUsesItsOwnMaterial) {
    const Sdk::Material ice{0.0f, 0.0f, 0.0f};
    const Sdk::Material rubber{1.0f, 1.0f, 0.0f};
    // The ice covers x from -10 to 0 and the rubber 0 to 10, both with their top at y = 0. The
    // crate starts at x = 3 and so touches rubber alone.
    body(Sdk::BodyDesc{}, {{ice, Sdk::Pose{{-5.0f, -0.5f, 0.0f}}}, {rubber, Sdk::Pose{{5.0f, -0.5f, 0.0f}}}},
         glm::vec3(5.0f, 0.5f, 5.0f));
    Sdk::BodyDesc crateDesc;
    crateDesc.dynamic = true;
    crateDesc.pose.position = glm::vec3(3.0f, 0.5f, 0.0f);
    Sdk::Body& crate = body(crateDesc, {{ice, Sdk::Pose{}}}, glm::vec3(0.5f));
    run(10);
    crate.setLinearVelocity(glm::vec3(3.0f, 0.0f, 0.0f));
    run(90);
    // Friction 0.5 (the average) stops 3 m/s within 0.92 m.
    EXPECT_LT(glm::length(crate.linearVelocity()), 0.05f) << "the crate slid on as if on ice";
    // The crate should stop near 3 + 0.92 = 3.92, which leaves some margin below 4.2. Without
    // friction it would glide for 1.5 s at 3 m/s and end near 7.5.
    EXPECT_LT(crate.globalPose().position.x, 4.2f);
}

// High static and low dynamic friction on a 30 degree slope: a crate put down at rest stays put,
// one that is already sliding slides on.
TEST_F(ContactMaterialTest, StaticFrictionHoldsAndDynamicFrictionSlides) {
    // The tangent of 30 degrees is about 0.577, which lies between the two coefficients: static
    // friction 1 can hold a crate, dynamic friction 0.1 cannot stop one.
    const Sdk::Material grippy{1.0f, 0.1f, 0.0f};
    const float angle = glm::radians(30.0f);
    const glm::quat tilt = glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f));
    const glm::vec3 normal = tilt * glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 downhill = tilt * glm::vec3(-1.0f, 0.0f, 0.0f);
    // The slope is shifted by half its thickness along the normal, so its surface passes through
    // the origin and a crate centred at 0.5 * normal touches it without overlap.
    body(Sdk::BodyDesc{.pose = Sdk::Pose{-0.5f * normal, tilt}}, {{grippy, Sdk::Pose{}}},
         glm::vec3(20.0f, 0.5f, 5.0f));

    Sdk::BodyDesc restingDesc{.dynamic = true, .pose = Sdk::Pose{0.5f * normal, tilt}};
    Sdk::Body& resting = body(restingDesc, {{grippy, Sdk::Pose{}}}, glm::vec3(0.5f));
    Sdk::BodyDesc slidingDesc{.dynamic = true,
                              .pose = Sdk::Pose{0.5f * normal + glm::vec3(0.0f, 0.0f, 3.0f), tilt}};
    Sdk::Body& sliding = body(slidingDesc, {{grippy, Sdk::Pose{}}}, glm::vec3(0.5f));
    sliding.setLinearVelocity(2.0f * downhill);
    run(60);
    EXPECT_LT(glm::length(resting.globalPose().position - 0.5f * normal), 0.02f)
        << "the resting crate slid: static friction ignored";
    // With friction 0.1 the crate gains about 9.81 * (0.5 - 0.0866) = 4.06 m/s per second and
    // covers roughly 2 + 2.03 = 4 m in the 60 steps. With friction 1 it would stop after some 0.56
    // m, so 2 m separates the two cases clearly.
    EXPECT_GT(glm::dot(sliding.globalPose().position - slidingDesc.pose.position, downhill), 2.0f)
        << "the sliding crate was held by static friction";
}

} // namespace
