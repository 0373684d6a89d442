// Small models built in code and written with Assimp's own binary format, so import tests can
// state exactly what a file holds.
#pragma once

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace OrbTest {

struct FixtureMesh {
    std::vector<glm::vec3> positions; // one triangle per three positions (vertices are not shared)
    unsigned material = 0;
    struct Bone {
        std::string name;
        std::vector<std::pair<unsigned, float>> weights; // vertex id, weight
    };
    std::vector<Bone> bones;
};

struct FixtureMaterial {
    std::string name = "material";
    bool hasShininess = false;
    float shininess = 0.0f;
    bool hasDiffuse = false;
    glm::vec3 diffuse{1.0f};
    bool hasReflectivity = false;
    float reflectivity = 0.0f;
    std::string diffuseTexture = {}; // as stored in the file: relative to the model's folder
    std::string normalTexture = {};
    bool clampTextures = false; // mapping mode clamp instead of wrap
};

struct FixtureNode {
    std::string name;
    int parent = -1; // index into the node list; -1 = child of the root
    std::vector<unsigned> meshes;
    glm::vec3 translation{0.0f};
};

struct FixtureClip {
    std::string name;
    double durationTicks = 40.0;
    double ticksPerSecond = 1.0;
    struct Channel {
        std::string node;
        std::vector<std::pair<double, glm::vec3>> positions;
        std::vector<std::pair<double, glm::quat>> rotations;
        std::vector<std::pair<double, glm::vec3>> scales = {};
    };
    std::vector<Channel> channels;
};

struct FixtureModel {
    std::vector<FixtureMesh> meshes;
    std::vector<FixtureMaterial> materials{FixtureMaterial{}};
    std::vector<FixtureNode> nodes;
    std::vector<FixtureClip> clips;
};

// Writes the model as an .assbin file at `path`; false when Assimp refuses.
bool writeModel(const FixtureModel& model, const std::string& path);

// A quad-free box of 12 triangles (36 distinct vertices) around `centre`.
std::vector<glm::vec3> boxTriangles(glm::vec3 centre, float half);

} // namespace OrbTest
