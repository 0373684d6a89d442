/*
 * Checks the lighting data derived from an HDR sky: the prefiltered and irradiance cube maps are
 * computed once per sky and keep a uniform sky's brightness, and a rendered scene shows the sky
 * both behind objects and reflected in them. Each test calls OrbTest::glWindow() first, since the
 * work needs an OpenGL context. writeSky puts a generated image below assets/game/, while the
 * engine is handed the path without that prefix; TestSkies owns the folder and deletes it at the
 * end of the test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "engine/app/EngineContext.h"
#include "engine/platform/Process.h"
#include "engine/renderer/Environment.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/Components.h"
#include "tests/support/GLFixture.h"
#include "tests/support/SceneFixture.h"

using namespace OrbEngine;

namespace {

// Sky images written below assets/game/ for one test process (sky paths are always relative
// to it), removed again when the test ends.
struct TestSkies {
    // The process id keeps test processes that run side by side from deleting each other's images.
    // Within one process the name repeats and results are kept by path, so a new test needs its
    // own file name or it could be given an earlier sky.
    const std::string folder = "test-skies-" + std::to_string(Process::currentId());
    ~TestSkies() { std::filesystem::remove_all("assets/game/" + folder); }
    std::string file(const std::string& name) const { return folder + "/" + name; }
};

// An equirectangular sky: the +x half (u above 0.5) red, the -x half blue, both `level` bright.
void writeSky(const std::string& path, float level, bool split) {
    const int w = 64, h = 32;
    std::vector<float> pixels(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are tightly packed RGB: x = 2, y = 1 starts at float (1 * 64 + 2) * 3 = 198.
            float* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 3];
            const bool east = x >= w / 2;
            p[0] = split ? (east ? level : 0.0f) : level;
            p[1] = split ? 0.0f : level;
            p[2] = split ? (east ? 0.0f : level) : level;
        }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    stbi_write_hdr(path.c_str(), w, h, 3, pixels.data());
}

// Reads one texel back as floats. For a cube map glGetTextureSubImage takes the face, 0 to 5, as
// its z offset; x and y must lie inside the given level.
glm::vec4 texelOf(const TextureCube& cube, int level, int face, int x, int y) {
    glm::vec4 value;
    glGetTextureSubImage(cube.id, level, x, y, face, 1, 1, 1, GL_RGBA, GL_FLOAT, sizeof value, &value);
    return value;
}

} // namespace

TEST(Environment, DerivedOnceLevelsAndIrradianceOfAUniformSky) {
    OrbTest::glWindow();
    const TestSkies skies;
    const std::string grey = skies.file("grey.hdr");
    writeSky("assets/game/" + grey, 2.0f, false);
    EnvironmentTimings timings;
    // Registers a local variable as the place for timings, so it must be unregistered, with
    // nullptr as below, before it goes out of scope.
    collectEnvironmentTimings(&timings);
    const EnvironmentMaps first = createEnvironmentMaps(grey);
    EXPECT_EQ(timings.levelMilliseconds.size(), 11u);
    // Empties the record but leaves it registered: a recomputation in the second call would fill
    // it again.
    timings = {};
    const EnvironmentMaps second = createEnvironmentMaps(grey);
    collectEnvironmentTimings(nullptr);
    EXPECT_TRUE(timings.levelMilliseconds.empty()) << "the second request runs no compute program";
    EXPECT_EQ(first.prefilter, second.prefilter);
    EXPECT_EQ(first.irradiance, second.irradiance);
    ResourceManager& resources = *EngineContext::get().resourceManager;
    EXPECT_EQ(resources.get<TextureCube>(grey + "-prefilter"), first.prefilter);
    EXPECT_EQ(resources.get<TextureCube>(grey + "-irradiance"), first.irradiance);

    // Level 10 is the last of the 11 levels and 1 texel wide, as 1024 halved ten times is. The
    // loop below therefore reads texel (0, 0), the one position that exists at each level it
    // visits.
    GLint width10 = 0, format = 0;
    glGetTextureLevelParameteriv(first.prefilter->id, 10, GL_TEXTURE_WIDTH, &width10);
    glGetTextureLevelParameteriv(first.prefilter->id, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(width10, 1);
    EXPECT_EQ(format, GL_RGBA32F);
    EXPECT_EQ(first.irradiance->width, 32);
    // A uniform sky stays uniform through every step, at every roughness and in the irradiance.
    for (int level : {0, 3, 10})
        for (int face = 0; face < 6; ++face)
            EXPECT_NEAR(texelOf(*first.prefilter, level, face, 0, 0).r, 2.0f, 0.05f) << level << " " << face;
    for (int face = 0; face < 6; ++face)
        EXPECT_NEAR(texelOf(*first.irradiance, 0, face, 16, 16).g, 2.0f, 0.1f) << face;
}

// The prefix is added even to a path that already has it, so this one points below
// assets/game/assets/game/ and the failed load ends the process. EXPECT_DEATH runs the call in a
// child process and matches its error output.
TEST(EnvironmentDeathTest, PathIsAlwaysPrefixed) {
    OrbTest::glWindow();
    EXPECT_DEATH(createEnvironmentMaps("assets/game/skies/maze_sky.hdr"), "HDRI could not be loaded!");
}

TEST(Environment, SkyBackgroundAndReflections) {
    OrbTest::glWindow();
    const TestSkies skies;
    writeSky("assets/game/" + skies.file("split.hdr"), 3.0f, true);
    Renderer renderer(320, 240);
    auto scene = OrbTest::sceneFromXml(OrbTest::sceneXml(R"(
        <Entity id="camera"><Components><TransformComponent position="0 0 4" rotation="0 0 0" scale="1 1 1"/>
            <CameraComponent primary="true" bloom-threshold="50"/></Components></Entity>
        <Entity><Components><TransformComponent position="0 0 0" rotation="0 0 0" scale="1 1 1"/>
            <SkyboxComponent hdri-path=")" + skies.file("split.hdr") +
                                                         R"(" intensity="1" lod="0"/></Components></Entity>
        <Entity><Components><TransformComponent position="-1.2 0 0" rotation="0 0 0" scale="0.8 0.8 0.8"/>
            <MeshRendererComponent mesh="ORB_SphereMesh_32_32" material="Chrome"/></Components></Entity>
        <Entity><Components><TransformComponent position="1.2 0 0" rotation="0 0 0" scale="0.8 0.8 0.8"/>
            <MeshRendererComponent mesh="ORB_SphereMesh_32_32" material="Floor"/></Components></Entity>)"),
                                       320, 240);
    scene->updateTransforms();
    const OrbTest::Image image = OrbTest::renderScene(*scene, renderer);
    // When the variable is unset getenv returns null and no image is saved; the checks below do
    // not depend on it.
    if (const char* dir = std::getenv("ORB_TEST_IMAGES"))
        image.save(std::string(dir) + "/SkyBackgroundAndReflections.png");
    // Background: looking along -z, +x is to the right.
    const glm::vec3 right = image.at(310, 10), left = image.at(10, 10);
    // The sky's red and blue are 3.0 or 0, so loose bounds tell the halves apart without fixing
    // the exact output colour.
    EXPECT_GT(right.r, 0.5f);
    EXPECT_LT(right.b, 0.1f);
    EXPECT_GT(left.b, 0.5f);
    EXPECT_LT(left.r, 0.1f);
    // The smooth sphere mirrors the split; the rough one shows its average on both sides.
    const int y = 120;
    // Samples mirror around column 160: 80 and 240 lie on the outer sides of the spheres, 120 and
    // 200 on the inner ones.
    const glm::vec3 chromeLeft = image.at(80, y), chromeRight = image.at(120, y);
    EXPECT_GT(chromeLeft.b, chromeLeft.r);
    EXPECT_GT(chromeRight.r, chromeRight.b);
    const glm::vec3 roughLeft = image.at(200, y), roughRight = image.at(240, y);
    EXPECT_GT(roughLeft.r, 0.05f);
    EXPECT_GT(roughLeft.b, 0.05f);
    EXPECT_GT(roughRight.r, 0.05f);
    EXPECT_GT(roughRight.b, 0.05f);
}
