/*
 * Turns a plain description of a model into an Assimp scene built by hand and exports it, so that
 * tests can load model files with known content. Materials and meshes come first, then the node
 * tree, which refers to meshes by index, then the animation clips, which refer to nodes by name.
 * The aiScene owns all that is hung into it and frees it in its destructor, so every object and
 * array has to come from new or new[].
 */
#include "tests/support/ModelFixture.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

namespace OrbTest {

namespace {
aiString text(const std::string& s) {
    return aiString(s.c_str());
}
} // namespace

// Returns 36 positions, three for each of 12 triangles, with no sharing between them. h is half
// the edge length: centre (1,0,0) and h = 0.5 span x from 0.5 to 1.5. The corners run
// counter-clockwise seen from outside, so the order within a face must be kept or that face would
// point inwards.
std::vector<glm::vec3> boxTriangles(glm::vec3 c, float h) {
    const glm::vec3 corners[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                                  {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {3, 6, 2}, {3, 7, 6}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    std::vector<glm::vec3> result;
    for (const auto& face : faces)
        for (int i : face)
            result.push_back(c + corners[i]);
    return result;
}

// Returns whether the export succeeded. Indices in the model, such as a mesh's material or a
// node's parent, are used as given and must be valid.
bool writeModel(const FixtureModel& model, const std::string& path) {
    aiScene scene;
    scene.mRootNode = new aiNode("Root");

    scene.mNumMaterials = static_cast<unsigned>(model.materials.size());
    scene.mMaterials = new aiMaterial*[scene.mNumMaterials];
    for (unsigned m = 0; m < scene.mNumMaterials; ++m) {
        auto* material = new aiMaterial();
        const FixtureMaterial& source = model.materials[m];
        aiString name = text(source.name);
        // AddProperty copies the value, so the local variables used here and below may go out of
        // scope.
        material->AddProperty(&name, AI_MATKEY_NAME);
        // A value that isn't wanted is left out entirely instead of being written as 0, so the
        // loading side meets a material that lacks the property.
        if (source.hasShininess)
            material->AddProperty(&source.shininess, 1, AI_MATKEY_SHININESS);
        if (source.hasReflectivity)
            material->AddProperty(&source.reflectivity, 1, AI_MATKEY_REFLECTIVITY);
        if (source.hasDiffuse) {
            const aiColor3D diffuse(source.diffuse.r, source.diffuse.g, source.diffuse.b);
            material->AddProperty(&diffuse, 1, AI_MATKEY_COLOR_DIFFUSE);
        }
        // One mode serves both textures of the material, and it is written for the U axis only.
        const int mapping = source.clampTextures ? aiTextureMapMode_Clamp : aiTextureMapMode_Wrap;
        if (!source.diffuseTexture.empty()) {
            aiString file = text(source.diffuseTexture);
            material->AddProperty(&file, AI_MATKEY_TEXTURE_DIFFUSE(0));
            material->AddProperty(&mapping, 1, AI_MATKEY_MAPPINGMODE_U_DIFFUSE(0));
        }
        if (!source.normalTexture.empty()) {
            aiString file = text(source.normalTexture);
            material->AddProperty(&file, AI_MATKEY_TEXTURE_NORMALS(0));
            material->AddProperty(&mapping, 1, AI_MATKEY_MAPPINGMODE_U_NORMALS(0));
        }
        scene.mMaterials[m] = material;
    }

    scene.mNumMeshes = static_cast<unsigned>(model.meshes.size());
    scene.mMeshes = new aiMesh*[scene.mNumMeshes];
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const FixtureMesh& source = model.meshes[m];
        auto* mesh = new aiMesh();
        mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        mesh->mMaterialIndex = source.material;
        mesh->mNumVertices = static_cast<unsigned>(source.positions.size());
        mesh->mVertices = new aiVector3D[mesh->mNumVertices];
        mesh->mNormals = new aiVector3D[mesh->mNumVertices];
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            mesh->mVertices[v] =
                aiVector3D(source.positions[v].x, source.positions[v].y, source.positions[v].z);
            // All vertices get the same upward normal, whichever way their triangle faces.
            mesh->mNormals[v] = aiVector3D(0, 1, 0);
        }
        // Three positions in a row make a triangle. The division rounds down, so 7 positions give
        // 2 triangles and the last vertex belongs to none.
        mesh->mNumFaces = mesh->mNumVertices / 3;
        mesh->mFaces = new aiFace[mesh->mNumFaces];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            mesh->mFaces[f].mNumIndices = 3;
            // Vertices are not shared, so the indices just count up: face 2 uses 6, 7 and 8.
            mesh->mFaces[f].mIndices = new unsigned[3]{3 * f, 3 * f + 1, 3 * f + 2};
        }
        mesh->mNumBones = static_cast<unsigned>(source.bones.size());
        if (mesh->mNumBones) {
            mesh->mBones = new aiBone*[mesh->mNumBones];
            for (unsigned b = 0; b < mesh->mNumBones; ++b) {
                auto* bone = new aiBone();
                bone->mName = text(source.bones[b].name);
                bone->mNumWeights = static_cast<unsigned>(source.bones[b].weights.size());
                bone->mWeights = new aiVertexWeight[bone->mNumWeights];
                // Each pair holds the vertex index first and the weight second. The index counts
                // within this mesh's own positions.
                for (unsigned w = 0; w < bone->mNumWeights; ++w)
                    bone->mWeights[w] =
                        aiVertexWeight(source.bones[b].weights[w].first, source.bones[b].weights[w].second);
                mesh->mBones[b] = bone;
            }
        }
        scene.mMeshes[m] = mesh;
    }

    std::vector<aiNode*> nodes;
    // Slot 0 collects the children of the root and slot i + 1 those of node i. A parent of -1
    // therefore lands in slot 0, and a parent of 0 in slot 1.
    std::vector<std::vector<aiNode*>> children(model.nodes.size() + 1);
    for (const FixtureNode& source : model.nodes) {
        auto* node = new aiNode(source.name);
        // Translation fills the matrix passed as its second argument and returns it, so the
        // assignment only stores the matrix onto itself.
        node->mTransformation = aiMatrix4x4::Translation(
            aiVector3D(source.translation.x, source.translation.y, source.translation.z),
            node->mTransformation);
        node->mNumMeshes = static_cast<unsigned>(source.meshes.size());
        if (node->mNumMeshes) {
            node->mMeshes = new unsigned[node->mNumMeshes];
            std::copy(source.meshes.begin(), source.meshes.end(), node->mMeshes);
        }
        nodes.push_back(node);
    }
    // Runs after all nodes exist, so a node may be listed before its parent. Siblings keep the
    // order they have in the model.
    for (std::size_t i = 0; i < model.nodes.size(); ++i)
        children[static_cast<std::size_t>(model.nodes[i].parent + 1)].push_back(nodes[i]);
    // Links both ways, since Assimp expects the child array and each child's parent pointer to
    // agree. A node without children keeps its null array and count of 0.
    auto attach = [](aiNode* parent, std::vector<aiNode*>& list) {
        if (list.empty())
            return;
        parent->mNumChildren = static_cast<unsigned>(list.size());
        parent->mChildren = new aiNode*[list.size()];
        for (std::size_t i = 0; i < list.size(); ++i) {
            parent->mChildren[i] = list[i];
            list[i]->mParent = parent;
        }
    };
    attach(scene.mRootNode, children[0]);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        attach(nodes[i], children[i + 1]);

    scene.mNumAnimations = static_cast<unsigned>(model.clips.size());
    if (scene.mNumAnimations) {
        scene.mAnimations = new aiAnimation*[scene.mNumAnimations];
        for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
            const FixtureClip& source = model.clips[a];
            auto* clip = new aiAnimation();
            clip->mName = text(source.name);
            // Key times and the duration are in ticks: 20 ticks at 10 ticks per second last 2
            // seconds.
            clip->mDuration = source.durationTicks;
            clip->mTicksPerSecond = source.ticksPerSecond;
            clip->mNumChannels = static_cast<unsigned>(source.channels.size());
            // Assimp frees the channel array only when there are channels.
            clip->mChannels = clip->mNumChannels ? new aiNodeAnim*[clip->mNumChannels] : nullptr;
            for (unsigned c = 0; c < clip->mNumChannels; ++c) {
                const auto& channelSource = source.channels[c];
                auto* channel = new aiNodeAnim();
                channel->mNodeName = text(channelSource.node);
                channel->mNumPositionKeys = static_cast<unsigned>(channelSource.positions.size());
                // Each of the three key tracks may be empty on its own, in which case its array is
                // null and its count 0.
                channel->mPositionKeys =
                    channel->mNumPositionKeys ? new aiVectorKey[channel->mNumPositionKeys] : nullptr;
                for (unsigned k = 0; k < channel->mNumPositionKeys; ++k) {
                    const auto& [t, v] = channelSource.positions[k];
                    channel->mPositionKeys[k] = aiVectorKey(t, aiVector3D(v.x, v.y, v.z));
                }
                channel->mNumRotationKeys = static_cast<unsigned>(channelSource.rotations.size());
                channel->mRotationKeys =
                    channel->mNumRotationKeys ? new aiQuatKey[channel->mNumRotationKeys] : nullptr;
                for (unsigned k = 0; k < channel->mNumRotationKeys; ++k) {
                    const auto& [t, q] = channelSource.rotations[k];
                    // aiQuaternion takes w first. Passing x, y, z, w would compile just as well
                    // but give a different rotation.
                    channel->mRotationKeys[k] = aiQuatKey(t, aiQuaternion(q.w, q.x, q.y, q.z));
                }
                channel->mNumScalingKeys = static_cast<unsigned>(channelSource.scales.size());
                channel->mScalingKeys =
                    channel->mNumScalingKeys ? new aiVectorKey[channel->mNumScalingKeys] : nullptr;
                for (unsigned k = 0; k < channel->mNumScalingKeys; ++k) {
                    const auto& [t, v] = channelSource.scales[k];
                    channel->mScalingKeys[k] = aiVectorKey(t, aiVector3D(v.x, v.y, v.z));
                }
                clip->mChannels[c] = channel;
            }
            scene.mAnimations[a] = clip;
        }
    }

    Assimp::Exporter exporter;
    // "assbin" is Assimp's own binary format. The scene is only needed during this call and is
    // freed when the function returns.
    return exporter.Export(&scene, "assbin", path) == AI_SUCCESS;
}

} // namespace OrbTest
