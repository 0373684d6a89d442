/*
 * Checks how point lists are cooked into triangle meshes and convex hulls, then how the results
 * attach to bodies as collider shapes. The cooking tests need no scene; the collider tests use the
 * PhysicsTest fixture and follow shapeId, which stays 0 until both a body and a suitable cooked
 * mesh are there.
 */
#include <random>

#include <gtest/gtest.h>

#include "engine/physics/PhysicsMesh.h"
#include "tests/physics/PhysicsFixture.h"

using namespace OrbEngine;
using OrbTest::PhysicsTest;

namespace {

std::vector<glm::vec3> cube(float half) {
    std::vector<glm::vec3> points;
    for (int i = 0; i < 8; ++i)
        points.emplace_back(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half);
    return points;
}

// A flat square of two triangles at height 0, with a duplicate of every corner 1 cm away and a
// degenerate triangle.
PhysicsTriangleMesh weldedSquare(float half) {
    // Points 4 and 5 are the near twins, 1 cm from points 2 and 0.
    const std::vector<glm::vec3> points{{-half, 0, -half}, {half, 0, -half},        {half, 0, half},
                                        {-half, 0, half},  {half + 0.01f, 0, half}, {-half, 0.01f, -half}};
    // After welding, 5-3-4 becomes 0-3-2, which with 0-2-1 makes a square facing +y. The last
    // triangle repeats point 1, has no area and is dropped, leaving 4 vertices and 6 indices.
    const std::vector<uint32_t> indices{0, 2, 1, 5, 3, 4, 0, 1, 1};
    return cookTriangleMesh(points, indices);
}

TEST(PhysicsMeshTest, TriangleCookingWeldsPointsAndDropsDegenerateTriangles) {
    const PhysicsTriangleMesh mesh = weldedSquare(5.0f);
    EXPECT_EQ(mesh.getVertices().size(), 4u);
    EXPECT_EQ(mesh.getIndices().size(), 6u);
    EXPECT_EQ(mesh.getIndices()[3], 0u) << "point 5 welded onto point 0";
}

// The weld grid's cells are 5 cm wide: beyond about 1e8 their indices no longer fit 32 bits (and
// near the float limit not even 64). Far points still weld onto their twins and stay apart from
// everything else.
TEST(PhysicsMeshTest, WeldingFarFromTheOrigin) {
    // At 1e9 the cell index is 1e9 / 0.05 = 2e10, beyond 32 bits; at 3e38 it would be 6e39, above
    // even the largest float. Points 0 and 3 are the only twins, so ten points become nine.
    const std::vector<glm::vec3> points{{1e9f, 0, 0},      {1e9f, 0, 1e3f},  {1e9f, 1e3f, 0},  {1e9f, 0, 0},
                                        {-1e9f, 0, 0},     {-1e9f, 1e3f, 0}, {-1e9f, 0, 1e3f}, {3e38f, 0, 0},
                                        {3e38f, 0, 1e33f}, {3e38f, 1e33f, 0}};
    const std::vector<uint32_t> indices{0, 1, 2, 4, 5, 6, 3, 2, 1, 7, 8, 9};
    const PhysicsTriangleMesh mesh = cookTriangleMesh(points, indices);
    EXPECT_EQ(mesh.getVertices().size(), 9u) << "only the twin of the first point is welded";
    ASSERT_EQ(mesh.getIndices().size(), 12u);
    EXPECT_EQ(mesh.getIndices()[6], mesh.getIndices()[0]);
    // Points at 1e9 and -1e9 must not end up as one vertex, as they could if both indices were cut
    // to the same value.
    EXPECT_NE(mesh.getIndices()[3], mesh.getIndices()[0]);
}

TEST(PhysicsMeshTest, ConvexHullOfACube) {
    std::vector<glm::vec3> points = cube(1.0f);
    points.emplace_back(0.0f, 0.0f, 0.0f); // inside: not a hull vertex
    PhysicsConvexMesh hull = cookConvexMesh(points);
    EXPECT_EQ(hull.getVertices().size(), 8u);
    EXPECT_EQ(hull.getPolygonCount(), 6u);
    const ConvexDebugMeshData& debug = hull.getDebugMeshData();
    // Six faces with four corners each give 24 positions, and two triangles per face give 6 * 2 *
    // 3 = 36 indices.
    EXPECT_EQ(debug.positions.size(), 24u) << "every face has its own corners";
    EXPECT_EQ(debug.indices.size(), 36u);
    EXPECT_EQ(&hull.getDebugMeshData(), &debug) << "built once";
}

TEST(PhysicsMeshTest, ConvexHullIsCappedAt255Vertices) {
    std::mt19937 random(7);
    std::normal_distribution<float> normal;
    std::vector<glm::vec3> points;
    // Every point is scaled onto the unit sphere, so none lies inside the others' hull and the
    // 2000 candidates go far beyond the cap.
    for (int i = 0; i < 2000; ++i)
        points.push_back(glm::normalize(glm::vec3(normal(random), normal(random), normal(random))));
    const PhysicsConvexMesh hull = cookConvexMesh(points);
    EXPECT_LE(hull.getVertices().size(), 255u);
    EXPECT_GE(hull.getVertices().size(), 100u);
}

TEST(PhysicsMeshDeathTest, FlatPointsCannotMakeAHull) {
    // All four points have y = 0 and enclose no volume; below, the only triangle repeats an index,
    // so no triangle is left to cook.
    EXPECT_DEATH(cookConvexMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}), "Failed to cook ConvexMesh");
    EXPECT_DEATH(cookTriangleMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 1}), "Failed to cook TriangleMesh");
}

TEST_F(PhysicsTest, MeshCollidersAttachOnceTheirCookedMeshArrives) {
    static const PhysicsTriangleMesh ground = weldedSquare(10.0f);
    static const PhysicsConvexMesh rock = cookConvexMesh(cube(0.5f));

    // Body first, cooked mesh later.
    const Entity floor = entity(glm::vec3(0.0f));
    scene->createComponent(floor, RigidBodyDesc{});
    TriangleColliderComponent& triangles = scene->createComponent(floor, MeshColliderDesc{});
    EXPECT_EQ(triangles.shapeId, 0u);
    triangles.setCookedMesh(*scene, ground);
    EXPECT_NE(triangles.shapeId, 0u);
    EXPECT_EQ(actorOf(floor).getShapeCount(), 1u);

    // Cooked mesh first, body later; scaled by the transform.
    const Entity box = entity(glm::vec3(0.0f, 3.0f, 0.0f), glm::vec3(2.0f));
    scene->createConvexCollider(box, MeshColliderDesc{}).setCookedMesh(*scene, rock);
    // The mesh is there but the body is not, so no shape exists yet; creating the body attaches
    // it.
    EXPECT_EQ(scene->get<ConvexColliderComponent>(box).shapeId, 0u);
    scene->createComponent(box, dynamicDesc());
    const auto* shape = dynamic_cast<const PhysicsShapeConvexMesh*>(
        actorOf(box).getShape(scene->get<ConvexColliderComponent>(box).shapeId));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getScale(), glm::vec3(2.0f));

    steps(180);
    // Half size 0.5 times scale 2 puts the centre 1 m above the floor.
    EXPECT_NEAR(actorOf(box).getGlobalPosition().y, 1.0f, 0.02f) << "the 2 m hull rests on the mesh floor";
}

TEST_F(PhysicsTest, TriangleMeshNeedsAStaticOrKinematicBody) {
    static const PhysicsTriangleMesh ground = weldedSquare(1.0f);
    const Entity e = entity(glm::vec3(0.0f));
    scene->createComponent(e, dynamicDesc());
    TriangleColliderComponent& triangles = scene->createComponent(e, MeshColliderDesc{});
    triangles.setCookedMesh(*scene, ground);
    // On a dynamic body the triangle mesh is not attached, so the id stays 0.
    EXPECT_EQ(scene->get<TriangleColliderComponent>(e).shapeId, 0u);
}

} // namespace
