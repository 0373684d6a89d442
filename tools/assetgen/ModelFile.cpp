/*
 * Turns level parts and characters into an Assimp scene, exports it to memory as FBX text and
 * patches that text before returning its bytes. writeModelFile drives the conversion: nodes refer
 * to meshes by position in one shared list, and meshes refer to materials by position in the list
 * given. Bones, their nodes and their animation channels are tied together by name. Raw arrays
 * handed to Assimp objects belong to the scene and are freed with it. Checks during conversion and
 * on the exported text report unexpected data through fail.
 */
#include "ModelFile.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

#include "AssetGen.h"

namespace AssetGen {

namespace {

// Uses new[] because Assimp's scene objects release their arrays with delete[]. An empty vector
// gives a non-null array of length zero.
template <typename T>
T* copyArray(const std::vector<T>& values) {
    T* result = new T[values.size()];
    std::copy(values.begin(), values.end(), result);
    return result;
}

aiNode* addChild(aiNode* parent, const std::string& name) {
    aiNode* child = new aiNode(name);
    child->mParent = parent;
    // The child array has exactly mNumChildren entries, so one more child means a new array. Only
    // the pointers are copied; the nodes stay in place, which keeps the pointers held by
    // writeModelFile valid.
    aiNode** children = new aiNode*[parent->mNumChildren + 1];
    std::copy(parent->mChildren, parent->mChildren + parent->mNumChildren, children);
    children[parent->mNumChildren] = child;
    delete[] parent->mChildren;
    parent->mChildren = children;
    ++parent->mNumChildren;
    return child;
}

// Expects a node that has no mesh yet, since the mesh array is set without regard to an earlier
// one.
void attachMesh(aiNode* node, unsigned int meshIndex) {
    node->mNumMeshes = 1;
    node->mMeshes = new unsigned int[1]{meshIndex};
}

// Assimp fills the matrix itself because its layout is row-major, unlike glm's column-major one.
aiMatrix4x4 translation(const glm::vec3& t) {
    aiMatrix4x4 m;
    aiMatrix4x4::Translation(aiVector3D(t.x, t.y, t.z), m);
    return m;
}

// The position found is also the material's index in the scene, because writeModelFile converts
// the materials in list order. Among equal names the first wins. Nothing is returned after fail,
// so this relies on fail not coming back.
unsigned int materialIndex(const std::vector<MaterialDesc>& materials, const std::string& name) {
    for (size_t i = 0; i < materials.size(); ++i) {
        if (materials[i].name == name) {
            return static_cast<unsigned int>(i);
        }
    }
    fail("model: no material named \"" + name + "\"");
}

// Geometry of `mesh` as an aiMesh; `bones` (with their global bind positions) only for skinned meshes.
aiMesh* convertMesh(const std::string& name, const Mesh& mesh, unsigned int material,
                    const std::vector<Bone>* bones) {
    // Tested before the area, because smallestTriangleArea returns the largest float for a mesh
    // without triangles and would let it pass.
    if (mesh.triangles.empty()) {
        fail("model: mesh " + name + " is empty");
    }
    // The limit equals a right triangle with two sides of about 0.0014 units.
    if (mesh.smallestTriangleArea() < 1e-6f) {
        fail("model: mesh " + name + " has a triangle without area");
    }
    auto* out = new aiMesh();
    out->mName = name;
    out->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    out->mMaterialIndex = material;
    out->mNumVertices = mesh.vertexCount();
    out->mVertices = new aiVector3D[out->mNumVertices];
    out->mNormals = new aiVector3D[out->mNumVertices];
    out->mTextureCoords[0] = new aiVector3D[out->mNumVertices];
    // Assimp stores texture coordinates as 3D vectors; a count of 2 marks the third component as
    // filler.
    out->mNumUVComponents[0] = 2;
    for (uint32_t v = 0; v < mesh.vertexCount(); ++v) {
        const glm::vec3& p = mesh.positions[v];
        const glm::vec3& n = mesh.normals[v];
        out->mVertices[v] = aiVector3D(p.x, p.y, p.z);
        out->mNormals[v] = aiVector3D(n.x, n.y, n.z);
        out->mTextureCoords[0][v] = aiVector3D(mesh.uvs[v].x, mesh.uvs[v].y, 0.0f);
    }
    out->mNumFaces = static_cast<unsigned int>(mesh.triangles.size());
    out->mFaces = new aiFace[out->mNumFaces];
    for (size_t f = 0; f < mesh.triangles.size(); ++f) {
        out->mFaces[f].mNumIndices = 3;
        out->mFaces[f].mIndices =
            new unsigned int[3]{mesh.triangles[f].x, mesh.triangles[f].y, mesh.triangles[f].z};
    }
    if (bones == nullptr) {
        return out;
    }
    // Vertices added after the last setSkin leave the skin array short, which is caught here
    // before it is indexed by vertex.
    if (mesh.skin.size() != mesh.vertexCount()) {
        fail("model: mesh " + name + " lacks skin weights on some vertices");
    }
    // Mesh keeps influences per vertex and Assimp keeps them per bone, so the table is turned
    // round: vertex 7 with bones 2 and 5 at 0.75 and 0.25 adds (7, 0.75) to list 2 and (7, 0.25)
    // to list 5. Bone numbers are used directly as indices and must lie within the bone list.
    std::vector<std::vector<aiVertexWeight>> weights(bones->size());
    for (uint32_t v = 0; v < mesh.vertexCount(); ++v) {
        const SkinWeights& skin = mesh.skin[v];
        for (int slot = 0; slot < 4; ++slot) {
            if (skin.bones[slot] >= 0 && skin.weights[slot] > 0.0f) {
                weights[static_cast<size_t>(skin.bones[slot])].emplace_back(v, skin.weights[slot]);
            }
        }
    }
    std::vector<aiBone*> used;
    for (size_t b = 0; b < bones->size(); ++b) {
        // A bone that moves no vertex gets no aiBone, but it still has its node and animation
        // channel, so bones below it in the hierarchy keep their place.
        if (weights[b].empty()) {
            continue;
        }
        // Bind offsets are pure translations relative to the parent, so the global position is
        // their sum up to the root: (0, 1, 0) with a child at (0, 0.5, 0) puts the child at (0,
        // 1.5, 0), and its offset matrix moves by (0, -1.5, 0). The walk ends at a negative
        // parent.
        glm::vec3 global(0.0f);
        for (int chain = static_cast<int>(b); chain >= 0;
             chain = (*bones)[static_cast<size_t>(chain)].parent) {
            global += (*bones)[static_cast<size_t>(chain)].bindOffset;
        }
        auto* bone = new aiBone();
        bone->mName = (*bones)[b].name;
        bone->mOffsetMatrix = translation(-global); // mesh space to bone space in the bind pose
        bone->mNumWeights = static_cast<unsigned int>(weights[b].size());
        bone->mWeights = copyArray(weights[b]);
        used.push_back(bone);
    }
    out->mNumBones = static_cast<unsigned int>(used.size());
    out->mBones = copyArray(used);
    return out;
}

aiMaterial* convertMaterial(const MaterialDesc& desc) {
    auto* material = new aiMaterial();
    const aiString name(desc.name);
    material->AddProperty(&name, AI_MATKEY_NAME);
    const aiColor3D diffuse(desc.diffuse.r, desc.diffuse.g, desc.diffuse.b);
    material->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
    // Added even when black, because addEmissiveColors expects as many emissive properties in the
    // text as there are materials.
    const aiColor3D emissive(desc.emissive.r, desc.emissive.g, desc.emissive.b);
    material->AddProperty(&emissive, 1, AI_MATKEY_COLOR_EMISSIVE);
    const aiColor3D specular(0.5f, 0.5f, 0.5f);
    material->AddProperty(&specular, 1, AI_MATKEY_COLOR_SPECULAR);
    if (desc.shininess <= 0.0f) {
        fail("model: material " + desc.name + " needs a shininess above 0");
    }
    material->AddProperty(&desc.shininess, 1, AI_MATKEY_SHININESS);
    material->AddProperty(&desc.metalness, 1, AI_MATKEY_REFLECTIVITY);
    // A texture property is written only for a non-empty path; without one the material has just
    // its colour.
    if (!desc.diffuseTexture.empty()) {
        const aiString path(desc.diffuseTexture);
        material->AddProperty(&path, AI_MATKEY_TEXTURE_DIFFUSE(0));
    }
    if (!desc.emissiveTexture.empty()) {
        const aiString path(desc.emissiveTexture);
        material->AddProperty(&path, AI_MATKEY_TEXTURE_EMISSIVE(0));
    }
    return material;
}

// clip.tracks runs parallel to bones: track b drives bone b, and the channel finds its node
// through the bone's name. A bone that stays still needs a track of full length too.
aiAnimation* convertClip(const Clip& clip, const std::vector<Bone>& bones) {
    auto* animation = new aiAnimation();
    animation->mName = clip.name;
    // One tick per second with key times in seconds: the form in which the exporter keeps every key.
    animation->mTicksPerSecond = 1.0;
    animation->mDuration = clip.seconds;
    // The extra key closes the clip, so both ends have one: 2 seconds at 30 keys per second give
    // 61 keys, the last at time 2.
    const unsigned int keyCount = static_cast<unsigned int>(clip.seconds * clip.keysPerSecond + 1);
    std::vector<aiNodeAnim*> channels;
    for (size_t b = 0; b < bones.size(); ++b) {
        const BoneTrack& track = clip.tracks[b];
        if (track.positions.size() != keyCount || track.rotations.size() != keyCount) {
            fail("model: clip " + clip.name + " has a track of the wrong length");
        }
        auto* channel = new aiNodeAnim();
        channel->mNodeName = bones[b].name;
        channel->mNumPositionKeys = keyCount;
        channel->mNumRotationKeys = keyCount;
        channel->mNumScalingKeys = keyCount;
        channel->mPositionKeys = new aiVectorKey[keyCount];
        channel->mRotationKeys = new aiQuatKey[keyCount];
        channel->mScalingKeys = new aiVectorKey[keyCount];
        for (unsigned int k = 0; k < keyCount; ++k) {
            const double time = static_cast<double>(k) / clip.keysPerSecond;
            const glm::vec3& p = track.positions[k];
            const glm::quat& q = track.rotations[k];
            channel->mPositionKeys[k] = aiVectorKey(time, aiVector3D(p.x, p.y, p.z));
            // aiQuaternion takes w first.
            channel->mRotationKeys[k] = aiQuatKey(time, aiQuaternion(q.w, q.x, q.y, q.z));
            // Clips carry only positions and rotations, so every scaling key is 1.
            channel->mScalingKeys[k] = aiVectorKey(time, aiVector3D(1.0f, 1.0f, 1.0f));
        }
        channels.push_back(channel);
    }
    animation->mNumChannels = static_cast<unsigned int>(channels.size());
    animation->mChannels = copyArray(channels);
    return animation;
}

// Replaces the values of the creation time stamp with a fixed date.
void fixCreationTime(std::string& text) {
    // The block ends at the first closing brace after its name. If either is absent, end is npos
    // and the text is not touched.
    const size_t block = text.find("CreationTimeStamp:");
    const size_t end = block == std::string::npos ? std::string::npos : text.find('}', block);
    if (end == std::string::npos) {
        fail("model: the exporter wrote no CreationTimeStamp block");
    }
    const std::map<std::string, std::string> fixed = {{"Year", "2024"},    {"Month", "1"},  {"Day", "1"},
                                                      {"Hour", "0"},       {"Minute", "0"}, {"Second", "0"},
                                                      {"Millisecond", "0"}};
    // The result is built in a separate string so that block and end stay valid offsets into text
    // until the last line joins the pieces.
    std::string patched = text.substr(0, block);
    std::istringstream lines(text.substr(block, end - block));
    std::string line;
    size_t replaced = 0;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(':');
        const size_t keyStart = line.find_first_not_of('\t');
        if (colon != std::string::npos && keyStart != std::string::npos) {
            // The key is what stands between the leading tabs and the colon. A line such as "Year:
            // 2031" keeps everything up to the colon and gets the fixed value; lines with other
            // keys pass through unchanged.
            const auto value = fixed.find(line.substr(keyStart, colon - keyStart));
            if (value != fixed.end()) {
                line = line.substr(0, colon + 1) + " " + value->second;
                ++replaced;
            }
        }
        patched += line + "\n";
    }
    // All seven values have to be replaced, since one left over would make the output differ
    // between runs.
    if (replaced != fixed.size()) {
        fail("model: unexpected CreationTimeStamp block in the exporter's output");
    }
    // The block's last line (the closing brace's indentation) had no newline of its own.
    patched.pop_back();
    text = patched + text.substr(end);
}

// The exporter writes a material's emissive colour only as the legacy "Emissive" property, which the importer
// does not read; an "EmissiveColor" property with the same value follows each of them.
void addEmissiveColors(std::string& text, size_t materialCount) {
    const std::string legacy = "P: \"Emissive\", \"Vector3D\", \"Vector\", \"\", ";
    size_t count = 0;
    // Searching on from at + 1 cannot match the inserted line, because the pattern has a closing
    // quote right after Emissive. The insertion lies behind at, so that position stays valid as
    // well.
    for (size_t at = text.find(legacy); at != std::string::npos; at = text.find(legacy, at + 1)) {
        // On the first line of the text rfind gives npos, and adding 1 wraps it to 0, the correct
        // start.
        const size_t lineStart = text.rfind('\n', at) + 1;
        const size_t lineEnd = text.find('\n', at);
        const std::string indent = text.substr(lineStart, at - lineStart);
        // The rest of the line holds the colour's numbers, which are copied as text so that both
        // properties have exactly the same value.
        const std::string values = text.substr(at + legacy.size(), lineEnd - at - legacy.size());
        const std::string added = "\n" + indent + "P: \"EmissiveColor\", \"Color\", \"\", \"A\", " + values;
        text.insert(lineEnd, added);
        ++count;
    }
    // A different count means that the exporter's wording no longer matches the pattern, or that
    // it matches somewhere else too.
    if (count != materialCount) {
        fail("model: found " + std::to_string(count) + " emissive properties for " +
             std::to_string(materialCount) + " materials in the exporter's output");
    }
}

} // namespace

// Each name used by a LevelPart or a Character must occur here, or materialIndex fails. Entries
// follow MaterialDesc's field order; empty braces for the emissive colour give black, and an empty
// path means no texture.
std::vector<MaterialDesc> modelMaterials() {
    std::vector<MaterialDesc> materials;
    auto add = [&](MaterialDesc desc) { materials.push_back(std::move(desc)); };
    add({"MazeFloor", {0.50f, 0.46f, 0.40f}, {}, 16.0f, 0.0f, "textures/maze_floor.png", ""});
    add({"MazeWall", {0.14f, 0.17f, 0.40f}, {}, 6.0f, 0.0f, "textures/maze_wall.png", ""});
    add({"MazeWallTop", {0.08f, 0.28f, 0.95f}, {}, 25.0f, 0.0f, "", ""});
    add({"MazeUpperFloor", {0.40f, 0.44f, 0.50f}, {}, 16.0f, 0.0f, "textures/maze_upper_floor.png", ""});
    add({"MazeRamp", {0.80f, 0.40f, 0.06f}, {}, 12.0f, 0.0f, "textures/maze_ramp.png", ""});
    add({"GhostHouse", {0.80f, 0.30f, 0.55f}, {}, 20.0f, 0.0f, "", ""});
    // The three ghost materials share both textures and differ only in name and diffuse colour.
    add({"GhostRed", ghostColour(1), glm::vec3(1.0f), 36.0f, 0.0f, "textures/ghost_albedo.png",
         "textures/ghost_emission.png"});
    add({"GhostGreen", ghostColour(2), glm::vec3(1.0f), 36.0f, 0.0f, "textures/ghost_albedo.png",
         "textures/ghost_emission.png"});
    add({"GhostBlue", ghostColour(3), glm::vec3(1.0f), 36.0f, 0.0f, "textures/ghost_albedo.png",
         "textures/ghost_emission.png"});
    add({"PlayerBody", {0.95f, 0.58f, 0.03f}, {}, 12.0f, 0.0f, "textures/player.png", ""});
    return materials;
}

std::vector<uint8_t> writeModelFile(const std::vector<MaterialDesc>& materials,
                                    const std::vector<LevelPart>& level,
                                    const std::vector<Character>& characters) {
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = new aiNode("Root");

    std::vector<aiMesh*> meshes;
    aiNode* levelNode = addChild(scene->mRootNode, "Level");
    for (const LevelPart& part : level) {
        // The list's size before the push is the index the new mesh will get, so the node is
        // attached first.
        attachMesh(addChild(levelNode, part.nodeName), static_cast<unsigned int>(meshes.size()));
        meshes.push_back(
            convertMesh(part.nodeName, part.mesh, materialIndex(materials, part.materialName), nullptr));
    }

    std::vector<aiAnimation*> animations;
    // Under each armature node sit the mesh node and the root bones, and each character adds one
    // mesh and one animation to the scene.
    for (const Character& character : characters) {
        aiNode* armature = addChild(scene->mRootNode, character.armatureName);
        attachMesh(addChild(armature, character.nodeName), static_cast<unsigned int>(meshes.size()));
        meshes.push_back(convertMesh(character.nodeName, character.mesh,
                                     materialIndex(materials, character.materialName), &character.bones));
        // The bind pose lives in the node tree: the exporter derives the bone offsets from it.
        std::vector<aiNode*> boneNodes;
        // A bone's parent must come before it in the list, because the parent's node is looked up
        // among those already created. A negative parent hangs the bone directly under the
        // armature.
        for (const Bone& bone : character.bones) {
            aiNode* parent = bone.parent < 0 ? armature : boneNodes[static_cast<size_t>(bone.parent)];
            aiNode* node = addChild(parent, bone.name);
            node->mTransformation = translation(bone.bindOffset);
            boneNodes.push_back(node);
        }
        animations.push_back(convertClip(character.clip, character.bones));
    }

    scene->mNumMeshes = static_cast<unsigned int>(meshes.size());
    scene->mMeshes = copyArray(meshes);
    std::vector<aiMaterial*> converted;
    // The order must stay that of the list, since the meshes already hold indices into it.
    for (const MaterialDesc& material : materials) {
        converted.push_back(convertMaterial(material));
    }
    scene->mNumMaterials = static_cast<unsigned int>(converted.size());
    scene->mMaterials = copyArray(converted);
    scene->mNumAnimations = static_cast<unsigned int>(animations.size());
    scene->mAnimations = copyArray(animations);

    Assimp::Exporter exporter;
    Assimp::ExportProperties properties;
    properties.SetPropertyBool("bJoinIdenticalVertices", false);
    const aiExportDataBlob* blob = exporter.ExportToBlob(scene.get(), "fbxa", 0u, &properties);
    if (blob == nullptr) {
        fail(std::string("model: the fbxa exporter failed: ") + exporter.GetErrorString());
    }
    // The blob belongs to the exporter, so its bytes are copied into a string, which can also grow
    // while it is patched.
    std::string text(static_cast<const char*>(blob->data), blob->size);
    fixCreationTime(text);
    addEmissiveColors(text, materials.size());
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace AssetGen
