// The generated meshes: a unit cube, a UV sphere and a capsule.
#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/assets/MeshVertices.h"
#include "engine/renderer/Material.h"

namespace OrbEngine {

namespace {

// A level of detail: drawn with the materials of the mesh it stands for.
void finishLevel(MeshVertices& mesh) {
    // The vertex and index lists must be complete before this runs: upload() copies them to the
    // GPU, and the sub-mesh takes its counts from their sizes. Vertices added later would be
    // neither uploaded nor drawn.
    mesh.upload();
    mesh.subMeshes.push_back(
        {0, 0, static_cast<uint32_t>(mesh.indices.size()), static_cast<uint32_t>(mesh.vertices.size()), 0});
}

// Common finish of generated meshes: GPU upload, one sub-mesh, the default material, one node.
void finish(MeshVertices& mesh) {
    // Used for a mesh that stands on its own; coarser levels stop at finishLevel() and so get no
    // material and no node.
    finishLevel(mesh);
    mesh.ownedMaterials.push_back(createDefaultPBRMaterial());
    // The raw pointer stays valid when ownedMaterials grows or moves, because the material itself
    // lives on the heap behind a unique_ptr.
    mesh.materials.push_back(mesh.ownedMaterials.back().get());
    MeshNode node;
    // The node refers to sub-mesh 0, the one finishLevel() has just added. It has no name and no
    // entry in nodeIndexByName, so nodeIndex() finds nothing in a generated mesh.
    node.subMeshes = {0};
    mesh.nodes.push_back(std::move(node));
}

// w is 1 for positions and 0 for normals, so a matrix's translation moves the first and leaves the
// second alone. Tangent and bitangent keep their zero defaults.
Vertex vertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv = glm::vec2(0.0f)) {
    Vertex v;
    v.position = glm::vec4(position, 1.0f);
    v.normal = glm::vec4(normal, 0.0f);
    v.texCoord = glm::vec4(uv, 0.0f, 0.0f);
    return v;
}

} // namespace

std::unique_ptr<MeshVertices> createCubeMesh() {
    struct Row {
        float px, py, pz, nx, ny, nz, u, v;
    };
    // A corner needs a different normal on each of its three faces, hence 24 vertices instead of
    // 8. Each group of four rows is one face, in the order +Z, +X, -X, -Z, +Y, -Y.
    static const Row rows[24] = {
        {-0.5f, 0.5f, 0.5f, 0, 0, 1, 0, 1},   {-0.5f, -0.5f, 0.5f, 0, 0, 1, 0, 0},
        {0.5f, 0.5f, 0.5f, 0, 0, 1, 1, 1},    {0.5f, -0.5f, 0.5f, 0, 0, 1, 1, 0},
        {0.5f, 0.5f, 0.5f, 1, 0, 0, 0, 1},    {0.5f, -0.5f, 0.5f, 1, 0, 0, 0, 0},
        {0.5f, 0.5f, -0.5f, 1, 0, 0, 1, 1},   {0.5f, -0.5f, -0.5f, 1, 0, 0, 1, 0},
        {-0.5f, 0.5f, 0.5f, -1, 0, 0, 1, 1},  {-0.5f, -0.5f, 0.5f, -1, 0, 0, 1, 0},
        {-0.5f, 0.5f, -0.5f, -1, 0, 0, 0, 1}, {-0.5f, -0.5f, -0.5f, -1, 0, 0, 0, 0},
        {0.5f, 0.5f, -0.5f, 0, 0, -1, 1, 0},  {0.5f, -0.5f, -0.5f, 0, 0, -1, 1, 1},
        {-0.5f, 0.5f, -0.5f, 0, 0, -1, 0, 0}, {-0.5f, -0.5f, -0.5f, 0, 0, -1, 0, 1},
        {0.5f, 0.5f, 0.5f, 0, 1, 0, 1, 0},    {-0.5f, 0.5f, 0.5f, 0, 1, 0, 0, 0},
        {0.5f, 0.5f, -0.5f, 0, 1, 0, 1, 1},   {-0.5f, 0.5f, -0.5f, 0, 1, 0, 0, 1},
        {0.5f, -0.5f, 0.5f, 0, -1, 0, 1, 0},  {-0.5f, -0.5f, 0.5f, 0, -1, 0, 0, 0},
        {0.5f, -0.5f, -0.5f, 0, -1, 0, 1, 1}, {-0.5f, -0.5f, -0.5f, 0, -1, 0, 0, 1},
    };
    auto mesh = std::make_unique<MeshVertices>();
    for (const Row& r : rows)
        mesh->vertices.push_back(vertex({r.px, r.py, r.pz}, {r.nx, r.ny, r.nz}, {r.u, r.v}));
    // Six indices per face, in the order of the rows, wound counter-clockwise seen from outside.
    // Triangle 0, 1, 2 for example goes top left, bottom left, top right on the +Z face.
    mesh->indices = {0,  1,  2,  2,  1,  3,  5,  7,  6,  4,  5,  6,  9,  8,  11, 8,  10, 11,
                     13, 15, 12, 14, 12, 15, 17, 16, 18, 17, 18, 19, 21, 22, 20, 22, 21, 23};
    finish(*mesh);
    return mesh;
}

namespace {

// Builds a sphere of radius 1 without uploading it. It needs at least 3 slices and 2 stacks; with
// 1 stack, ring(stacks - 1) would wrap below zero. The result has 2 + (stacks - 1) * slices
// vertices, 242 for 16 by 16.
std::unique_ptr<MeshVertices> buildSphere(uint32_t slices, uint32_t stacks) {
    const float pi = glm::pi<float>();
    auto mesh = std::make_unique<MeshVertices>();
    auto& v = mesh->vertices;
    // The poles must stay at indices 0 and 1: the fans below use these numbers and ring() starts
    // counting at 2.
    v.push_back(vertex({0, 1, 0}, {0, 1, 0}, {0, 1}));
    v.push_back(vertex({0, -1, 0}, {0, -1, 0}, {0, 0}));
    for (uint32_t i = 1; i < stacks; ++i) {
        const float phi = static_cast<float>(i) * pi / static_cast<float>(stacks);
        for (uint32_t j = 0; j < slices; ++j) {
            const float theta = static_cast<float>(j) * 2.0f * pi / static_cast<float>(slices);
            // On a unit sphere the position is also the outward normal, so p is passed for both.
            // theta 0 points to +Z and grows towards +X.
            const glm::vec3 p(std::sin(theta) * std::sin(phi), std::cos(phi),
                              std::cos(theta) * std::sin(phi));
            // Brings both angles to 0..1. A point at +Z gets u = 0.5, one at +X gets 0.75, and v
            // runs from 0 at the lower pole to 1 at the upper.
            const glm::vec2 uv(std::atan2(p.x, p.z) / (2.0f * pi) + 0.5f, std::asin(p.y) / pi + 0.5f);
            v.push_back(vertex(p, p, uv));
        }
    }
    // Index of the first vertex of ring i, valid from 1 to stacks - 1. With 16 slices, ring(1) is
    // 2 and ring(2) is 18.
    auto ring = [slices](uint32_t i) { return 2 + (i - 1) * slices; };
    auto& idx = mesh->indices;
    for (uint32_t j = 0; j < slices; ++j)
        idx.insert(idx.end(), {0, ring(1) + j, ring(1) + (j + 1) % slices});
    const uint32_t last = ring(stacks - 1);
    // The neighbours are swapped compared with the upper fan, because this one is seen from below
    // and must still face outwards.
    for (uint32_t j = 0; j < slices; ++j)
        idx.insert(idx.end(), {1, last + (j + 1) % slices, last + j});
    // Each quad between two rings becomes two triangles sharing the edge from lower j to upper k.
    // With 2 stacks the loop does not run and the two fans meet at the single ring.
    for (uint32_t r = 1; r + 1 < stacks; ++r) {
        const uint32_t upper = ring(r), lower = ring(r + 1);
        for (uint32_t j = 0; j < slices; ++j) {
            const uint32_t k = (j + 1) % slices;
            idx.insert(idx.end(), {upper + j, lower + j, upper + k});
            idx.insert(idx.end(), {lower + j, lower + k, upper + k});
        }
    }
    return mesh;
}

// Two half spheres of radius r, their centres h apart, joined by a wall. Each half has its own
// equator ring, so there are 2 + 2 * rings * segments vertices, 258 for 16 segments and 8 rings.
// The total height is h + 2 * r, and texture coordinates stay zero.
std::unique_ptr<MeshVertices> buildCapsule(float r, float h, uint32_t segments, uint32_t rings) {
    const float pi = glm::pi<float>();
    const float step = pi / static_cast<float>(2 * rings); // between rings, pole to equator
    auto mesh = std::make_unique<MeshVertices>();
    auto& v = mesh->vertices;
    // phi is measured from the upper pole. The normal comes from the angles alone, so shifting a
    // half by yOffset does not bend it.
    auto ringVertex = [&](float phi, uint32_t t, float yOffset) {
        const float theta = static_cast<float>(t) * 2.0f * pi / static_cast<float>(segments);
        const glm::vec3 n(std::sin(theta) * std::sin(phi), std::cos(phi), std::cos(theta) * std::sin(phi));
        v.push_back(vertex({r * n.x, yOffset + r * std::cos(phi), r * n.z}, n));
    };
    v.push_back(vertex({0, h / 2 + r, 0}, {0, 1, 0}));
    for (uint32_t m = 1; m <= rings; ++m)
        for (uint32_t t = 0; t < segments; ++t)
            ringVertex(static_cast<float>(m) * step, t, h / 2);
    v.push_back(vertex({0, -(h / 2 + r), 0}, {0, -1, 0}));
    // The lower rings count upwards from the lower pole, so ring `rings` is again the equator.
    for (uint32_t o = 1; o <= rings; ++o)
        for (uint32_t t = 0; t < segments; ++t)
            ringVertex(pi - static_cast<float>(o) * step, t, -h / 2);

    // With 16 segments and 8 rings the lower pole is vertex 129 and its first ring starts at 130.
    const uint32_t bottom = 1 + rings * segments; // the lower pole, then the lower rings
    auto upperRing = [segments](uint32_t m) { return 1 + segments * (m - 1); };
    auto lowerRing = [segments, bottom](uint32_t o) { return bottom + 1 + segments * (o - 1); };
    auto& idx = mesh->indices;
    for (uint32_t t = 0; t < segments; ++t) {
        const uint32_t k = (t + 1) % segments;
        idx.insert(idx.end(), {0, upperRing(1) + t, upperRing(1) + k});
    }
    for (uint32_t m = 1; m < rings; ++m)
        for (uint32_t t = 0; t < segments; ++t) {
            const uint32_t k = (t + 1) % segments, a = upperRing(m), b = upperRing(m + 1);
            idx.insert(idx.end(), {a + t, b + t, a + k});
            idx.insert(idx.end(), {b + t, b + k, a + k});
        }
    for (uint32_t t = 0; t < segments; ++t) {
        const uint32_t k = (t + 1) % segments;
        idx.insert(idx.end(), {lowerRing(1) + t, bottom, lowerRing(1) + k});
    }
    // Here a is the ring nearer the pole and lies below b, the reverse of the upper half, so the
    // winding is mirrored as well.
    for (uint32_t o = 1; o < rings; ++o)
        for (uint32_t t = 0; t < segments; ++t) {
            const uint32_t k = (t + 1) % segments, a = lowerRing(o), b = lowerRing(o + 1);
            idx.insert(idx.end(), {a + t, a + k, b + t});
            idx.insert(idx.end(), {b + t, a + k, b + k});
        }
    // The wall reuses the equator rings, whose normals are already horizontal, so shading runs on
    // smoothly from the half spheres.
    const uint32_t U = upperRing(rings), L = lowerRing(rings); // the two equators
    for (uint32_t t = 0; t < segments; ++t) {
        const uint32_t k = (t + 1) % segments;
        idx.insert(idx.end(), {U + k, U + t, L + t});
        idx.insert(idx.end(), {L + t, L + k, U + k});
    }
    return mesh;
}

// Silhouette error of a faceted sphere of unit radius with `around` vertices on its equator and
// `poleToPole` edges along a meridian: the depth of a quad's centre below the sphere.
float facetError(uint32_t around, uint32_t poleToPole) {
    // For 10 around and 10 from pole to pole this is 1 - cos(18°) * cos(9°), about 0.061 of the
    // radius.
    const float pi = glm::pi<float>();
    return 1.0f -
           std::cos(pi / static_cast<float>(around)) * std::cos(pi / static_cast<float>(2 * poleToPole));
}

// The largest angle between an interpolated normal and the true one on such a sphere: half the
// angle between neighbouring vertices, along the equator or a meridian.
float facetNormalError(uint32_t around, uint32_t poleToPole) {
    // For 10 and 10 the equator decides: pi / 10, about 0.314 radians, against half of that along
    // the meridian.
    const float pi = glm::pi<float>();
    return std::max(pi / static_cast<float>(around), pi / static_cast<float>(2 * poleToPole));
}

// Integer division rounds down, so 16 gives 10 and then 6. A count below `least` is raised to it.
uint32_t coarser(uint32_t count, uint32_t least) {
    return std::max(least, count * 2 / 3);
}

} // namespace

// A 16 by 16 sphere gets the levels 10 by 10, 6 by 6 and 6 by 4. One direction may reach its
// minimum first and stays there while the other shrinks.
std::unique_ptr<MeshVertices> createSphereMesh(uint32_t slices, uint32_t stacks) {
    auto mesh = buildSphere(slices, stacks);
    finish(*mesh);
    while (slices > 6 || stacks > 4) {
        slices = coarser(slices, 6);
        stacks = coarser(stacks, 4);
        auto level = buildSphere(slices, stacks);
        finishLevel(*level);
        // Levels are appended from fine to coarse, the order levelFor() relies on. The errors
        // belong to the reduced counts.
        mesh->coarserLevels.push_back(
            {std::move(level), facetError(slices, stacks), facetNormalError(slices, stacks)});
    }
    return mesh;
}

// The levels after 16 segments and 8 rings are 10 and 5, 6 and 3, 6 and 2.
std::unique_ptr<MeshVertices> createCapsuleMesh(float r, float h) {
    uint32_t segments = 16, rings = 8; // rings from each pole to its equator
    auto mesh = buildCapsule(r, h, segments, rings);
    finish(*mesh);
    while (segments > 6 || rings > 2) {
        segments = coarser(segments, 6);
        rings = coarser(rings, 2);
        auto level = buildCapsule(r, h, segments, rings);
        finishLevel(*level);
        // facetError() is for radius 1, so it is scaled by r; an angle needs no scaling. rings
        // covers only a quarter turn, hence 2 * rings from pole to pole.
        mesh->coarserLevels.push_back(
            {std::move(level), r * facetError(segments, 2 * rings), facetNormalError(segments, 2 * rings)});
    }
    return mesh;
}

// Each index must be below points.size(), as the list is copied as given. Normals and texture
// coordinates are zero.
std::unique_ptr<MeshVertices> createPositionsMesh(const std::vector<glm::vec3>& points,
                                                  const std::vector<uint32_t>& indices) {
    auto mesh = std::make_unique<MeshVertices>();
    mesh->vertices.reserve(points.size());
    for (const glm::vec3& p : points)
        mesh->vertices.push_back(vertex(p, glm::vec3(0.0f)));
    mesh->indices = indices;
    finish(*mesh);
    return mesh;
}

} // namespace OrbEngine
