// Meshes cooked for mesh colliders: a triangle mesh (any shape, for static and kinematic
// bodies) and a convex hull (for any body). Cooking welds the points, so the cooked vertices
// differ from the input. A cooked mesh must outlive every shape made from it; the mesh nodes
// that cache them keep them for the whole run.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/bullet/PhysicsSdk.h"

namespace OrbEngine {

class MeshVertices;

inline constexpr float MeshWeldTolerance = 0.05f; // metres
inline constexpr uint32_t ConvexVertexLimit = 255;

class PhysicsTriangleMesh {
public:
    PhysicsTriangleMesh();
    ~PhysicsTriangleMesh();
    PhysicsTriangleMesh(PhysicsTriangleMesh&&) noexcept;
    PhysicsTriangleMesh& operator=(PhysicsTriangleMesh&&) noexcept;

    // The cooked (welded) vertices and their triangles, three indices each.
    const std::vector<glm::vec3>& getVertices() const;
    const std::vector<uint32_t>& getIndices() const;

    std::unique_ptr<Sdk::TriangleMesh> sdkMesh;
    // Outline for the collider display, built from the cooked data on first use by the renderer
    // (a cache: building it does not change the cooked mesh).
    mutable std::shared_ptr<MeshVertices> debugMesh;
};

// Positions of a hull's outline: every polygon with its own copies of its vertices,
// fan-triangulated.
struct ConvexDebugMeshData {
    std::vector<glm::vec3> positions;
    std::vector<uint32_t> indices;
};

class PhysicsConvexMesh {
public:
    PhysicsConvexMesh();
    ~PhysicsConvexMesh();
    PhysicsConvexMesh(PhysicsConvexMesh&&) noexcept;
    PhysicsConvexMesh& operator=(PhysicsConvexMesh&&) noexcept;

    const std::vector<glm::vec3>& getVertices() const;
    uint32_t getPolygonCount() const;
    // Built on the first call and kept. Fatal "Error create ConvexMesh Visualization Data" when
    // the hull's polygons cannot be read.
    const ConvexDebugMeshData& getDebugMeshData() const;

    std::unique_ptr<Sdk::ConvexMesh> sdkMesh;
    mutable std::shared_ptr<MeshVertices> debugMesh; // built from getDebugMeshData() by the renderer

private:
    mutable std::unique_ptr<ConvexDebugMeshData> debugData;
};

// Welds points within MeshWeldTolerance and drops degenerate triangles. Fatal
// "Failed to cook TriangleMesh" when no triangle remains.
PhysicsTriangleMesh cookTriangleMesh(const std::vector<glm::vec3>& points,
                                     const std::vector<uint32_t>& indices);
// The convex hull of the points with at most ConvexVertexLimit vertices. Fatal
// "Failed to cook ConvexMesh" when the points span no volume.
PhysicsConvexMesh cookConvexMesh(const std::vector<glm::vec3>& points);

} // namespace OrbEngine
