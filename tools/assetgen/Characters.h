// The rigged characters: three ghosts and the player, each a skinned mesh with its own armature and one
// looping clip. Bind poses have no rotation: every bone's bind transform is a translation from its parent.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Mesh.h"

namespace AssetGen {

struct Bone {
    std::string name;           // unique across the model file
    int parent = -1;            // index into the skeleton, -1 for the root
    glm::vec3 bindOffset{0.0f}; // bind-pose translation relative to the parent (model units)
};

// Local pose keys of one bone, sampled every 1 / keysPerSecond seconds from 0 to the clip's end inclusive.
struct BoneTrack {
    std::vector<glm::vec3> positions;
    std::vector<glm::quat> rotations;
};

struct Clip {
    std::string name;
    int seconds = 1;               // whole seconds
    int keysPerSecond = 24;        // keys at 0, 1/keysPerSecond, ... seconds
    std::vector<BoneTrack> tracks; // parallel to the skeleton's bones
};

struct Character {
    std::string nodeName;     // node that holds the mesh
    std::string armatureName; // parent of the mesh node and of the root bone
    std::string materialName;
    Mesh mesh;               // skin weights index `bones`
    std::vector<Bone> bones; // parents before children
    Clip clip;
};

// Body colours of the three ghosts (linear RGB): red, green, blue families.
glm::vec3 ghostColour(int ghostNumber);

// Ghost n (1, 2 or 3): node "Ghost<n>", armature "ArmatureGhost<n>", clip "ArmatureGhost<n>|Ghost<n>Anim".
Character buildGhost(int ghostNumber);

// Node "Player", armature "ArmaturePlayer", clip "ArmaturePlayer|PlayerWalk".
Character buildPlayer();

// The texture atlases the character materials sample: the ghosts' albedo and emission, the player's albedo.
// Pixel rows top first, RGBA, sRGB-encoded.
struct AtlasImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};
AtlasImage ghostAlbedoAtlas();
AtlasImage ghostEmissionAtlas();
AtlasImage playerAtlas();

} // namespace AssetGen
