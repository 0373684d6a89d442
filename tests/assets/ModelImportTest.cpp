/*
 * Checks what the importer makes of a model file: shared buffers, materials, skeleton, clips,
 * textures, physics meshes and the errors for bad input. A test describes a small model in memory,
 * writes it below a temporary assets folder, loads it through the resource manager and compares
 * the result with figures worked out from the description. The folder belongs to the test fixture
 * and must exist before a model is written, so the tests that import derive from ModelImport.
 * Since the resource manager outlives the individual tests, models need names that are not used
 * twice.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "engine/assets/NodePhysicsMeshes.h"
#include "engine/physics/PhysicsMesh.h"
#include "engine/renderer/Texture.h"
#include "tests/support/LogCapture.h"

#include "engine/assets/MeshVertices.h"
#include "engine/app/EngineContext.h"
#include "engine/renderer/Material.h"
#include "engine/renderer/RenderCommand.h"
#include "tests/support/GLFixture.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/TempAssetDir.h"

using namespace OrbEngine;
using OrbTest::FixtureModel;

namespace {

// Triangle t has its corners at (x, t, 0), (x + 1, t, 0) and (x, t, -1). No two triangles share a
// corner, so merging equal vertices during import cannot change the count, which stays at three
// per triangle.
std::vector<glm::vec3> separateTriangles(int count, float x) {
    std::vector<glm::vec3> points;
    for (int t = 0; t < count; ++t) {
        const glm::vec3 o(x, static_cast<float>(t), 0.0f);
        points.insert(points.end(), {o, o + glm::vec3(1, 0, 0), o + glm::vec3(0, 0, -1)});
    }
    return points;
}

// Imports `model` through the mesh cache under a fresh name.
MeshVertices& import(const FixtureModel& model) {
    // The cache would answer a repeated name with the mesh loaded earlier, even from another test,
    // so the number goes up for the whole run and is not reset per test.
    static int counter = 0;
    OrbTest::glWindow();
    const std::string name = "fixture" + std::to_string(counter++) + ".assbin";
    EXPECT_TRUE(OrbTest::writeModel(model, "assets/game/" + name));
    return *EngineContext::get().resourceManager->get<MeshVertices>(name);
}

// A two-bone model: Armature > Bone0 > Bone1, one mesh skinned to both.
FixtureModel riggedModel() {
    FixtureModel model;
    OrbTest::FixtureMesh mesh;
    mesh.positions = separateTriangles(2, 0);
    // Vertex 0 is held by both bones with weights that add up to 0.8, not 1; vertex 2 belongs to
    // Bone0 alone; vertices 1, 3, 4 and 5 have no bone. The skeleton test relies on these three
    // cases.
    mesh.bones = {{"Bone0", {{0, 0.2f}, {2, 1.0f}}}, {"Bone1", {{0, 0.6f}}}};
    model.meshes.push_back(mesh);
    // The second value is the parent's position in this list, -1 for none: Bone0 hangs below node
    // 1, Armature, and Bone1 below node 2, Bone0.
    model.nodes = {{"Body", -1, {0}, {}},
                   {"Armature", -1, {}, {0, 0, 5}},
                   {"Bone0", 1, {}, {1, 0, 0}},
                   {"Bone1", 2, {}, {0, 2, 0}}};
    return model;
}

} // namespace

// The folder is a member, so it is there before a test's body starts and stays until the test
// ends. Each test gets a new one.
class ModelImport : public ::testing::Test {
protected:
    OrbTest::TempAssetDir dir;
};

TEST_F(ModelImport, MeshesShareOneBufferAndKeepRelativeIndices) {
    FixtureModel model;
    // Eight triangles make 24 vertices and twelve make 36. The second sub-mesh therefore starts at
    // 24 in both buffers, and the total is 60. Its first index is still 0, because baseVertex is
    // added when drawing.
    model.meshes = {{separateTriangles(8, 0), 0, {}}, {separateTriangles(12, 5), 1, {}}};
    model.materials = {{"first"}, {"second"}};
    model.nodes = {{"A", -1, {0}, {}}, {"B", -1, {1}, {2, 0, 0}}};
    const MeshVertices& mesh = import(model);
    ASSERT_EQ(mesh.subMeshes.size(), 2u);
    EXPECT_EQ(mesh.subMeshes[0].baseVertex, 0u);
    EXPECT_EQ(mesh.subMeshes[1].baseVertex, 24u);
    EXPECT_EQ(mesh.subMeshes[1].baseIndex, 24u);
    EXPECT_EQ(mesh.subMeshes[1].vertexCount, 36u);
    EXPECT_EQ(mesh.subMeshes[1].indexCount, 36u);
    EXPECT_EQ(mesh.indices[24], 0u) << "indices stay relative to their sub-mesh";
    EXPECT_EQ(mesh.vertices.size(), 60u);
    EXPECT_EQ(mesh.materials[mesh.subMeshes[1].materialIndex]->name, "second");
    const uint32_t b = mesh.nodeIndex("B");
    EXPECT_EQ(glm::vec3(mesh.nodes[b].globalTransform[3]), glm::vec3(2, 0, 0));
    EXPECT_EQ(mesh.nodes[b].subMeshes, std::vector<uint32_t>{1});
    EXPECT_FALSE(mesh.skeleton);
}

TEST_F(ModelImport, MaterialFactors) {
    FixtureModel model;
    // The number is the shininess, and the flag says whether the file carries one. The expected
    // roughness fits 1 - sqrt(s) / 10: 25 gives 0.5, 100 gives 0, and 400 would give -1 and is
    // clamped. A negative value has no square root and must come out fully rough.
    model.materials = {{"matte", true, 25.0f},
                       {"mirror", true, 100.0f},
                       {"overshoot", true, 400.0f},
                       {"plain"},
                       {"negative", true, -5.0f}};
    model.materials[3].hasDiffuse = true;
    model.materials[3].diffuse = {0.2f, 0.4f, 0.6f};
    model.materials[4].hasReflectivity = true;
    model.materials[4].reflectivity = 3.0f;
    // One mesh per material, so each of the five is in use and can be found in the imported list.
    for (unsigned m = 0; m < 5; ++m)
        model.meshes.push_back({separateTriangles(1, static_cast<float>(m)), m, {}});
    model.nodes = {{"N", -1, {0, 1, 2, 3, 4}, {}}};
    const MeshVertices& mesh = import(model);
    // Looks materials up by name because the imported order is not part of what is tested. A
    // missing name is recorded as a failure and the first material is returned, so the remaining
    // checks still run.
    auto byName = [&](const std::string& name) -> const Material& {
        for (const Material* m : mesh.materials)
            if (m->name == name)
                return *m;
        ADD_FAILURE() << name;
        return *mesh.materials.front();
    };
    EXPECT_NEAR(byName("matte").floats.at("u_Mat_Roughness"), 0.5f, 1e-6f);
    EXPECT_EQ(byName("mirror").floats.at("u_Mat_Roughness"), 0.0f);
    EXPECT_EQ(byName("overshoot").floats.at("u_Mat_Roughness"), 0.0f) << "clamped, not negative";
    EXPECT_EQ(byName("negative").floats.at("u_Mat_Roughness"), 1.0f) << "a rough surface, not NaN";
    EXPECT_EQ(byName("negative").floats.at("u_Mat_Metalness"), 1.0f) << "reflectivity clamped to 0..1";
    const Material& plain = byName("plain");
    EXPECT_EQ(plain.floats.at("u_Mat_Roughness"), 1.0f);
    EXPECT_EQ(plain.floats.at("u_Mat_Metalness"), 0.0f);
    EXPECT_NEAR(plain.vec3s.at("u_Mat_AlbedoColor").g, 0.4f, 1e-6f);
    EXPECT_EQ(plain.vec3s.at("u_Mat_Emission"), glm::vec3(0.0f));
    EXPECT_FALSE(plain.bools.at("u_Mat_UseNormals"));
    // A material without textures still has its five samplers bound, to the shared white texture
    // and on units 0 to 4.
    for (const auto& [sampler, binding] : plain.textures) {
        EXPECT_EQ(binding.texture, RenderCommand::whiteTexture()) << sampler;
        EXPECT_LE(binding.unit, 4u);
    }
    EXPECT_EQ(plain.textures.size(), 5u);
}

TEST_F(ModelImport, SkeletonInfluencesAndRootTransforms) {
    // Vertex 0 had weights 0.2 and 0.6; divided by their sum of 0.8 they become 0.25 and 0.75, so
    // they add up to 1. Its two spare slots are 0.
    const MeshVertices& mesh = import(riggedModel());
    ASSERT_TRUE(mesh.skeleton);
    EXPECT_EQ(mesh.skeleton->boneNames, (std::vector<std::string>{"Bone0", "Bone1"}));
    EXPECT_EQ(mesh.skeleton->parents, (std::vector<int32_t>{-1, 0}));
    EXPECT_EQ(glm::vec3(mesh.skeleton->rootTransforms.at(1)[3]), glm::vec3(0, 0, 5))
        << "the armature above the chain";
    ASSERT_EQ(mesh.boneOffsets.size(), 2u);
    const BoneInfluence& shared = mesh.boneInfluences[0];
    EXPECT_FLOAT_EQ(shared.weights[0], 0.25f);
    EXPECT_FLOAT_EQ(shared.weights[1], 0.75f);
    EXPECT_EQ(shared.weights[2], 0.0f);
    EXPECT_EQ(shared.weights[3], 0.0f);
    // An influence does not name the skeleton's bone directly: it indexes boneOffsets, and the
    // entry there holds the bone's number in the skeleton.
    EXPECT_EQ(mesh.boneOffsets[static_cast<std::size_t>(shared.bones[1])].boneIndex, 1);
    // A vertex without bones has -1 in its four weights, which sets it apart from a spare slot
    // with weight 0.
    const BoneInfluence& untouched = mesh.boneInfluences[1];
    for (float w : untouched.weights)
        EXPECT_EQ(w, -1.0f);
    EXPECT_NE(mesh.boneInfluenceBuffer, 0u);
}

TEST_F(ModelImport, ClipsAreNormalisedPaddedAndFiltered) {
    FixtureModel model = riggedModel();
    // 40 ticks long with a tick rate of 0, which is replaced by 1 per second, so the clip lasts 40
    // s. The keys at ticks 10 and 20 become 0.25 and 0.5.
    OrbTest::FixtureClip walk{"walk", 40.0, 0.0, {}};
    walk.channels = {{"Bone0", {{10.0, {1, 0, 0}}, {20.0, {2, 0, 0}}}, {}},
                     {"Bone0", {{0.0, {9, 9, 9}}}, {}}};
    // The same name with another length: had it replaced the first clip, the duration checked
    // below would be 80.
    OrbTest::FixtureClip again{"walk", 80.0, 1.0, {}};
    OrbTest::FixtureClip broken{"broken", 0.0, 1.0, {}};
    OrbTest::FixtureClip later{"later", 10.0, 1.0, {}};
    model.clips = {walk, again, broken, later};
    const MeshVertices& mesh = import(model);
    EXPECT_EQ(mesh.animationOrder, std::vector<std::string>{"walk"});
    const Animation& clip = mesh.animations.at("walk");
    EXPECT_FLOAT_EQ(clip.duration, 40.0f) << "a rate below 0.0001 counts as 1 tick per second";
    ASSERT_EQ(clip.channels.size(), 2u);
    const auto& keys = clip.channels[0].positionKeys;
    // Two keys became four: the track is padded to cover the whole clip, with the first value
    // repeated at time 0 and the last at time 1.
    ASSERT_EQ(keys.size(), 4u);
    const float times[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(keys[i].time, times[i]);
    EXPECT_EQ(keys[0].value, glm::vec3(1, 0, 0));
    EXPECT_EQ(keys[3].value, glm::vec3(2, 0, 0)) << "only the first channel of a bone counts";
    // Channels are stored by bone number, so Bone1 has an entry although the file has no channel
    // for it.
    const AnimationChannel& still = clip.channels[1];
    ASSERT_EQ(still.positionKeys.size(), 0u) << "a bone without a channel has no keys";
    ASSERT_FALSE(clip.channels[0].scaleKeys.empty());
    for (const VectorKey& key : clip.channels[0].scaleKeys)
        EXPECT_EQ(key.value, glm::vec3(1.0f));
}

TEST_F(ModelImport, ClipWhoseDurationIsZeroInSecondsStopsTheClips) {
    FixtureModel model = riggedModel();
    // 1e-50 is above zero as a double but too small for a float, where it becomes 0, so a test for
    // zero on the file's value alone would let it through. The valid clip after it is not imported
    // either.
    model.clips = {{"walk", 40.0, 1.0, {}}, {"blink", 1e-50, 1.0, {}}, {"later", 10.0, 1.0, {}}};
    const MeshVertices& mesh = import(model);
    EXPECT_EQ(mesh.animationOrder, std::vector<std::string>{"walk"});
}

// Textures named by a model's materials: looked up beside the model, loaded once into the texture
// cache with the colour space and wrap mode of their kind; one that does not load leaves white.
TEST_F(ModelImport, MaterialTexturesLoadOnceBesideTheModel) {
    OrbTest::glWindow();
    std::filesystem::create_directories(dir.root() / "assets/game/models/tex");
    // Two by two pixels of four bytes each, so a row is 8 bytes, the stride passed to the writer
    // below.
    const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    for (const char* name : {"albedo.png", "normal.png"})
        stbi_write_png((dir.root() / "assets/game/models/tex" / name).string().c_str(), 2, 2, 4, pixels, 8);
    FixtureModel model;
    model.materials = {{"painted"}, {"shared"}, {"broken"}};
    model.materials[0].diffuseTexture = "tex/albedo.png";
    model.materials[0].normalTexture = "tex/normal.png";
    // Set on the first material only. The second names the same albedo file without clamping,
    // which shows further down whose setting the shared texture gets.
    model.materials[0].clampTextures = true;
    model.materials[1].diffuseTexture = "tex/albedo.png";
    model.materials[2].diffuseTexture = "tex/missing.png";
    for (unsigned m = 0; m < 3; ++m)
        model.meshes.push_back({separateTriangles(1, static_cast<float>(m)), m, {}});
    model.nodes = {{"N", -1, {0, 1, 2}, {}}};
    ASSERT_TRUE(OrbTest::writeModel(model, "assets/game/models/textured.assbin"));
    // The capture starts before the model is loaded, because the warning about the missing texture
    // is logged during the import.
    OrbTest::LogCapture log;
    const MeshVertices& mesh =
        *EngineContext::get().resourceManager->get<MeshVertices>("models/textured.assbin");
    auto byName = [&](const std::string& name) -> const Material& {
        for (const Material* m : mesh.materials)
            if (m->name == name)
                return *m;
        ADD_FAILURE() << name;
        return *mesh.materials.front();
    };

    ResourceManager& resources = *EngineContext::get().resourceManager;
    // Textures are cached under their full path, made of the model's folder and the relative name
    // in the material. These checks come before the get calls, which could otherwise load the
    // files themselves and hide a failure.
    ASSERT_TRUE(resources.has<Texture2D>("assets/game/models/tex/albedo.png"));
    ASSERT_TRUE(resources.has<Texture2D>("assets/game/models/tex/normal.png"));
    const uint32_t albedo = resources.get<Texture2D>("assets/game/models/tex/albedo.png")->id;
    const uint32_t normal = resources.get<Texture2D>("assets/game/models/tex/normal.png")->id;
    const Material& painted = byName("painted");
    EXPECT_EQ(painted.textures.at("u_Mat_AlbedoTexture").texture, albedo);
    EXPECT_EQ(painted.textures.at("u_Mat_AlbedoTexture").unit, 0u);
    EXPECT_EQ(painted.vec3s.at("u_Mat_AlbedoColor"), glm::vec3(1.0f));
    EXPECT_EQ(painted.textures.at("u_Mat_NormalTexture").texture, normal);
    EXPECT_EQ(painted.textures.at("u_Mat_NormalTexture").unit, 1u);
    EXPECT_TRUE(painted.bools.at("u_Mat_UseNormals"));
    EXPECT_EQ(byName("shared").textures.at("u_Mat_AlbedoTexture").texture, albedo) << "loaded once";
    EXPECT_FALSE(byName("shared").bools.at("u_Mat_UseNormals"));

    // Reads the format back from OpenGL instead of trusting the loader's own record. Both the
    // unsized and the sized sRGB format count.
    auto isSrgb = [](uint32_t texture) {
        GLint format = 0;
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        return format == GL_SRGB_ALPHA || format == GL_SRGB8_ALPHA8;
    };
    EXPECT_TRUE(isSrgb(albedo)) << "colour textures are sRGB";
    EXPECT_FALSE(isSrgb(normal)) << "normal maps are linear";
    GLint wrap = 0;
    glGetTextureParameteriv(albedo, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    glGetTextureParameteriv(byName("shared").textures.at("u_Mat_AlbedoTexture").texture, GL_TEXTURE_WRAP_S,
                            &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE) << "the first material to name a file decides how it is loaded";

    // A texture that fails to load does not stop the import: the material gets white, one warning
    // is logged, and nothing is cached under the missing path.
    const Material& broken = byName("broken");
    EXPECT_EQ(broken.textures.at("u_Mat_AlbedoTexture").texture, RenderCommand::whiteTexture());
    EXPECT_EQ(log.count("Texture 'assets/game/models/tex/missing.png' of material \"broken\" could not be "
                        "loaded; using white"),
              1);
    EXPECT_FALSE(resources.has<Texture2D>("assets/game/models/tex/missing.png"));
}

// A node's physics meshes gather the points of all its sub-meshes in model space and keep the
// triangles of each sub-mesh with its own points.
TEST_F(ModelImport, NodePhysicsMeshesGatherEverySubMeshInModelSpace) {
    FixtureModel model;
    model.meshes = {{separateTriangles(1, 0), 0, {}}, {separateTriangles(2, 5), 1, {}}};
    model.materials = {{"a"}, {"b"}}; // two materials keep the meshes apart
    // Level hangs below Parent, so its points move by (0, 2, 0) + (10, 0, 0) = (10, 2, 0) on the
    // way to model space.
    model.nodes = {{"Parent", -1, {}, {0, 2, 0}}, {"Level", 0, {0, 1}, {10, 0, 0}}};
    MeshVertices& mesh = import(model);
    ASSERT_EQ(mesh.nodes[mesh.nodeIndex("Level")].subMeshes.size(), 2u);

    const PhysicsTriangleMesh& triangles = nodeTriangleMesh(mesh, "Level");
    ASSERT_EQ(triangles.getVertices().size(), 9u);
    ASSERT_EQ(triangles.getIndices().size(), 9u);
    // The corners are read through the indices, so the order of the stored points does not matter.
    // Were the second sub-mesh's indices not shifted past the first one's points, corner 3 would
    // come out as (10, 2, 0) instead of (15, 2, 0).
    std::vector<glm::vec3> corners;
    for (uint32_t i : triangles.getIndices())
        corners.push_back(triangles.getVertices()[i]);
    // First triangle of the first mesh, then the first of the second, moved by (10, 2, 0).
    EXPECT_EQ(corners[0], glm::vec3(10, 2, 0));
    EXPECT_EQ(corners[1], glm::vec3(11, 2, 0));
    EXPECT_EQ(corners[2], glm::vec3(10, 2, -1));
    EXPECT_EQ(corners[3], glm::vec3(15, 2, 0));
    EXPECT_EQ(corners[6], glm::vec3(15, 3, 0));
    EXPECT_EQ(&nodeTriangleMesh(mesh, "Level"), &triangles) << "cooked once";

    const PhysicsConvexMesh& hull = nodeConvexMesh(mesh, "Level");
    // Hull points may be reordered or dropped, so only bounds are checked: x runs from 10 to 5 + 1
    // + 10 = 16 and y starts at 2, with a little room for rounding.
    for (const glm::vec3& v : hull.getVertices()) {
        EXPECT_GE(v.x, 10.0f - 1e-4f);
        EXPECT_LE(v.x, 16.0f + 1e-4f);
        EXPECT_GE(v.y, 2.0f - 1e-4f);
    }
    // The same address again means the hull was kept from the first call, not built a second time.
    EXPECT_EQ(&nodeConvexMesh(mesh, "Level"), &hull);
}

TEST_F(ModelImport, DuplicateNodeNamesFindTheFirst) {
    FixtureModel model;
    model.meshes = {{separateTriangles(1, 0), 0, {}}};
    // Two nodes with one name, told apart by their x offsets of 1 and 2.
    model.nodes = {{"Twin", -1, {0}, {1, 0, 0}}, {"Twin", -1, {}, {2, 0, 0}}};
    const MeshVertices& mesh = import(model);
    EXPECT_EQ(mesh.nodes[mesh.nodeIndex("Twin")].globalTransform[3].x, 1.0f);
}

TEST_F(ModelImport, UnreadableFileIsFatal) {
    OrbTest::glWindow();
    dir.write("assets/game/garbage.fbx", "this is not a model");
    // A file that does not exist and one that is no model take the same way out. The expected text
    // ends after the comma because the reason that follows is not pinned down.
    EXPECT_DEATH(EngineContext::get().resourceManager->get<MeshVertices>("missing.fbx"),
                 "3D-Asset could not be loaded: missing.fbx, ");
    EXPECT_DEATH(EngineContext::get().resourceManager->get<MeshVertices>("garbage.fbx"),
                 "3D-Asset could not be loaded: garbage.fbx, ");
}

// References past what they index are fatal before the post-processing sees them: a bone weight
// for a vertex the mesh does not have used to crash inside Assimp.
TEST_F(ModelImport, OutOfRangeReferencesAreFatalNotACrash) {
    OrbTest::glWindow();
    FixtureModel farWeight = riggedModel();
    // The mesh has two triangles and so six vertices, numbered 0 to 5.
    farWeight.meshes[0].bones[1].weights.push_back({1000000, 0.5f});
    ASSERT_TRUE(OrbTest::writeModel(farWeight, "assets/game/far_weight.assbin"));
    // EXPECT_DEATH would also accept a crash, as long as the text matched. Asking for the exit
    // code makes sure the process ended in an orderly way, through the importer's own error.
    EXPECT_EXIT(EngineContext::get().resourceManager->get<MeshVertices>("far_weight.assbin"),
                ::testing::ExitedWithCode(EXIT_FAILURE),
                "3D-Asset could not be loaded: far_weight.assbin, mesh 0 \\(6 vertices\\): bone \"Bone1\" "
                "weights vertex 1000000");

    FixtureModel farMaterial;
    // Material number 3 is out of range although the model lists no materials: the written file
    // has one, hence "3 of 1" in the message.
    farMaterial.meshes = {{separateTriangles(1, 0), 3, {}}};
    farMaterial.nodes = {{"A", -1, {0}, {}}};
    ASSERT_TRUE(OrbTest::writeModel(farMaterial, "assets/game/far_material.assbin"));
    EXPECT_EXIT(
        EngineContext::get().resourceManager->get<MeshVertices>("far_material.assbin"),
        ::testing::ExitedWithCode(EXIT_FAILURE),
        "3D-Asset could not be loaded: far_material.assbin, mesh 0 \\(3 vertices\\): material 3 of 1");

    FixtureModel farMesh;
    farMesh.meshes = {{separateTriangles(1, 0), 0, {}}};
    // The first node is valid and the bad reference sits in its child, so the check has to go
    // through the whole node tree and not just the top.
    farMesh.nodes = {{"A", -1, {0}, {}}, {"B", 0, {7}, {}}};
    ASSERT_TRUE(OrbTest::writeModel(farMesh, "assets/game/far_mesh.assbin"));
    EXPECT_EXIT(EngineContext::get().resourceManager->get<MeshVertices>("far_mesh.assbin"),
                ::testing::ExitedWithCode(EXIT_FAILURE),
                "3D-Asset could not be loaded: far_mesh.assbin, node \"B\": mesh 7 of 1");
}
