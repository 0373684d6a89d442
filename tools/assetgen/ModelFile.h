// Assembles the level and the characters into one Assimp scene, exports it with the "fbxa" exporter and
// patches the text so that the file imports as intended and is identical between runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Characters.h"
#include "Level.h"

namespace AssetGen {

struct MaterialDesc {
    std::string name;
    glm::vec3 diffuse{1.0f};     // linear RGB, used when there is no diffuse texture
    glm::vec3 emissive{0.0f};    // linear RGB, used when there is no emissive texture
    float shininess = 16.0f;     // Phong exponent 1..100; the engine's roughness is 1 - sqrt(shininess / 100)
    float metalness = 0.0f;      // written as reflectivity, which the engine reads as metalness
    std::string diffuseTexture;  // path relative to the model's folder, or empty
    std::string emissiveTexture; // path relative to the model's folder, or empty
};

// The materials of the model file, in file order.
std::vector<MaterialDesc> modelMaterials();

// The complete models.fbx text.
std::vector<uint8_t> writeModelFile(const std::vector<MaterialDesc>& materials,
                                    const std::vector<LevelPart>& level,
                                    const std::vector<Character>& characters);

} // namespace AssetGen
