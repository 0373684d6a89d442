// A named set of shader inputs (uniform values and texture bindings) applied to the current
// program right before a draw. Materials from "materials.xml" are resources of the material
// cache; meshes own the default materials they create; the renderer owns its internal ones.
// Map entries may be replaced at any time; `id` never changes (draw batches key on it).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/ResourceManager.h"

namespace OrbEngine {

class ShaderProgram;

// A texture a material binds, and the unit it binds it to.
struct TextureBinding {
    uint32_t texture = 0; // GL texture name
    uint32_t unit = 0;
};

class Material {
public:
    // An empty material named `name` (values and textures are added by its loader).
    explicit Material(std::string name);

    // Sets every value on `shader` (whose program is current) by uniform name and binds every
    // texture to its unit. A uniform the program lacks is fatal.
    void apply(ShaderProgram& shader) const;

    std::string name;
    int32_t id;
    std::unordered_map<std::string, bool> bools;
    std::unordered_map<std::string, int32_t> ints;
    std::unordered_map<std::string, float> floats;
    std::unordered_map<std::string, glm::vec2> vec2s;
    std::unordered_map<std::string, glm::vec3> vec3s;
    std::unordered_map<std::string, glm::vec4> vec4s;
    std::unordered_map<std::string, glm::mat3> mat3s;
    std::unordered_map<std::string, glm::mat4> mat4s;
    std::unordered_map<std::string, TextureBinding> textures;
};

// "defaultPBRMaterial": albedo (1, 1, 1), metalness 0, roughness 1, no emission, no normal map,
// the default white texture in units 0 to 4. Each call makes a new material.
std::unique_ptr<Material> createDefaultPBRMaterial();

// The material `name` from assets/game/materials.xml; unknown names, a missing file or a file
// without a "Materials" root give the defaults. Unparseable numbers and colours keep the
// property's default and log an error naming the file, material and property.
std::unique_ptr<Material> loadMaterial(const std::string& name);
// The same from a given document (`source` names it in error messages).
class XMLFile;
// The same from a given document (`source` names it in error messages).
std::unique_ptr<Material> loadMaterial(const std::string& name, const XMLFile& file,
                                       const std::string& source);

// What a materials file says about one material, before any texture is loaded (no OpenGL needed).
// Paths are as written (relative to assets/game/); empty means not given.
struct MaterialEntry {
    bool found = false;              // the file has a "Material" of that name
    std::optional<glm::vec3> albedo; // 0..1, absent: white
    float metalness = 0.0f;
    float roughness = 1.0f;
    std::string emissionTexture;
    std::optional<glm::vec3> emissionColor; // 0..1
    float emission = 1.0f;                  // strength; read only with a texture or colour
    std::string albedoTexture;
    bool albedoSrgb = false;
    std::string metalnessTexture;
    std::string roughnessTexture;
    std::string normalTexture;
    bool userNormals = false; // the root's "UserNormals" is exactly "true"
};
// Reads the entry, reporting unparseable values as loadMaterial does.
MaterialEntry readMaterialEntry(const std::string& name, const XMLFile& file, const std::string& source);

// The material cache's loader (loadMaterial).
template <>
std::unique_ptr<Material> loadResource<Material>(const std::string& key);

} // namespace OrbEngine
