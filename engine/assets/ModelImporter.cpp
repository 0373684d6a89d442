// Model import through Assimp: geometry of all meshes in one vertex and index buffer, one
// material per file material, the node hierarchy, and for rigged models the skeleton, bone
// influences and animation clips. Every failure is fatal.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unordered_set>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <epoxy/gl.h>

#include "engine/assets/MeshVertices.h"
#include "engine/core/Assets.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Log.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Texture.h"

namespace OrbEngine {

namespace {

// CalcTangentSpace | JoinIdenticalVertices | Triangulate | GenNormals | LimitBoneWeights |
// SortByPType | OptimizeMeshes | FlipUVs
constexpr unsigned ImportFlags = 0xA0822B;
// Ties the number to the library's flag names, so that a changed flag value stops the build
// instead of silently altering the import.
static_assert(ImportFlags == (aiProcess_CalcTangentSpace | aiProcess_JoinIdenticalVertices |
                              aiProcess_Triangulate | aiProcess_GenNormals | aiProcess_LimitBoneWeights |
                              aiProcess_SortByPType | aiProcess_OptimizeMeshes | aiProcess_FlipUVs));

// The translation, a4, b4 and c4 in the source, ends up in the fourth column, where glm expects
// it.
glm::mat4 toGlm(const aiMatrix4x4& m) {
    // Assimp stores rows; the engine's matrices are column-major: transpose.
    return glm::mat4(m.a1, m.b1, m.c1, m.d1, m.a2, m.b2, m.c2, m.d2, m.a3, m.b3, m.c3, m.d3, m.a4, m.b4, m.c4,
                     m.d4);
}

// The first index in the file that points past what it indexes, described; empty when there is
// none. Faces and bone weights index their mesh's vertices, nodes the meshes, meshes the materials
// (the default material stands in for a file without materials).
std::string outOfRangeReference(const aiScene& scene) {
    // A file without materials may still use material index 0, because importModel() then creates
    // one default material.
    const unsigned materials = std::max(scene.mNumMaterials, 1u);
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh& mesh = *scene.mMeshes[m];
        const std::string which =
            "mesh " + std::to_string(m) + " (" + std::to_string(mesh.mNumVertices) + " vertices)";
        // An index equal to the vertex count is already out of range: 24 vertices allow 0 to 23.
        for (unsigned f = 0; f < mesh.mNumFaces; ++f)
            for (unsigned i = 0; i < mesh.mFaces[f].mNumIndices; ++i)
                if (mesh.mFaces[f].mIndices[i] >= mesh.mNumVertices)
                    return which + ": face " + std::to_string(f) + " uses vertex " +
                           std::to_string(mesh.mFaces[f].mIndices[i]);
        // loadBoneInfluences() later adds these ids to baseVertex and writes there without a check
        // of its own, so it depends on this one.
        for (unsigned b = 0; b < mesh.mNumBones; ++b)
            for (unsigned w = 0; w < mesh.mBones[b]->mNumWeights; ++w)
                if (mesh.mBones[b]->mWeights[w].mVertexId >= mesh.mNumVertices)
                    return which + ": bone \"" + mesh.mBones[b]->mName.C_Str() + "\" weights vertex " +
                           std::to_string(mesh.mBones[b]->mWeights[w].mVertexId);
        if (mesh.mMaterialIndex >= materials)
            return which + ": material " + std::to_string(mesh.mMaterialIndex) + " of " +
                   std::to_string(scene.mNumMaterials);
    }
    // Without recursion: node trees come from the file.
    std::vector<const aiNode*> nodes{scene.mRootNode};
    // Takes the last node of the list and appends its children, so the visit goes depth first,
    // last child first. The order only decides which of several bad references is reported.
    while (!nodes.empty()) {
        // Refers to the node itself, not to the list element, and so stays valid through the pop
        // and the insert below.
        const aiNode& node = *nodes.back();
        nodes.pop_back();
        for (unsigned i = 0; i < node.mNumMeshes; ++i)
            if (node.mMeshes[i] >= scene.mNumMeshes)
                return std::string("node \"") + node.mName.C_Str() + "\": mesh " +
                       std::to_string(node.mMeshes[i]) + " of " + std::to_string(scene.mNumMeshes);
        nodes.insert(nodes.end(), node.mChildren, node.mChildren + node.mNumChildren);
    }
    return {};
}

// Creates one sub-mesh per file mesh in the same order, so a file mesh index is also an index into
// subMeshes; loadNodes() and loadBoneInfluences() use it that way. Even a mesh without triangles
// keeps its place.
void loadGeometry(const aiScene& scene, MeshVertices& mesh) {
    uint32_t vertexTotal = 0, indexTotal = 0;
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh& source = *scene.mMeshes[m];
        SubMesh sub;
        // Both totals still hold the sizes of the meshes before this one. If the first mesh has 24
        // vertices and 36 indices, the second starts at 24 and 36.
        sub.baseVertex = vertexTotal;
        sub.baseIndex = indexTotal;
        sub.vertexCount = source.mNumVertices;
        sub.materialIndex = source.mMaterialIndex;
        for (unsigned v = 0; v < source.mNumVertices; ++v) {
            // Attributes the file does not have keep the zero defaults of Vertex.
            Vertex vertex;
            const aiVector3D& p = source.mVertices[v];
            vertex.position = glm::vec4(p.x, p.y, p.z, 1.0f);
            if (source.mNormals)
                vertex.normal =
                    glm::vec4(source.mNormals[v].x, source.mNormals[v].y, source.mNormals[v].z, 0.0f);
            // Only the first set of texture coordinates is read.
            if (source.mTextureCoords[0])
                vertex.texCoord =
                    glm::vec4(source.mTextureCoords[0][v].x, source.mTextureCoords[0][v].y, 0.0f, 0.0f);
            // The two are taken together or not at all, so a vertex never has a tangent without
            // its bitangent.
            if (source.mTangents && source.mBitangents) {
                vertex.tangent =
                    glm::vec4(source.mTangents[v].x, source.mTangents[v].y, source.mTangents[v].z, 0.0f);
                vertex.bitangent = glm::vec4(source.mBitangents[v].x, source.mBitangents[v].y,
                                             source.mBitangents[v].z, 0.0f);
            }
            mesh.vertices.push_back(vertex);
        }
        // Points and lines (faces of fewer than three indices) are not drawn.
        for (unsigned f = 0; f < source.mNumFaces; ++f) {
            const aiFace& face = source.mFaces[f];
            if (face.mNumIndices != 3)
                continue;
            // The indices stay relative to their own mesh; drawing has to add baseVertex to them.
            mesh.indices.insert(mesh.indices.end(), {face.mIndices[0], face.mIndices[1], face.mIndices[2]});
            sub.indexCount += 3;
        }
        vertexTotal += sub.vertexCount;
        indexTotal += sub.indexCount;
        mesh.subMeshes.push_back(sub);
    }
}

// Adds the node before its children, which gives the order of parents before children that
// MeshNode::parent and its users count on. The root is called with parent -1 and the identity.
void loadNodes(const aiNode& node, int32_t parent, const glm::mat4& parentGlobal, MeshVertices& mesh) {
    MeshNode entry;
    entry.name = node.mName.C_Str();
    entry.sourceNode = &node;
    entry.parent = parent;
    entry.subMeshes.assign(node.mMeshes, node.mMeshes + node.mNumMeshes);
    entry.localTransform = toGlm(node.mTransformation);
    entry.globalTransform = parentGlobal * entry.localTransform;
    // A copy, because entry is moved away below and mesh.nodes can reallocate while the children
    // are added.
    const glm::mat4 global = entry.globalTransform;
    // The size before the push is the index this node is about to get.
    const auto index = static_cast<int32_t>(mesh.nodes.size());
    // The first node of a name keeps it. Later ones with the same name can be reached only by
    // index.
    mesh.nodeIndexByName.try_emplace(entry.name, static_cast<uint32_t>(index));
    mesh.nodes.push_back(std::move(entry));
    for (unsigned c = 0; c < node.mNumChildren; ++c)
        loadNodes(*node.mChildren[c], index, global, mesh);
}

// Takes over the node and everything below it, including nodes that no vertex is weighted to,
// since their transformations still belong to the chain. Each bone is added before its children,
// so a parent's index is lower than theirs and one forward pass can compose the hierarchy.
void appendSubtree(const aiNode& node, int32_t parent, Skeleton& skeleton) {
    const auto index = static_cast<int32_t>(skeleton.boneNames.size());
    skeleton.boneNames.emplace_back(node.mName.C_Str());
    skeleton.parents.push_back(parent);
    skeleton.bindPoseLocal.push_back(toGlm(node.mTransformation));
    for (unsigned c = 0; c < node.mNumChildren; ++c)
        appendSubtree(*node.mChildren[c], index, skeleton);
}

// Descends until it meets a node with a bone's name and hands over that whole subtree. Bones in
// separate branches give several roots.
void findSkeletonRoots(const aiNode& node, const std::unordered_set<std::string>& boneNames,
                       Skeleton& skeleton) {
    if (boneNames.contains(node.mName.C_Str())) {
        appendSubtree(node, -1, skeleton);
        // Going further down would add the bones of this subtree a second time.
        return;
    }
    for (unsigned c = 0; c < node.mNumChildren; ++c)
        findSkeletonRoots(*node.mChildren[c], boneNames, skeleton);
}

// Searches in order and returns the first bone of that name, or -1. Callers must test for a
// negative result before using it as an index.
int32_t boneIndex(const Skeleton& skeleton, const std::string& name) {
    auto it = std::find(skeleton.boneNames.begin(), skeleton.boneNames.end(), name);
    return it == skeleton.boneNames.end() ? -1 : static_cast<int32_t>(it - skeleton.boneNames.begin());
}

// Must run after loadNodes(), whose node list and global transforms it reads. It collects the bone
// names of all meshes, builds the hierarchy from the node tree and then records what lies above
// each chain.
void loadSkeleton(const aiScene& scene, MeshVertices& mesh) {
    std::unordered_set<std::string> boneNames;
    // A set, because a bone that moves several meshes is listed in each of them.
    for (unsigned m = 0; m < scene.mNumMeshes; ++m)
        for (unsigned b = 0; b < scene.mMeshes[m]->mNumBones; ++b)
            boneNames.insert(scene.mMeshes[m]->mBones[b]->mName.C_Str());
    // mesh.skeleton stays null, which is how importModel() recognises a model without bones.
    if (boneNames.empty())
        return;
    auto skeleton = std::make_unique<Skeleton>();
    findSkeletonRoots(*scene.mRootNode, boneNames, *skeleton);
    for (std::size_t b = 0; b < skeleton->boneNames.size(); ++b) {
        // Climbs the parent indices to the root of this bone's chain, which is the bone itself
        // when it has no parent.
        std::size_t root = b;
        while (skeleton->parents[root] >= 0)
            root = static_cast<std::size_t>(skeleton->parents[root]);
        // The identity remains when the chain starts at the scene's root node, as nothing lies
        // above that.
        glm::mat4 transform(1.0f);
        if (auto node = mesh.nodeIndexByName.find(skeleton->boneNames[root]);
            node != mesh.nodeIndexByName.end()) {
            // The transform of the root's parent is used, not that of the root: the root's own
            // part is already in bindPoseLocal and would otherwise count twice.
            const int32_t parent = mesh.nodes[node->second].parent;
            if (parent >= 0)
                transform = mesh.nodes[static_cast<std::size_t>(parent)].globalTransform;
        }
        skeleton->rootTransforms[static_cast<int32_t>(b)] = transform;
    }
    mesh.skeleton = std::move(skeleton);
}

template <typename Key, typename SourceKey, typename Convert>
std::vector<Key> normalisedKeys(const SourceKey* keys, unsigned count, double duration, const Key& fallback,
                                Convert convert) {
    // Gives a track that is never empty and, if the file has keys, covers the whole clip. Keys at
    // ticks 10 and 30 of a 40 tick clip become 0.25 and 0.75, and copies at 0 and 1 hold the end
    // values, which makes four keys.
    std::vector<Key> result;
    for (unsigned k = 0; k < count; ++k) {
        Key key;
        // Key time and duration are both in ticks, so the tick rate cancels out. Keys outside the
        // clip are moved to its nearer end.
        key.time = static_cast<float>(std::clamp(keys[k].mTime / duration, 0.0, 1.0));
        key.value = convert(keys[k].mValue);
        result.push_back(key);
    }
    // A track without keys gets the fallback alone, with no second key at 1.
    if (result.empty()) {
        result.push_back(fallback);
        return result;
    }
    if (result.front().time > 0.0f) {
        // A copy, since only its time changes. The original key keeps its place as the second one.
        Key first = result.front();
        first.time = 0.0f;
        result.insert(result.begin(), first);
    }
    // Also applies to a single key at 0, which then holds its value through to 1.
    if (result.back().time < 1.0f) {
        Key last = result.back();
        last.time = 1.0f;
        result.push_back(last);
    }
    return result;
}

// Needs the skeleton, which it dereferences at once; importModel() calls it only if there is one.
void loadAnimations(const aiScene& scene, MeshVertices& mesh) {
    const Skeleton& skeleton = *mesh.skeleton;
    for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
        const aiAnimation& clip = *scene.mAnimations[a];
        // A rate of zero or close to it counts as one tick per second. A clip of 48 ticks lasts 2
        // seconds at a rate of 24 and 48 seconds without a rate.
        const double ticksPerSecond = clip.mTicksPerSecond < 0.0001 ? 1.0 : clip.mTicksPerSecond;
        const auto seconds = static_cast<float>(clip.mDuration / ticksPerSecond);
        // A duration that is 0 (or too long for a float) once in seconds counts as no duration:
        // playback divides by it.
        if (!(clip.mDuration > 0.0) || !(seconds > 0.0f) || !std::isfinite(seconds))
            break;
        Animation animation;
        animation.duration = seconds;
        // Every bone gets a channel, animated or not, so that channel index and bone index agree.
        // Bones the clip does not mention keep empty key lists.
        animation.channels.resize(skeleton.boneNames.size());
        std::vector<bool> taken(skeleton.boneNames.size(), false);
        for (std::size_t b = 0; b < animation.channels.size(); ++b)
            animation.channels[b].boneIndex = static_cast<int32_t>(b);
        for (unsigned c = 0; c < clip.mNumChannels; ++c) {
            const aiNodeAnim& channel = *clip.mChannels[c];
            const int32_t bone = boneIndex(skeleton, channel.mNodeName.C_Str());
            // Channels for nodes outside the skeleton are skipped, and if two channels name the
            // same bone, the first one counts.
            if (bone < 0 || taken[static_cast<std::size_t>(bone)])
                continue;
            taken[static_cast<std::size_t>(bone)] = true;
            AnimationChannel& target = animation.channels[static_cast<std::size_t>(bone)];
            auto vec = [](const aiVector3D& v) { return glm::vec3(v.x, v.y, v.z); };
            // A missing track falls back to the value that changes nothing: no offset, scale 1, no
            // rotation. A scale of 0 would collapse the bone.
            target.positionKeys = normalisedKeys(channel.mPositionKeys, channel.mNumPositionKeys,
                                                 clip.mDuration, VectorKey{0.0f, glm::vec3(0.0f)}, vec);
            target.scaleKeys = normalisedKeys(channel.mScalingKeys, channel.mNumScalingKeys, clip.mDuration,
                                              VectorKey{0.0f, glm::vec3(1.0f)}, vec);
            target.rotationKeys =
                normalisedKeys(channel.mRotationKeys, channel.mNumRotationKeys, clip.mDuration,
                               QuatKey{0.0f, glm::quat(1, 0, 0, 0)},
                               [](const aiQuaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); });
        }
        const std::string name = clip.mName.C_Str();
        // If two clips share a name, the first is kept and the name is listed once, so each entry
        // of animationOrder has its clip in the map.
        if (mesh.animations.try_emplace(name, std::move(animation)).second)
            mesh.animationOrder.push_back(name);
    }
}

// Weights that cannot be used end the process with `fatal` (after logging `detail` when there is
// one); with `problem`, they give false and the reason there instead.
bool unusableWeights(const MeshVertices& mesh, std::string* problem, const std::string& detail,
                     const char* fatal) {
    // Without `problem` the process ends in this branch, so the assignment below can dereference
    // it. The result is false in each case that returns, which lets callers write the failure as a
    // single return statement.
    if (!problem) {
        if (!detail.empty())
            ORB_ERROR("{0}", detail);
        FatalError(fatal);
    }
    *problem = "3D-Asset could not be loaded: " + mesh.name + ", " + (detail.empty() ? fatal : detail);
    return false;
}

// Gives each bone of each mesh a slot in boneOffsets, enters that slot in the vertices it moves,
// evens out the weights and uploads the result. It uses the sub-meshes, nodes and skeleton, so
// those must be loaded before.
bool loadBoneInfluences(const aiScene& scene, MeshVertices& mesh, std::string* problem) {
    // One entry per vertex, at the same index as the vertex, with all four slots free. Vertices of
    // meshes without bones stay that way.
    mesh.boneInfluences.assign(mesh.vertices.size(), BoneInfluence{});
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh& source = *scene.mMeshes[m];
        for (unsigned b = 0; b < source.mNumBones; ++b) {
            const aiBone& bone = *source.mBones[b];
            const int32_t skeletonBone = boneIndex(*mesh.skeleton, bone.mName.C_Str());
            if (skeletonBone < 0)
                return unusableWeights(mesh, problem,
                                       fmt::format("Bone \"{0}\" of \"{1}\" is not in the skeleton",
                                                   bone.mName.C_Str(), mesh.name),
                                       "Cannot find Bone in Skeleton");
            // Slots are per bone and sub-mesh, because the same bone can have a different offset
            // matrix in another mesh. A bone listed twice in one mesh shares the slot and the
            // matrix of its first listing.
            auto entry =
                std::find_if(mesh.boneOffsets.begin(), mesh.boneOffsets.end(), [&](const BoneOffset& o) {
                    return o.boneIndex == skeletonBone && o.subMeshIndex == m;
                });
            if (entry == mesh.boneOffsets.end()) {
                // Looks for a node that draws this sub-mesh. The test is needed only when a slot
                // is created, as later finds prove it has passed.
                const bool used =
                    std::any_of(mesh.nodes.begin(), mesh.nodes.end(), [m](const MeshNode& node) {
                        return std::find(node.subMeshes.begin(), node.subMeshes.end(), m) !=
                               node.subMeshes.end();
                    });
                if (!used)
                    return unusableWeights(mesh, problem, "", "Mesh is not used in any Node");
                mesh.boneOffsets.push_back({toGlm(bone.mOffsetMatrix), skeletonBone, m});
                // push_back may have moved the list, so the iterator from the search cannot be
                // used any more.
                entry = mesh.boneOffsets.end() - 1;
            }
            const auto slot = static_cast<int32_t>(entry - mesh.boneOffsets.begin());
            for (unsigned w = 0; w < bone.mNumWeights; ++w) {
                // Vertex ids count within their own mesh: vertex 5 of a mesh that starts at 24 is
                // entry 29.
                BoneInfluence& influence =
                    mesh.boneInfluences[mesh.subMeshes[m].baseVertex + bone.mWeights[w].mVertexId];
                // Finds the first slot with a negative weight. A slot holding weight 0 is taken
                // and is not reused.
                int free = 0;
                while (free < 4 && influence.weights[free] >= 0.0f)
                    ++free;
                // The import step that limits bone weights normally keeps a vertex to four; this
                // stops a fifth from being written past the arrays.
                if (free == 4)
                    return unusableWeights(mesh, problem, "",
                                           "One Vertex cannot be affected by more than 4 Bones");
                influence.bones[free] = slot;
                // The lower bound matters for the search above: a negative weight stored here
                // would make the slot look free again.
                influence.weights[free] = std::clamp(bone.mWeights[w].mWeight, 0.0f, 1.0f);
            }
        }
    }
    // Makes the weights of a vertex add up to 1, so that blending does not scale it: 0.6 and 0.2
    // become 0.75 and 0.25. Free slots then turn from -1 to 0.
    for (BoneInfluence& influence : mesh.boneInfluences) {
        float sum = 0.0f;
        for (float w : influence.weights)
            if (w > 0.0f)
                sum += w;
        // With no positive weight there is nothing to divide by. Such a vertex keeps its values,
        // so one without bones still shows -1 in all four slots.
        if (sum > 0.0f)
            for (float& w : influence.weights)
                w = w > 0.0f ? w / sum : 0.0f;
    }
    // Uploaded only now that the weights are final. The mesh's destructor deletes the buffer, also
    // when the import is given up later.
    glCreateBuffers(1, &mesh.boneInfluenceBuffer);
    glNamedBufferData(mesh.boneInfluenceBuffer,
                      static_cast<GLsizeiptr>(mesh.boneInfluences.size() * sizeof(BoneInfluence)),
                      mesh.boneInfluences.data(), GL_DYNAMIC_DRAW);
    return true;
}

// The texture of one kind, from the cache or loaded and added to it; 0 when there is none.
uint32_t materialTexture(const aiMaterial& material, aiTextureType type, bool srgb,
                         const std::string& directory) {
    aiString file;
    // Starts as repeat, which holds if the file names no mode. There are two entries because the
    // call can fill in one for each texture direction.
    aiTextureMapMode mapping[2] = {aiTextureMapMode_Wrap, aiTextureMapMode_Wrap};
    if (material.GetTexture(type, 0, &file, nullptr, nullptr, nullptr, nullptr, mapping) != AI_SUCCESS)
        return 0;
    // Cache keys and messages keep forward slashes on every system: on Windows the path's own
    // separator would make "models\\tex/a.png" a second key for the texture "models/tex/a.png".
    const std::filesystem::path stored(file.C_Str());
    // A relative path is taken from the model's directory, an absolute one is used as it stands.
    const std::string path = stored.is_absolute()
                                 ? stored.generic_string()
                                 : (std::filesystem::path(directory) / stored).generic_string();
    ResourceManager& resources = ResourceManager::current();
    // A texture found here keeps the srgb and wrap settings of its first load; the arguments count
    // only for a new one.
    if (resources.has<Texture2D>(path))
        return resources.get<Texture2D>(path)->id;
    const float anisotropy = materialAnisotropy();
    const TextureWrap wrap =
        mapping[0] == aiTextureMapMode_Clamp ? TextureWrap::ClampToEdge : TextureWrap::Repeat;
    auto texture = std::make_unique<Texture2D>(path, srgb, wrap, TextureFilter::Trilinear, anisotropy);
    // A texture that failed is not put in the cache, so the next material that names it tries
    // again and logs again.
    if (!texture->loaded) {
        ORB_ERROR("Texture '{0}' of material \"{1}\" could not be loaded; using white", path,
                  material.GetName().C_Str());
        return 0;
    }
    // Read before the move below, after which `texture` is null.
    const uint32_t id = texture->id;
    resources.add<Texture2D>(path, std::move(texture));
    return id;
}

// Each property follows the same pattern: a texture sets its factor to 1 or, for emission, to the
// intensity; otherwise the file's plain value is used, and failing that a default. Colour textures
// are loaded as sRGB, the others as plain data.
std::unique_ptr<Material> loadMaterial(const aiMaterial& source, const std::string& directory) {
    auto material = std::make_unique<Material>(source.GetName().C_Str());
    const uint32_t white = RenderCommand::whiteTexture();
    // Each sampler gets a texture in any case: white stands in for a missing one, so multiplying
    // by it leaves the plain value unchanged. The result tells whether there was a real texture.
    auto bind = [&](const char* sampler, uint32_t unit, uint32_t texture) {
        material->textures[sampler] = {texture ? texture : white, unit};
        return texture != 0;
    };
    float intensity = 0.0f;
    const bool hasIntensity = source.Get(AI_MATKEY_EMISSIVE_INTENSITY, intensity) == AI_SUCCESS;
    aiColor3D emissive;
    const bool hasEmissive = source.Get(AI_MATKEY_COLOR_EMISSIVE, emissive) == AI_SUCCESS;
    // With a texture the emissive colour of the file is ignored and only the intensity scales it.
    // Without one the colour is multiplied by the intensity: (1, 0.5, 0) at intensity 2 gives (2,
    // 1, 0).
    if (bind("u_Mat_EmissionTexture", 4, materialTexture(source, aiTextureType_EMISSIVE, true, directory)))
        material->vec3s["u_Mat_Emission"] = hasIntensity ? glm::vec3(intensity) : glm::vec3(1.0f);
    else if (hasEmissive)
        material->vec3s["u_Mat_Emission"] =
            glm::vec3(emissive.r, emissive.g, emissive.b) * (hasIntensity ? intensity : 1.0f);
    else
        material->vec3s["u_Mat_Emission"] = glm::vec3(0.0f);

    aiColor3D diffuse(1.0f, 1.0f, 1.0f);
    // The diffuse colour of the file is not read when there is a texture, so it does not tint it.
    if (bind("u_Mat_AlbedoTexture", 0, materialTexture(source, aiTextureType_DIFFUSE, true, directory)))
        material->vec3s["u_Mat_AlbedoColor"] = glm::vec3(1.0f);
    else if (source.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS)
        material->vec3s["u_Mat_AlbedoColor"] = glm::vec3(diffuse.r, diffuse.g, diffuse.b);
    else
        material->vec3s["u_Mat_AlbedoColor"] = glm::vec3(1.0f);

    float shininess = 0.0f;
    // Without a texture, roughness is 1 - sqrt(shininess / 100): 0 gives 1, 25 gives 0.5 and 100
    // gives 0.
    if (bind("u_Mat_RoughnessTexture", 3, materialTexture(source, aiTextureType_SHININESS, false, directory)))
        material->floats["u_Mat_Roughness"] = 1.0f;
    else if (source.Get(AI_MATKEY_SHININESS, shininess) == AI_SUCCESS)
        // Shininess above 100 would give a negative roughness; a negative or NaN one a NaN roughness
        // (std::clamp passes NaN through), so it counts as 0 (rough).
        material->floats["u_Mat_Roughness"] =
            std::clamp(1.0f - std::sqrt(std::isfinite(shininess) ? std::max(shininess, 0.0f) / 100.0f : 0.0f),
                       0.0f, 1.0f);
    else
        material->floats["u_Mat_Roughness"] = 1.0f;

    // White is no usable normal map, so the flag records whether a real one was bound.
    material->bools["u_Mat_UseNormals"] =
        bind("u_Mat_NormalTexture", 1, materialTexture(source, aiTextureType_NORMALS, false, directory));

    float reflectivity = 0.0f;
    // Without a texture the file's reflectivity serves as metalness. NaN and infinity are replaced
    // by 0 before they can reach the material.
    if (bind("u_Mat_MetalnessTexture", 2, materialTexture(source, aiTextureType_METALNESS, false, directory)))
        material->floats["u_Mat_Metalness"] = 1.0f;
    else if (source.Get(AI_MATKEY_REFLECTIVITY, reflectivity) == AI_SUCCESS)
        material->floats["u_Mat_Metalness"] =
            std::isfinite(reflectivity) ? std::clamp(reflectivity, 0.0f, 1.0f) : 0.0f;
    else
        material->floats["u_Mat_Metalness"] = 0.0f;
    return material;
}

} // namespace

// Reads and checks the file, then builds the mesh in steps that depend on one another: geometry
// and nodes first, then the skeleton, then clips and bone influences, and the materials last. The
// caller owns the result.
std::unique_ptr<MeshVertices> importModel(const std::string& name, std::string* problem) {
    // Ends the process or reports through `problem`, depending on how the import was called. The
    // return type is spelled out so that nullptr converts to the mesh pointer.
    auto failed = [&](const std::string& why) -> std::unique_ptr<MeshVertices> {
        const std::string message = "3D-Asset could not be loaded: " + name + ", " + why;
        if (!problem)
            FatalError(message);
        *problem = message;
        return nullptr;
    };
    const std::string path = gamePath(name);
    // Owns the scene, so every aiScene and aiNode pointer below is valid only while this object
    // lives.
    Assimp::Importer importer;
    // The file is read, its references checked, and only then post-processed: the steps use face
    // indices and bone weights as indices without checking them (a crash for a hostile file).
    const aiScene* scene = importer.ReadFile(path, 0);
    // The root node is dereferenced from the next check onwards, so a scene without one must stop
    // here.
    if (!scene || scene->mNumMeshes == 0 || !scene->mRootNode)
        return failed(importer.GetErrorString());
    if (const std::string reference = outOfRangeReference(*scene); !reference.empty())
        return failed(reference);
    // These steps can merge, split and renumber meshes, so nothing read from the scene earlier may
    // be kept. A failure gives null.
    scene = importer.ApplyPostProcessing(ImportFlags);
    if (!scene)
        return failed(importer.GetErrorString());

    auto mesh = std::make_unique<MeshVertices>();
    // Set before the loading steps because unusableWeights() puts it in its messages.
    mesh->name = name;
    loadGeometry(*scene, *mesh);
    loadNodes(*scene->mRootNode, -1, glm::mat4(1.0f), *mesh);
    // Comes after loadNodes(), because the transforms above the bones are looked up in the node
    // list.
    loadSkeleton(*scene, *mesh);
    mesh->upload();
    // Both calls dereference the skeleton. Models without bones have no clips and no influence
    // buffer.
    if (mesh->skeleton) {
        loadAnimations(*scene, *mesh);
        // The reason is already in `problem` at this point, and the half-built mesh is freed on
        // return.
        if (!loadBoneInfluences(*scene, *mesh, problem))
            return nullptr;
    }

    // Taken from the full path, not from the name, so that textures are searched for next to the
    // model file.
    const std::string directory = std::filesystem::path(path).parent_path().generic_string();
    if (scene->mNumMaterials == 0) {
        mesh->ownedMaterials.push_back(createDefaultPBRMaterial());
    } else {
        // Kept in file order, since the sub-meshes store the file's material indices unchanged.
        for (unsigned m = 0; m < scene->mNumMaterials; ++m)
            mesh->ownedMaterials.push_back(loadMaterial(*scene->mMaterials[m], directory));
    }
    // The list drawing uses holds plain pointers in the same order; ownership stays with
    // ownedMaterials.
    for (const auto& material : mesh->ownedMaterials)
        mesh->materials.push_back(material.get());
    // The importer and its scene go with this function: source nodes must not be used later.
    for (MeshNode& node : mesh->nodes)
        node.sourceNode = nullptr;
    return mesh;
}

} // namespace OrbEngine
