// One mesh resource: vertices and indices on the CPU and the GPU, sub-meshes with their
// materials, the node hierarchy, and for rigged models the skeleton, bone influences and clips.
// Meshes are created by name through the mesh cache (built-in names or model files) and live
// until process exit; the pointers handed out for them and for their materials stay valid.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/Animation.h"
#include "engine/core/ResourceManager.h"
#include "engine/renderer/MeshGeometry.h"

struct aiNode;

namespace OrbEngine {

class PhysicsTriangleMesh;
class PhysicsConvexMesh;

// 80 bytes: five vec4 attributes at locations 0 to 4.
struct Vertex {
    glm::vec4 position{0, 0, 0, 1};
    glm::vec4 normal{0.0f};
    glm::vec4 tangent{0.0f};
    glm::vec4 bitangent{0.0f};
    glm::vec4 texCoord{0.0f};
};
static_assert(sizeof(Vertex) == 80);

// A node of the hierarchy; its sub-meshes and global transform are what the renderer draws.
struct MeshNode : GeometryNode {
    std::string name;
    const aiNode* sourceNode = nullptr;                // only while a model is being imported
    std::shared_ptr<PhysicsTriangleMesh> triangleMesh; // cooked on first request
    std::shared_ptr<PhysicsConvexMesh> convexMesh;
    int32_t parent = -1;
    glm::mat4 localTransform{1.0f};
};

// 32 bytes: four bone slots (indices into boneOffsets) and their weights; a slot is free while
// its weight is negative.
struct BoneInfluence {
    int32_t bones[4] = {0, 0, 0, 0};
    float weights[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};
static_assert(sizeof(BoneInfluence) == 32);

class MeshVertices : public MeshGeometry {
public:
    MeshVertices();
    ~MeshVertices() override;
    MeshVertices(const MeshVertices&) = delete;
    MeshVertices& operator=(const MeshVertices&) = delete;

    // The node called `nodeName`; an unknown name is fatal (naming mesh and node).
    uint32_t nodeIndex(const std::string& nodeName) const;
    // Uploads vertices and indices into a new vertex array with the 80-byte layout.
    void upload();

    uint32_t vertexCount() const override { return static_cast<uint32_t>(vertices.size()); }
    uint32_t nodeCount() const override { return static_cast<uint32_t>(nodes.size()); }
    const GeometryNode& node(uint32_t index) const override { return nodes[index]; }
    // Computed from the vertices on first use.
    const std::vector<glm::vec4>& subMeshBounds() override;
    const MeshGeometry& levelFor(float allowedOutline, float allowedNormal) const override;

    std::string name;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<std::unique_ptr<Material>> ownedMaterials; // the ones this mesh created
    std::vector<MeshNode> nodes;                           // parents before children
    std::unordered_map<std::string, uint32_t> nodeIndexByName;
    std::unique_ptr<Skeleton> skeleton;
    std::vector<BoneInfluence> boneInfluences;
    std::vector<BoneOffset> boneOffsets;
    std::unordered_map<std::string, Animation> animations;
    std::vector<std::string> animationOrder; // clip names in file order

    // Coarser versions of a built-in sphere or capsule, finest first (empty for cubes and models).
    // A level has one sub-mesh and no materials of its own: it is drawn with this mesh's.
    struct DetailLevel {
        std::unique_ptr<MeshVertices> mesh;
        float outlineError = 0.0f; // how far its outline can lie inside the true shape, mesh units
        float normalError = 0.0f;  // how far its interpolated normals can turn from the true ones, radians
    };
    std::vector<DetailLevel> coarserLevels;

private:
    std::vector<glm::vec4> bounds; // of each sub-mesh, once computed
};

// What a mesh name asks the mesh factory for. Built-in names: "ORB_CubeMesh",
// "ORB_SphereMesh[_slices[_stacks]]" (3 to 4096 slices, 2 to 4096 stacks, 16 by default) and
// "ORB_CapsuleMesh[_radius[_height]]" (1 and 1 by default); every other name is a model file.
struct BuiltinMeshName {
    enum class Kind { Model, Cube, Sphere, Capsule, Invalid } kind = Kind::Model;
    uint32_t slices = 16;
    uint32_t stacks = 16;
    float radius = 1.0f; // world units
    float height = 1.0f; // of the cylindrical middle, world units
    std::string problem; // why an Invalid name is invalid
};
// Reads a mesh name; an invalid built-in name gives Kind::Invalid with the problem.
BuiltinMeshName parseBuiltinMeshName(const std::string& name);

// Built-in meshes. Invalid names (non-numbers, fewer than 3 slices or 2 stacks) are fatal with a
// message naming the mesh. Spheres and capsules come with coarser levels of detail: slices and
// stacks (segments and rings) shrink by a third per level, down to 6 around and 4 (2) from pole to
// pole (to the equator).
std::unique_ptr<MeshVertices> createCubeMesh();
// A sphere of unit radius with `slices` around and `stacks` from pole to pole.
std::unique_ptr<MeshVertices> createSphereMesh(uint32_t slices, uint32_t stacks);
// A capsule along Y: hemispheres of `radius` on a cylinder `height` long (world units).
std::unique_ptr<MeshVertices> createCapsuleMesh(float radius, float height);
// Positions only (w = 1), one sub-mesh over everything, the default material, one root node.
std::unique_ptr<MeshVertices> createPositionsMesh(const std::vector<glm::vec3>& points,
                                                  const std::vector<uint32_t>& indices);
// Imports a model file (path relative to assets/game/). A file that cannot be used is fatal
// ("3D-Asset could not be loaded: <name>, <why>"); with `problem`, that message goes there
// instead and the result is null.
std::unique_ptr<MeshVertices> importModel(const std::string& name, std::string* problem = nullptr);

// The mesh factory used by the mesh cache.
template <>
std::unique_ptr<MeshVertices> loadResource<MeshVertices>(const std::string& key);

} // namespace OrbEngine
