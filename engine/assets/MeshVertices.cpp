/*
 * Turns a mesh name into a finished mesh and answers questions about it afterwards. loadResource()
 * parses the name, passes the parameters to a generator or the name to the model import, and
 * stores the key as the mesh's name. The generators and the import fill the vertex and index lists
 * first and then call upload(). Sub-mesh bounds are computed on demand and kept, while levelFor()
 * chooses among the coarser levels a generator attached.
 */
#include "engine/assets/MeshVertices.h"

#include <cstdlib>
#include <limits>

#include <glm/geometric.hpp>

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/platform/GLContext.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/VertexArray.h"

namespace OrbEngine {

MeshVertices::MeshVertices() = default;

// The buffer name is 0 for meshes without bones. Meshes can outlive the GL context at process
// exit, and GL must not be called by then.
MeshVertices::~MeshVertices() {
    if (boneInfluenceBuffer && GLContext::alive())
        glDeleteBuffers(1, &boneInfluenceBuffer);
}

// Each entry is a sphere: the box centre in xyz and half the box diagonal in w, which for the unit
// cube is 0 and about 0.866. Only the number of sub-meshes tells whether the list is current, so
// moving vertices later does not refresh it.
const std::vector<glm::vec4>& MeshVertices::subMeshBounds() {
    if (bounds.size() == subMeshes.size())
        return bounds;
    bounds.clear();
    for (const SubMesh& sub : subMeshes) {
        // Starts with the limits reversed so that the first vertex sets both.
        glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (uint32_t v = 0; v < sub.vertexCount && sub.baseVertex + v < vertices.size(); ++v) {
            const glm::vec3 p(vertices[sub.baseVertex + v].position);
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        // Without this an empty sub-mesh would keep the reversed limits and get an infinite
        // radius.
        if (sub.vertexCount == 0)
            lo = hi = glm::vec3(0.0f);
        bounds.emplace_back((lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f);
    }
    return bounds;
}

const MeshGeometry& MeshVertices::levelFor(float allowedOutline, float allowedNormal) const {
    for (auto level = coarserLevels.rbegin(); level != coarserLevels.rend(); ++level)
        if (level->outlineError <= allowedOutline && level->normalError <= allowedNormal)
            return *level->mesh;
    return *this;
}

uint32_t MeshVertices::nodeIndex(const std::string& nodeName) const {
    auto it = nodeIndexByName.find(nodeName);
    if (it == nodeIndexByName.end())
        FatalError("Mesh \"" + name + "\" has no node named \"" + nodeName + "\"");
    return it->second;
}

void MeshVertices::upload() {
    vertexArray = std::make_unique<VertexArray>();
    auto buffer = std::make_shared<VertexBuffer>(vertices.data(), vertices.size() * sizeof(Vertex));
    // The five entries follow the fields of Vertex in order; changing one side means changing the
    // other.
    buffer->setLayout({{ShaderDataType::Float4},
                       {ShaderDataType::Float4},
                       {ShaderDataType::Float4},
                       {ShaderDataType::Float4},
                       {ShaderDataType::Float4}});
    vertexArray->addVertexBuffer(buffer);
    vertexArray->setIndexBuffer(indices.data(), indices.size());
    // Unbound so that later index buffer bindings do not end up in this vertex array.
    glBindVertexArray(0);
}

namespace {

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The parameter text of a built-in name: after the prefix and one separator character, split at
// the first '_' (without one, both parameters come from the whole text). Empty when absent.
bool parameterPieces(const std::string& name, std::size_t prefixLength, std::string& first,
                     std::string& second) {
    // A name that ends right after the separator counts as having no parameters, so the defaults
    // hold.
    if (name.size() <= prefixLength + 1)
        return false;
    const std::string rest = name.substr(prefixLength + 1);
    // "24_12" gives "24" and "12", while "24" gives "24" twice, a sphere of 24 slices and 24
    // stacks.
    const auto split = rest.find('_');
    first = split == std::string::npos ? rest : rest.substr(0, split);
    second = split == std::string::npos ? rest : rest.substr(split + 1);
    return true;
}

// Whole numbers and reals with the standard conversion rules; false when nothing converts.
bool parseInteger(const std::string& text, long& value) {
    // Conversion stops at the first character that does not fit, so "12abc" gives 12. Values too
    // large for a long come back as its limit, which the range check of the sphere then refuses.
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str();
}

bool parseReal(const std::string& text, float& value) {
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return end != text.c_str();
}

} // namespace

// A name that matches no built-in keeps the default kind, Model.
BuiltinMeshName parseBuiltinMeshName(const std::string& name) {
    static constexpr char spherePrefix[] = "ORB_SphereMesh";
    static constexpr char capsulePrefix[] = "ORB_CapsuleMesh";
    BuiltinMeshName parsed;
    auto invalid = [&](const char* problem) {
        parsed.kind = BuiltinMeshName::Kind::Invalid;
        parsed.problem = problem;
        return parsed;
    };
    std::string a, b;
    if (name == "ORB_CubeMesh") {
        parsed.kind = BuiltinMeshName::Kind::Cube;
    } else if (startsWith(name, spherePrefix)) {
        long slices = 16, stacks = 16;
        if (parameterPieces(name, sizeof spherePrefix - 1, a, b) &&
            (!parseInteger(a, slices) || !parseInteger(b, stacks)))
            return invalid("the parameters must be whole numbers");
        // Checked while still signed and wide: after the casts below, -1 would have become
        // 4294967295.
        if (slices < 3 || stacks < 2 || slices > 4096 || stacks > 4096)
            return invalid("a sphere needs 3 to 4096 slices and 2 to 4096 stacks");
        parsed.kind = BuiltinMeshName::Kind::Sphere;
        parsed.slices = static_cast<uint32_t>(slices);
        parsed.stacks = static_cast<uint32_t>(stacks);
    } else if (startsWith(name, capsulePrefix)) {
        // The values go straight into the result, so without parameters its defaults of 1 remain.
        // "ORB_CapsuleMesh_0.5_2" gives radius 0.5 and height 2.
        if (parameterPieces(name, sizeof capsulePrefix - 1, a, b) &&
            (!parseReal(a, parsed.radius) || !parseReal(b, parsed.height)))
            return invalid("the parameters must be numbers");
        parsed.kind = BuiltinMeshName::Kind::Capsule;
    }
    return parsed;
}

template <>
std::unique_ptr<MeshVertices> loadResource<MeshVertices>(const std::string& key) {
    const BuiltinMeshName parsed = parseBuiltinMeshName(key);
    std::unique_ptr<MeshVertices> mesh;
    switch (parsed.kind) {
    case BuiltinMeshName::Kind::Cube:
        mesh = createCubeMesh();
        break;
    case BuiltinMeshName::Kind::Sphere:
        mesh = createSphereMesh(parsed.slices, parsed.stacks);
        break;
    case BuiltinMeshName::Kind::Capsule:
        mesh = createCapsuleMesh(parsed.radius, parsed.height);
        break;
    case BuiltinMeshName::Kind::Invalid:
        // The reason is logged first because the fatal message carries only the name. No break
        // follows, as FatalError ends the process.
        ORB_ERROR("Built-in mesh \"{0}\": {1}", key, parsed.problem);
        FatalError("Invalid built-in mesh name: " + key);
    case BuiltinMeshName::Kind::Model:
        mesh = importModel(key);
        break;
    }
    // The generators leave the name empty, and nodeIndex() needs it for its message.
    mesh->name = key;
    return mesh;
}

} // namespace OrbEngine
