/*
 * Cooks points into SDK triangle meshes and convex hulls, and turns a hull's polygons into
 * triangles for display. The cook functions fill sdkMesh; a default-constructed or moved-from
 * wrapper holds none, and the getters dereference it unchecked, so they may be called only on a
 * cooked mesh.
 */
#include "engine/physics/PhysicsMesh.h"

#include "engine/core/Log.h"

namespace OrbEngine {

PhysicsTriangleMesh::PhysicsTriangleMesh() = default;
PhysicsTriangleMesh::~PhysicsTriangleMesh() = default;
PhysicsTriangleMesh::PhysicsTriangleMesh(PhysicsTriangleMesh&&) noexcept = default;
PhysicsTriangleMesh& PhysicsTriangleMesh::operator=(PhysicsTriangleMesh&&) noexcept = default;

const std::vector<glm::vec3>& PhysicsTriangleMesh::getVertices() const {
    return sdkMesh->vertices();
}

const std::vector<uint32_t>& PhysicsTriangleMesh::getIndices() const {
    return sdkMesh->indices();
}

PhysicsConvexMesh::PhysicsConvexMesh() = default;
PhysicsConvexMesh::~PhysicsConvexMesh() = default;
PhysicsConvexMesh::PhysicsConvexMesh(PhysicsConvexMesh&&) noexcept = default;
PhysicsConvexMesh& PhysicsConvexMesh::operator=(PhysicsConvexMesh&&) noexcept = default;

const std::vector<glm::vec3>& PhysicsConvexMesh::getVertices() const {
    return sdkMesh->vertices();
}

uint32_t PhysicsConvexMesh::getPolygonCount() const {
    return sdkMesh->polygonCount();
}

const ConvexDebugMeshData& PhysicsConvexMesh::getDebugMeshData() const {
    // The data lives on the heap, so a returned reference stays valid even when the wrapper is
    // moved, as long as the new holder lives.
    if (debugData)
        return *debugData;
    auto data = std::make_unique<ConvexDebugMeshData>();
    const std::vector<glm::vec3>& vertices = sdkMesh->vertices();
    std::vector<uint32_t> polygon;
    for (uint32_t p = 0; p < sdkMesh->polygonCount(); ++p) {
        if (!sdkMesh->polygon(p, polygon)) {
            ORB_ERROR("Convex mesh polygon {0} of {1} cannot be read", p, sdkMesh->polygonCount());
            FatalError("Error create ConvexMesh Visualization Data");
        }
        // Index of this polygon's first corner, since polygons share no positions in the output.
        const auto base = static_cast<uint32_t>(data->positions.size());
        for (uint32_t index : polygon)
            data->positions.push_back(vertices[index]);
        const auto n = static_cast<uint32_t>(polygon.size());
        // Fans out from the first corner with the winding reversed: a quad with base 8 gives 8,
        // 10, 9 and 8, 11, 10. Fewer than three corners give no triangle.
        for (uint32_t j = 2; j < n; ++j)
            data->indices.insert(data->indices.end(), {base, base + j, base + j - 1});
    }
    // Stored only once every polygon has been read, so the cache never holds a partial outline.
    debugData = std::move(data);
    return *debugData;
}

PhysicsTriangleMesh cookTriangleMesh(const std::vector<glm::vec3>& points,
                                     const std::vector<uint32_t>& indices) {
    PhysicsTriangleMesh mesh;
    mesh.sdkMesh = Sdk::TriangleMesh::cook(points, indices, MeshWeldTolerance);
    // Null is how cooking reports that nothing usable was left after welding.
    if (!mesh.sdkMesh) {
        ORB_ERROR("Triangle mesh of {0} points and {1} indices has no usable triangle", points.size(),
                  indices.size());
        FatalError("Failed to cook TriangleMesh");
    }
    return mesh;
}

PhysicsConvexMesh cookConvexMesh(const std::vector<glm::vec3>& points) {
    PhysicsConvexMesh mesh;
    mesh.sdkMesh = Sdk::ConvexMesh::cook(points, ConvexVertexLimit);
    if (!mesh.sdkMesh) {
        ORB_ERROR("Convex mesh of {0} points spans no volume", points.size());
        FatalError("Failed to cook ConvexMesh");
    }
    return mesh;
}

} // namespace OrbEngine
