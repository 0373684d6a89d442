// What the renderer draws of a mesh: its vertex array, sub-meshes with their materials, the
// nodes that place the sub-meshes, and per sub-mesh bounds for culling. The mesh resource of the
// asset layer (MeshVertices) is one; the renderer needs nothing else of it. The vertex array and
// the materials are owned by the mesh and live as long as it does.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace OrbEngine {

class Material;
class VertexArray;

// One draw of a mesh: a range of its vertices and indices with one material.
struct SubMesh {
    uint32_t baseVertex = 0;
    uint32_t baseIndex = 0;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    uint32_t materialIndex = 0;
};

// One node's part in drawing: where it puts its sub-meshes, in mesh space.
struct GeometryNode {
    std::vector<uint32_t> subMeshes;
    glm::mat4 globalTransform{1.0f};
};

class MeshGeometry {
public:
    MeshGeometry();
    virtual ~MeshGeometry();
    MeshGeometry(const MeshGeometry&) = delete;
    MeshGeometry& operator=(const MeshGeometry&) = delete;

    std::unique_ptr<VertexArray> vertexArray;
    std::vector<SubMesh> subMeshes;
    std::vector<Material*> materials; // indexed by SubMesh::materialIndex
    uint32_t boneInfluenceBuffer = 0; // GL name of a rigged mesh's bone influences, else 0

    // Vertices of the whole mesh.
    virtual uint32_t vertexCount() const = 0;
    // Nodes of the mesh's hierarchy (1 for a built-in mesh).
    virtual uint32_t nodeCount() const = 0;
    // Node `index`, below nodeCount().
    virtual const GeometryNode& node(uint32_t index) const = 0;
    // Bounding sphere (centre xyz, radius w, mesh units) of each sub-mesh.
    virtual const std::vector<glm::vec4>& subMeshBounds() = 0;
    // The coarsest version of this mesh whose outline lies within `allowedOutline` mesh units of
    // the true shape and whose normals within `allowedNormal` radians; this mesh when it has none.
    // A coarser version has one sub-mesh and is drawn with this mesh's materials.
    virtual const MeshGeometry& levelFor(float allowedOutline, float allowedNormal) const;
};

} // namespace OrbEngine
