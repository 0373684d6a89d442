#include "engine/assets/MeshVertices.h"

#include <cstdlib>

#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/platform/GLContext.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/VertexArray.h"

namespace OrbEngine {

MeshVertices::MeshVertices() = default;

MeshVertices::~MeshVertices() {
    if (boneInfluenceBuffer && GLContext::alive())
        glDeleteBuffers(1, &boneInfluenceBuffer);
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
    buffer->setLayout({{ShaderDataType::Float4},
                       {ShaderDataType::Float4},
                       {ShaderDataType::Float4},
                       {ShaderDataType::Float4},
                       {ShaderDataType::Float4}});
    vertexArray->addVertexBuffer(buffer);
    vertexArray->setIndexBuffer(indices.data(), indices.size());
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
    if (name.size() <= prefixLength + 1)
        return false;
    const std::string rest = name.substr(prefixLength + 1);
    const auto split = rest.find('_');
    first = split == std::string::npos ? rest : rest.substr(0, split);
    second = split == std::string::npos ? rest : rest.substr(split + 1);
    return true;
}

[[noreturn]] void badName(const std::string& name, const char* why) {
    ORB_ERROR("Built-in mesh \"{0}\": {1}", name, why);
    FatalError("Invalid built-in mesh name: " + name);
}

long parseInteger(const std::string& name, const std::string& text) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        badName(name, "the parameters must be whole numbers");
    return value;
}

float parseReal(const std::string& name, const std::string& text) {
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (end == text.c_str())
        badName(name, "the parameters must be numbers");
    return value;
}

} // namespace

template <>
std::unique_ptr<MeshVertices> loadResource<MeshVertices>(const std::string& key) {
    std::unique_ptr<MeshVertices> mesh;
    static constexpr char spherePrefix[] = "ORB_SphereMesh";
    static constexpr char capsulePrefix[] = "ORB_CapsuleMesh";
    if (key == "ORB_CubeMesh") {
        mesh = createCubeMesh();
    } else if (startsWith(key, spherePrefix)) {
        long slices = 16, stacks = 16;
        std::string a, b;
        if (parameterPieces(key, sizeof spherePrefix - 1, a, b)) {
            slices = parseInteger(key, a);
            stacks = parseInteger(key, b);
        }
        if (slices < 3 || stacks < 2 || slices > 4096 || stacks > 4096)
            badName(key, "a sphere needs 3 to 4096 slices and 2 to 4096 stacks");
        mesh = createSphereMesh(static_cast<uint32_t>(slices), static_cast<uint32_t>(stacks));
    } else if (startsWith(key, capsulePrefix)) {
        float radius = 1.0f, height = 1.0f;
        std::string a, b;
        if (parameterPieces(key, sizeof capsulePrefix - 1, a, b)) {
            radius = parseReal(key, a);
            height = parseReal(key, b);
        }
        mesh = createCapsuleMesh(radius, height);
    } else {
        mesh = importModel(key);
    }
    mesh->name = key;
    return mesh;
}

} // namespace OrbEngine
