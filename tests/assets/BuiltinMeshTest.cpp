/*
 * Checks the meshes the engine builds from a name instead of a file: cube, spheres and capsules,
 * with their coarser detail levels. Most tests fetch a mesh by name through the resource manager
 * and compare counts, positions and winding with figures that follow from its slices and stacks.
 * Name parsing is also tested by itself, without building anything, and names that cannot be built
 * must end the process with a message. The last test covers the builder that makes a mesh from
 * bare positions and indices.
 */
#include <gtest/gtest.h>

#include "engine/assets/MeshVertices.h"
#include "engine/app/EngineContext.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/VertexArray.h"
#include "tests/support/GLFixture.h"

using namespace OrbEngine;

namespace {
// Opens the window before asking for the mesh, since building one creates vertex buffers. The
// resource manager keeps the mesh, so the reference stays usable after the call, and asking again
// for a name gives the cached one.
MeshVertices& mesh(const std::string& name) {
    OrbTest::glWindow();
    return *EngineContext::get().resourceManager->get<MeshVertices>(name);
}
} // namespace

// Six faces with four corners each give 24 vertices, as corners are not shared between faces; two
// triangles per face give 36 indices.
TEST(BuiltinMesh, Cube) {
    const MeshVertices& cube = mesh("ORB_CubeMesh");
    EXPECT_EQ(cube.vertices.size(), 24u);
    EXPECT_EQ(cube.indices.size(), 36u);
    ASSERT_EQ(cube.subMeshes.size(), 1u);
    EXPECT_EQ(cube.subMeshes[0].materialIndex, 0u);
    EXPECT_EQ(cube.subMeshes[0].indexCount, 36u);
    ASSERT_EQ(cube.materials.size(), 1u);
    EXPECT_EQ(cube.materials[0]->name, "defaultPBRMaterial");
    ASSERT_EQ(cube.nodes.size(), 1u);
    EXPECT_EQ(cube.nodes[0].subMeshes, std::vector<uint32_t>{0});
    EXPECT_EQ(cube.vertexArray->indexCount, 36u);
    EXPECT_EQ(cube.vertexArray->vertexBuffers.front()->stride, 80u);
    // Every triangle is counter-clockwise seen from outside: its winding normal points away from the centre.
    for (std::size_t t = 0; t < cube.indices.size(); t += 3) {
        const glm::vec3 a(cube.vertices[cube.indices[t]].position),
            b(cube.vertices[cube.indices[t + 1]].position), c(cube.vertices[cube.indices[t + 2]].position);
        // The cube is centred on the origin, so a triangle's centroid also serves as the outward
        // direction. A positive dot product means the winding normal points the same way.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f), 0.0f) << "triangle " << t / 3;
    }
}

TEST(BuiltinMesh, SphereNamesAndCounts) {
    struct Case {
        const char* name;
        std::size_t vertices, indices;
    };
    // With S slices and T stacks there are two poles and T - 1 rings: 2 + S(T - 1) vertices and
    // 6S(T - 1) indices. For 32 and 8 that is 2 + 224 = 226 and 1344. A single number sets both,
    // so 12 gives 2 + 132 = 134.
    for (const Case& c : {Case{"ORB_SphereMesh", 242, 1440}, Case{"ORB_SphereMesh_", 242, 1440},
                          Case{"ORB_SphereMesh_32_8", 226, 1344}, Case{"ORB_SphereMesh_12", 134, 792}}) {
        const MeshVertices& sphere = mesh(c.name);
        EXPECT_EQ(sphere.vertices.size(), c.vertices) << c.name;
        EXPECT_EQ(sphere.indices.size(), c.indices) << c.name;
    }
    const MeshVertices& sphere = mesh("ORB_SphereMesh");
    EXPECT_EQ(glm::vec3(sphere.vertices[0].position), glm::vec3(0, 1, 0));
    EXPECT_EQ(glm::vec3(sphere.vertices[1].position), glm::vec3(0, -1, 0));
    for (const Vertex& v : sphere.vertices)
        EXPECT_NEAR(glm::length(glm::vec3(v.position)), 1.0f, 1e-5f);
    // No duplicated seam: around the first ring u runs 0.5 .. 1, then jumps back near 0.
    EXPECT_NEAR(sphere.vertices[2 + 0].texCoord.x, 0.5f, 1e-5f);
    // The two poles come first, so vertex 2 + k is step k of the first ring, with u = 0.5 + k / 16
    // wrapped at 1: step 7 gives 0.9375, step 9 gives 1.0625 and so 0.0625.
    EXPECT_NEAR(sphere.vertices[2 + 7].texCoord.x, 0.9375f, 1e-5f);
    EXPECT_NEAR(sphere.vertices[2 + 9].texCoord.x, 0.0625f, 1e-5f);
}

TEST(BuiltinMesh, Capsules) {
    const MeshVertices& unit = mesh("ORB_CapsuleMesh");
    // Each half has a pole and 8 rings of 16, which makes 129 vertices and 258 for both. The
    // name's numbers are radius and cylinder height, so the top lies at radius plus half the
    // height: 1 + 0.5 here, 0.5 + 1 for the tall one.
    EXPECT_EQ(unit.vertices.size(), 258u);
    EXPECT_EQ(unit.indices.size(), 1536u);
    EXPECT_FLOAT_EQ(unit.vertices[0].position.y, 1.5f);
    const MeshVertices& tall = mesh("ORB_CapsuleMesh_0.5_2");
    EXPECT_FLOAT_EQ(tall.vertices[0].position.y, 1.5f);
    EXPECT_FLOAT_EQ(tall.vertices[129].position.y, -1.5f);
    // The rim is the last ring of each half: it starts at 1 + 7 * 16 = 113 in the upper half and
    // at 129 + 113 = 242 in the lower.
    for (uint32_t t = 0; t < 16; ++t) {
        EXPECT_NEAR(tall.vertices[113 + t].position.y, 1.0f, 1e-5f) << "upper rim";
        EXPECT_NEAR(tall.vertices[242 + t].position.y, -1.0f, 1e-5f) << "lower rim";
        EXPECT_NEAR(
            glm::length(glm::vec2(tall.vertices[113 + t].position.x, tall.vertices[113 + t].position.z)),
            0.5f, 1e-5f);
    }
}

// Every coarser level is a closed shape of the same extent with fewer triangles and a larger
// (but stated) error; its vertices lie on the true surface, so its outline lies inside it by at
// most that error.
TEST(BuiltinMesh, DetailLevelsOfSpheresAndCapsules) {
    struct Case {
        const char* name;
        float radius, halfHeight; // of the true shape
        std::size_t levels;
    };
    for (const Case& c :
         {Case{"ORB_SphereMesh", 1.0f, 0.0f, 3}, Case{"ORB_SphereMesh_64_32", 1.0f, 0.0f, 6},
          Case{"ORB_SphereMesh_8_6", 1.0f, 0.0f, 1}, Case{"ORB_CapsuleMesh_0.5_2", 0.5f, 1.0f, 3}}) {
        SCOPED_TRACE(c.name);
        const MeshVertices& full = mesh(c.name);
        ASSERT_EQ(full.coarserLevels.size(), c.levels);
        std::size_t triangles = full.indices.size() / 3;
        // Starting at 0 makes the first coarser level prove a real error too; from then on each
        // level is compared with the one before it.
        float error = 0.0f;
        for (const MeshVertices::DetailLevel& level : full.coarserLevels) {
            const MeshVertices& m = *level.mesh;
            EXPECT_LT(m.indices.size() / 3, triangles);
            EXPECT_GT(level.outlineError, error);
            EXPECT_GT(level.normalError, 0.0f);
            triangles = m.indices.size() / 3;
            error = level.outlineError;
            ASSERT_EQ(m.subMeshes.size(), 1u);
            EXPECT_EQ(m.subMeshes[0].indexCount, m.indices.size());
            EXPECT_NE(m.vertexArray, nullptr);
            float top = -1e9f;
            for (const Vertex& v : m.vertices) {
                const glm::vec3 p(v.position);
                // The nearest point on the shape's axis: a vertex in a cap is measured from the
                // cap's centre, one on the cylinder from its own height. With half height 0 this
                // is the sphere's centre. At y = 1.5 on the tall capsule it is 1, leaving the
                // radius of 0.5.
                const float along = glm::clamp(p.y, -c.halfHeight, c.halfHeight);
                EXPECT_NEAR(glm::length(p - glm::vec3(0, along, 0)), c.radius, 1e-5f);
                top = std::max(top, p.y);
            }
            EXPECT_FLOAT_EQ(top, c.radius + c.halfHeight);
            for (uint32_t index : m.indices)
                ASSERT_LT(index, m.vertices.size());
        }
        EXPECT_LE(triangles, 48u) << "the coarsest level";
        // The coarsest level that meets both bounds is chosen; the mesh itself when none does.
        EXPECT_EQ(&full.levelFor(0.0f, 10.0f), &full);
        EXPECT_EQ(&full.levelFor(10.0f, 0.0f), &full);
        EXPECT_EQ(&full.levelFor(10.0f, 10.0f), full.coarserLevels.back().mesh.get());
        // The bounds are inclusive: an allowed outline error equal to the first level's own
        // already selects that level, while the next one has a larger error and is ruled out.
        EXPECT_EQ(&full.levelFor(full.coarserLevels.front().outlineError, 10.0f),
                  full.coarserLevels.front().mesh.get());
    }
    EXPECT_TRUE(mesh("ORB_SphereMesh_6_4").coarserLevels.empty()) << "already the coarsest";
    EXPECT_TRUE(mesh("ORB_CubeMesh").coarserLevels.empty());
}

TEST(BuiltinMesh, NameParsing) {
    using Kind = BuiltinMeshName::Kind;
    // The defaults are what a name without numbers gives, so a row states only what differs.
    // Slices and stacks are compared for spheres, radius and height for capsules.
    struct Row {
        const char* name;
        Kind kind;
        uint32_t slices = 16, stacks = 16;
        float radius = 1.0f, height = 1.0f;
    };
    // The edges of the parser: 4096 is accepted and 4097 is not, a number too long for 64 bits is
    // refused, and one stack is too few. Stray characters around the digits are skipped, but a
    // sphere name with an underscore and no digits after it is invalid unless it ends there. A
    // cube name with anything added counts as a model file.
    const Row rows[] = {
        {"ORB_CubeMesh", Kind::Cube},
        {"ORB_CubeMesh_2", Kind::Model},
        {"ORB_SphereMesh", Kind::Sphere},
        {"ORB_SphereMesh_", Kind::Sphere},
        {"ORB_SphereMesh_8", Kind::Sphere, 8, 8},
        {"ORB_SphereMesh_32_24", Kind::Sphere, 32, 24},
        {"ORB_SphereMeshX 7_9x", Kind::Sphere, 7, 9},
        {"ORB_SphereMesh_4096_4096", Kind::Sphere, 4096, 4096},
        {"ORB_SphereMesh_4097_16", Kind::Invalid},
        {"ORB_SphereMesh_99999999999999999999_16", Kind::Invalid},
        {"ORB_SphereMesh_3_1", Kind::Invalid},
        {"ORB_SphereMesh_x", Kind::Invalid},
        {"ORB_CapsuleMesh_0.5_2", Kind::Capsule, 16, 16, 0.5f, 2.0f},
        {"ORB_CapsuleMesh_3", Kind::Capsule, 16, 16, 3.0f, 3.0f},
        {"ORB_CapsuleMesh_a_1", Kind::Invalid},
        {"models.fbx", Kind::Model},
    };
    for (const Row& row : rows) {
        const BuiltinMeshName parsed = parseBuiltinMeshName(row.name);
        EXPECT_EQ(parsed.kind, row.kind) << row.name;
        EXPECT_EQ(parsed.problem.empty(), row.kind != Kind::Invalid) << row.name;
        if (row.kind == Kind::Sphere) {
            EXPECT_EQ(parsed.slices, row.slices) << row.name;
            EXPECT_EQ(parsed.stacks, row.stacks) << row.name;
        }
        if (row.kind == Kind::Capsule) {
            EXPECT_EQ(parsed.radius, row.radius) << row.name;
            EXPECT_EQ(parsed.height, row.height) << row.name;
        }
    }
}

TEST(BuiltinMeshDeathTest, BadNamesAndNodes) {
    EXPECT_DEATH(mesh("ORB_SphereMesh_x_8"), "Invalid built-in mesh name: ORB_SphereMesh_x_8");
    EXPECT_DEATH(mesh("ORB_SphereMesh_2_8"), "Invalid built-in mesh name: ORB_SphereMesh_2_8");
    EXPECT_DEATH(mesh("ORB_CapsuleMesh_a_b"), "Invalid built-in mesh name");
    EXPECT_DEATH(mesh("ORB_CubeMesh").nodeIndex("Body"), "Mesh \"ORB_CubeMesh\" has no node named \"Body\"");
    // This name is not recognised as built in, so it is looked up as a file and fails with the
    // file loader's message instead of the name parser's.
    EXPECT_DEATH(mesh("ORB_CubeMeshX"), "3D-Asset could not be loaded: ORB_CubeMeshX");
}

TEST(BuiltinMesh, PositionsOnlyBuilder) {
    OrbTest::glWindow();
    // Positions gain w = 1, and normals stay zero because none are computed. The result still has
    // a sub-mesh and a node, like an imported mesh.
    auto built = createPositionsMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    EXPECT_EQ(built->vertices.size(), 3u);
    EXPECT_EQ(built->vertices[1].position, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(built->vertices[1].normal, glm::vec4(0.0f));
    EXPECT_EQ(built->subMeshes[0].indexCount, 3u);
    EXPECT_EQ(built->subMeshes[0].vertexCount, 3u);
    EXPECT_EQ(built->nodes.size(), 1u);
}
