/*
 * Cooks the geometry of one mesh node into a physics shape and hands out a reference to it. Both
 * entry points look the node up by name, stop on one without sub-meshes, and on the first request
 * let gather collect the points that are then cooked. Later requests return what the node already
 * holds. The triangle path needs indices as well as points, the convex path points alone.
 */
#include "engine/assets/NodePhysicsMeshes.h"

#include "engine/assets/MeshVertices.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsMesh.h"

namespace OrbEngine {

namespace {

// The node's points (and, when asked, its triangles, indices offset per sub-mesh).
void gather(const MeshVertices& mesh, const MeshNode& node, std::vector<glm::vec3>& points,
            std::vector<uint32_t>* indices) {
    for (uint32_t subMeshIndex : node.subMeshes) {
        const SubMesh& sub = mesh.subMeshes[subMeshIndex];
        // Indices count from their sub-mesh's base vertex, so they are shifted by the points
        // gathered before it: after a first sub-mesh of 24 vertices, index 3 of the second becomes
        // 27.
        const auto first = static_cast<uint32_t>(points.size());
        for (uint32_t v = 0; v < sub.vertexCount; ++v)
            points.emplace_back(node.globalTransform * glm::vec4(glm::vec3(mesh.vertices[sub.baseVertex + v].position), 1.0f));
        if (indices)
            for (uint32_t i = 0; i < sub.indexCount; ++i)
                indices->push_back(first + mesh.indices[sub.baseIndex + i]);
    }
}

} // namespace

PhysicsTriangleMesh& nodeTriangleMesh(MeshVertices& mesh, const std::string& nodeName) {
    MeshNode& node = mesh.nodes[mesh.nodeIndex(nodeName)];
    if (node.subMeshes.empty()) {
        ORB_ERROR("Node \"{0}\" of \"{1}\" has no geometry", nodeName, mesh.name);
        FatalError("Cannot create PhysicsTriangleMesh from empty node");
    }
    // A filled cache is returned without looking at the geometry again, so the transform and
    // vertices of the first request are the ones that count.
    if (!node.triangleMesh) {
        std::vector<glm::vec3> points;
        std::vector<uint32_t> indices;
        gather(mesh, node, points, &indices);
        node.triangleMesh = std::make_shared<PhysicsTriangleMesh>(cookTriangleMesh(points, indices));
    }
    return *node.triangleMesh;
}

PhysicsConvexMesh& nodeConvexMesh(MeshVertices& mesh, const std::string& nodeName) {
    MeshNode& node = mesh.nodes[mesh.nodeIndex(nodeName)];
    if (node.subMeshes.empty()) {
        ORB_ERROR("Node \"{0}\" of \"{1}\" has no geometry", nodeName, mesh.name);
        FatalError("Cannot create PhysicsConvexMesh from empty node");
    }
    if (!node.convexMesh) {
        std::vector<glm::vec3> points;
        gather(mesh, node, points, nullptr);
        node.convexMesh = std::make_shared<PhysicsConvexMesh>(cookConvexMesh(points));
    }
    return *node.convexMesh;
}

} // namespace OrbEngine
