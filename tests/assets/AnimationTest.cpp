/*
 * Checks how an animated mesh component moves through its clip and how key tracks become bone
 * matrices. Small models are written to a temporary asset folder and loaded through the resource
 * manager, so the expected poses can be worked out by hand. A test sets up a component, calls
 * updateAnimation with a step in seconds and reads back animationTime, a fraction of the clip, and
 * boneMatrices. Further tests call the sampling functions directly, compare rendered pixels, or
 * expect a bad scene to end the process. The sliding model is shared between tests, so a test that
 * needs a different clip changes a copy.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/MeshVertices.h"
#include "engine/app/EngineContext.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Components.h"
#include "tests/support/GLFixture.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempAssetDir.h"

using namespace OrbEngine;

namespace {

// One bone moving from x = 0 to x = 4 over a 2 s clip; a second bone without a channel.
MeshVertices& slidingModel() {
    // Built on first use and then kept for the whole run. The mesh is fetched inside the lambda,
    // while the temporary folder that holds its file still exists; later calls return the same
    // mesh without touching the disk.
    static MeshVertices* mesh = [] {
        OrbTest::glWindow();
        OrbTest::TempAssetDir dir;
        OrbTest::FixtureModel model;
        OrbTest::FixtureMesh body;
        body.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        body.bones = {{"Slider", {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}}}, {"Idle", {}}};
        model.meshes = {body};
        // The second value is the parent's index in this list: Idle hangs below node 1, Slider,
        // with an offset of 3 in y, while Slider has no parent.
        model.nodes = {{"Body", -1, {0}, {}}, {"Slider", -1, {}, {}}, {"Idle", 1, {}, {0, 3, 0}}};
        OrbTest::FixtureClip clip{"slide", 2.0, 1.0, {}};
        clip.channels = {{"Slider", {{0.0, {0, 0, 0}}, {2.0, {4, 0, 0}}}, {}}};
        model.clips = {clip};
        OrbTest::writeModel(model, "assets/game/sliding.assbin");
        return EngineContext::get().resourceManager->get<MeshVertices>("sliding.assbin");
    }();
    return *mesh;
}

// The component keeps plain pointers to the mesh and its clip, so both must outlive it.
// animationTime is left at its default, and the tests that need another start set it afterwards.
AnimatedMeshRendererComponent playing(MeshVertices& mesh, bool loop, float speed) {
    AnimatedMeshRendererComponent component;
    component.mesh = &mesh;
    component.animation = &mesh.animations.at("slide");
    component.isPlaying = true;
    component.loop = loop;
    component.animationSpeed = speed;
    return component;
}

float sliderX(const AnimatedMeshRendererComponent& c) {
    // The bone offset of a bone at the origin is the identity: the matrix is the pose itself.
    return c.boneMatrices.at(0)[3].x;
}

} // namespace

TEST(Animation, LoopingClipAdvancesAndWraps) {
    auto c = playing(slidingModel(), true, 1.0f);
    // Half a second of a 2 s clip is a quarter of it, so the time becomes 0.25 and x = 4 * 0.25 =
    // 1. The second step goes from 0.9 to 1.15, which wraps to 0.15 and gives x = 0.6.
    updateAnimation(c, 0.5f);
    EXPECT_FLOAT_EQ(c.animationTime, 0.25f);
    EXPECT_FLOAT_EQ(sliderX(c), 1.0f);
    c.animationTime = 0.9f;
    updateAnimation(c, 0.5f);
    EXPECT_NEAR(c.animationTime, 0.15f, 1e-6f);
    EXPECT_NEAR(sliderX(c), 0.6f, 1e-5f);
}

TEST(Animation, ClampsWithoutLoopInBothDirections) {
    auto forward = playing(slidingModel(), false, 1.0f);
    // Five seconds are 2.5 clip lengths, well past the end, so the time must stop at exactly 1 and
    // hold the last key. Backwards, 0.5 - 2.5 = -2 must stop at 0 and hold the first key.
    updateAnimation(forward, 5.0f);
    EXPECT_EQ(forward.animationTime, 1.0f);
    EXPECT_FLOAT_EQ(sliderX(forward), 4.0f);
    auto backward = playing(slidingModel(), false, -1.0f);
    backward.animationTime = 0.5f;
    updateAnimation(backward, 5.0f);
    EXPECT_EQ(backward.animationTime, 0.0f);
    EXPECT_FLOAT_EQ(sliderX(backward), 0.0f);
}

TEST(Animation, SpeedZeroOrStoppedChangesNothing) {
    auto c = playing(slidingModel(), true, 0.0f);
    c.animationTime = 0.3f;
    // A matrix no pose of this clip could produce serves as a marker: if it is still there after
    // the update, the pose was not computed again. Speed 0 and isPlaying = false are tried one at
    // a time, since either alone must be enough to hold the component still.
    c.boneMatrices = {glm::mat4(7.0f)};
    updateAnimation(c, 1.0f);
    EXPECT_EQ(c.animationTime, 0.3f);
    EXPECT_EQ(c.boneMatrices[0], glm::mat4(7.0f));
    c.animationSpeed = 1.0f;
    c.isPlaying = false;
    updateAnimation(c, 1.0f);
    EXPECT_EQ(c.animationTime, 0.3f);
}

TEST(Animation, BoneWithoutChannelHasTheIdentityLocalTransform) {
    MeshVertices& mesh = slidingModel();
    // The checks below read the matrices by number, so the bone order is settled first: 0 is
    // Slider, 1 is Idle.
    ASSERT_EQ(mesh.skeleton->boneNames, (std::vector<std::string>{"Slider", "Idle"}));
    ASSERT_EQ(mesh.boneOffsets.size(), 2u);
    auto c = playing(mesh, true, 1.0f);
    updateAnimation(c, 0.5f);
    // Idle sits 3 units above Slider in the bind pose; without a channel it takes the identity,
    // so it follows Slider exactly.
    EXPECT_EQ(glm::vec3(c.boneMatrices[1][3]), glm::vec3(1, 0, 0));
    // The bind pose uses the nodes' own transforms again instead of the clip, so Slider returns to
    // 0 and Idle to its offset of 3 above it.
    applyBindPose(c);
    EXPECT_EQ(glm::vec3(c.boneMatrices[1][3]), glm::vec3(0, 3, 0));
}

// One bone turning from 0 to 90 degrees about y and growing from scale 1 to 3 over a 2 s clip.
TEST(Animation, RotationAndScaleKeysArePlayed) {
    static MeshVertices* mesh = [] {
        OrbTest::glWindow();
        OrbTest::TempAssetDir dir;
        OrbTest::FixtureModel model;
        OrbTest::FixtureMesh body;
        body.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        body.bones = {{"Turner", {{0, 1.0f}, {1, 1.0f}, {2, 1.0f}}}};
        model.meshes = {body};
        model.nodes = {{"Body", -1, {0}, {}}, {"Turner", -1, {}, {}}};
        OrbTest::FixtureClip clip{"turn", 2.0, 1.0, {}};
        // A channel lists its bone, then position, rotation and scale keys. The empty position
        // list leaves the bone at the origin, so the result below comes from rotation and scale
        // alone.
        clip.channels = {
            {"Turner",
             {},
             {{0.0, glm::quat(1, 0, 0, 0)}, {2.0, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))}},
             {{0.0, glm::vec3(1.0f)}, {2.0, glm::vec3(3.0f)}}}};
        model.clips = {clip};
        OrbTest::writeModel(model, "assets/game/turning.assbin");
        return EngineContext::get().resourceManager->get<MeshVertices>("turning.assbin");
    }();
    const AnimationChannel& channel = mesh->animations.at("turn").channels.at(0);
    ASSERT_EQ(channel.rotationKeys.size(), 2u);
    ASSERT_EQ(channel.scaleKeys.size(), 2u);
    // Key times are stored as fractions of the clip: the key at 2.0 of 2.0 becomes 1.0.
    EXPECT_EQ(channel.scaleKeys[1].time, 1.0f);
    EXPECT_EQ(channel.scaleKeys[1].value, glm::vec3(3.0f));

    // Loop and speed keep their defaults here, and the numbers below depend on them: normal speed
    // puts the first step at half the clip, and looping brings the second back to the start.
    AnimatedMeshRendererComponent c;
    c.mesh = mesh;
    c.animation = &mesh->animations.at("turn");
    c.isPlaying = true;
    updateAnimation(c, 1.0f);
    ASSERT_EQ(c.boneMatrices.size(), 1u);
    // Halfway: turned 45 degrees and scaled by 2, so x = 1 goes to (2 cos 45, 0, -2 sin 45).
    const glm::vec3 x = glm::vec3(c.boneMatrices[0] * glm::vec4(1, 0, 0, 1));
    EXPECT_NEAR(x.x, std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(x.y, 0.0f, 1e-5f);
    EXPECT_NEAR(x.z, -std::sqrt(2.0f), 1e-5f);
    updateAnimation(c, 1.0f); // to the end and around: the loop's start again
    // This tells wrapping from clamping. Held at the end, the bone would be turned by 90 degrees
    // and x would be 0; back at the start it is unturned, at scale 1, and x is 1.
    EXPECT_NEAR(glm::vec3(c.boneMatrices[0] * glm::vec4(1, 0, 0, 1)).x, 1.0f, 1e-5f);
}

// A clip whose duration is 0 once in seconds would divide by it and make the time NaN.
TEST(Animation, ClipWithoutDurationStaysWhereItIs) {
    // A copy, because the model is shared with the other tests and a zero duration written into it
    // would stay there. It is declared before the component that points to it.
    Animation still = slidingModel().animations.at("slide");
    still.duration = 0.0f;
    auto c = playing(slidingModel(), true, 1.0f);
    c.animation = &still;
    c.animationTime = 0.25f;
    c.boneMatrices = {glm::mat4(7.0f), glm::mat4(7.0f)};
    updateAnimation(c, 0.5f);
    EXPECT_EQ(c.animationTime, 0.25f);
    EXPECT_EQ(c.boneMatrices[0], glm::mat4(7.0f));
}

TEST(Animation, SlerpTakesTheShorterArc) {
    const glm::quat a = glm::angleAxis(glm::radians(10.0f), glm::vec3(0, 1, 0));
    const glm::quat b = -glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)); // same rotation, far sign
    // A quaternion and its negative are the same rotation, but their dot product with a differs in
    // sign. Halfway between 10 and 30 degrees must be 20; without a sign flip the interpolation
    // would go the long way round and pass through 200 degrees.
    const glm::quat half = slerpShortest(a, b, 0.5f);
    EXPECT_NEAR(glm::degrees(glm::angle(half)), 20.0f, 1e-3f);
    // Between equal inputs the angle is 0, where the plain slerp formula divides by its sine. The
    // result must still be the input rotation.
    const glm::quat same = slerpShortest(a, a, 0.5f);
    EXPECT_NEAR(glm::dot(same, a), 1.0f, 1e-6f);
    EXPECT_EQ(sampleQuatKeys({{0.0f, a}, {1.0f, a}}, 0.5f).w, a.w);
}

TEST(Animation, TrackSamplingAtTheEnds) {
    const std::vector<VectorKey> keys = {{0.0f, {0, 0, 0}}, {0.25f, {1, 0, 0}}, {1.0f, {4, 0, 0}}};
    EXPECT_EQ(sampleVectorKeys(keys, 0.0f, glm::vec3(9)), glm::vec3(0, 0, 0));
    // The keys are unevenly spaced, so the fraction has to come from the neighbouring pair: (0.625
    // - 0.25) / 0.75 = 0.5, and x = 1 + 0.5 * 3 = 2.5.
    EXPECT_EQ(sampleVectorKeys(keys, 0.625f, glm::vec3(9)), glm::vec3(2.5f, 0, 0));
    EXPECT_EQ(sampleVectorKeys(keys, 1.0f, glm::vec3(9)), glm::vec3(4, 0, 0));
    // The last argument is the value for a track without keys. A single key does not use it: its
    // value holds at any time asked for, here 5 at time 0.5.
    EXPECT_EQ(sampleVectorKeys({}, 0.5f, glm::vec3(9)), glm::vec3(9));
    EXPECT_EQ(sampleVectorKeys({{0.0f, {5, 5, 5}}}, 0.5f, glm::vec3(9)), glm::vec3(5));
}

// Ghosts of the game's model, drawn skinned.
class SkinnedRendering : public ::testing::Test {
protected:
    // The window comes first because the renderer needs an OpenGL context to work in.
    void SetUp() override {
        OrbTest::glWindow();
        renderer = std::make_unique<Renderer>(320, 240);
    }
    // Puts the given entity into a scene with a fixed camera and sun, so two pictures differ only
    // by that entity. World transforms are brought up to date before the scene is rendered.
    OrbTest::Image draw(const std::string& ghost) {
        auto scene = OrbTest::sceneFromXml(OrbTest::sceneXml(R"(<Entity id="camera"><Components>
                <TransformComponent position="0 0 3" rotation="0 0 0" scale="1 1 1"/>
                <CameraComponent primary="true" bloom-threshold="10"/></Components></Entity>
              <Entity id="sun"><Components><TransformComponent position="0 0 0" rotation="30 0 20" scale="1 1 1"/>
                <DirectionalLightComponent intensity="3" cast-shadows="false"/></Components></Entity>)" +
                                                             ghost),
                                           320, 240);
        scene->updateTransforms();
        return OrbTest::renderScene(*scene, *renderer, 1, 0.0f);
    }
    // Mean absolute difference per colour byte, on a scale of 0 to 255. Both images must have the
    // same size, as the loop runs over the first one's bytes. At 320 x 240 with four channels, a
    // result of 0.5 means a total of 153600 steps.
    static double difference(const OrbTest::Image& a, const OrbTest::Image& b) {
        double sum = 0.0;
        for (std::size_t i = 0; i < a.rgba.size(); ++i)
            sum += std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
        return sum / static_cast<double>(a.rgba.size());
    }
    std::unique_ptr<Renderer> renderer;
};

TEST_F(SkinnedRendering, BindPoseMatchesTheUnskinnedMeshAndTimeMovesIt) {
    const std::string transform =
        R"(<TransformComponent position="0 -0.2 0" rotation="0 180 0" scale="1 1 1"/>)";
    const OrbTest::Image still = draw(R"(<Entity><Components>)" + transform +
                                      R"(<MeshRendererComponent asset-file="models.fbx" mesh-nodes="Ghost1"/>
                                         </Components></Entity>)");
    const OrbTest::Image bindPose =
        draw(R"(<Entity><Components>)" + transform +
             R"(<AnimatedMeshRendererComponent asset-file="models.fbx" mesh-nodes="Ghost1"
                                              auto-play="false"/></Components></Entity>)");
    EXPECT_LT(difference(still, bindPose), 0.5) << "skinning with the rest pose changes nothing";

    // Builds its own scene instead of calling draw, because the time has to be set on the
    // component between building and rendering. The id on the entity is there for that lookup.
    auto posed = [&](float time) {
        auto scene = OrbTest::sceneFromXml(
            OrbTest::sceneXml(R"(<Entity id="camera"><Components>
                <TransformComponent position="0 0 3" rotation="0 0 0" scale="1 1 1"/>
                <CameraComponent primary="true" bloom-threshold="10"/></Components></Entity>
              <Entity id="ghost"><Components>)" +
                              transform +
                              R"(<AnimatedMeshRendererComponent asset-file="models.fbx" mesh-nodes="Ghost1"/>
                                 </Components></Entity>)"),
            320, 240);
        auto& animated = scene->get<AnimatedMeshRendererComponent>(scene->findEntity("ghost"));
        animated.animationTime = time;
        scene->updateTransforms();
        return OrbTest::renderScene(*scene, *renderer, 1, 0.001f);
    };
    EXPECT_GT(difference(posed(0.1f), posed(0.6f)), 0.5) << "two animation times give different pixels";
}

TEST(AnimatedMeshDeathTest, SetUpFailures) {
    OrbTest::glWindow();
    // The entity and its component list are left open on purpose: each case below appends an
    // animated mesh and the closing tags.
    const std::string camera =
        R"(<Entity><Components><TransformComponent position="0 0 0" rotation="0 0 0" scale="1 1 1"/>)";
    EXPECT_DEATH(
        OrbTest::sceneFromXml(OrbTest::sceneXml(
            camera + R"(<AnimatedMeshRendererComponent asset-file="ORB_CubeMesh"/></Components></Entity>)")),
        "Mesh does not contain any Animations");
    // Here the mesh does have clips, so setup gets past the first check and fails on the clip's
    // name instead.
    EXPECT_DEATH(OrbTest::sceneFromXml(OrbTest::sceneXml(
                     camera + R"(<AnimatedMeshRendererComponent asset-file="models.fbx" animation="Dance"/>
                                  </Components></Entity>)")),
                 "Mesh \"models.fbx\" has no animation named \"Dance\"");
}
