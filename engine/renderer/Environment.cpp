/*
 * Turns an equirectangular sky image into two RGBA32F cube maps with compute shaders and hands
 * both to the ResourceManager, which later calls for the same path answer from. The steps run in a
 * fixed order, since each reads what the one before wrote: image to cube, mip chain, roughness
 * levels into a scratch cube, copy back, then irradiance. A memory barrier follows each dispatch
 * so the next step sees its image writes. An optional file-wide timings pointer makes the steps
 * wait for the GPU and record their durations.
 */
#include "engine/renderer/Environment.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <epoxy/gl.h>

#include "assets/engine/shaders/bindings.h"
#include "engine/core/Assets.h"
#include "engine/core/ResourceManager.h"
#include "engine/core/Log.h"
#include "engine/renderer/Shader.h"
#include "engine/renderer/Texture.h"

namespace OrbEngine {

namespace {

// The roughness step and the level count follow this size (1024 gives levels 0 to 10), but the 32
// by 32 groups dispatched for sphereToCube are literals and have to be changed along with it.
constexpr int32_t EnvironmentSize = 1024;
constexpr int32_t IrradianceSize = 32;

// Formats without a case are bound as RGBA8, so a cube whose texels have another size needs its
// own case here.
GLenum imageFormat(const TextureCube& cube) {
    switch (cube.format) {
    case TextureFormat::RGBA32F:
        return GL_RGBA32F;
    case TextureFormat::RGBA16F:
        return GL_RGBA16F;
    default:
        return GL_RGBA8;
    }
}

// Binds the level layered, all six faces at once, which is why the dispatches use 6 groups in z:
// one per face.
void bindLevel(const TextureCube& cube, GLint level) {
    glBindImageTexture(ORB_DESTINATION_IMAGE, cube.id, level, GL_TRUE, 0, GL_WRITE_ONLY, imageFormat(cube));
}

// Counts the levels down to 1x1: 1024 gives 10 + 1 = 11, 512 gives 10. The size must be at least
// 1.
int mipLevelCount(int32_t size) {
    return static_cast<int>(std::floor(std::log2(static_cast<float>(size)))) + 1;
}

// Every mip level of the cube, allocated but not computed: the prefilter writes each of them.
// (glGenerateMipmap would also compute them, which llvmpipe does slowly for float cubes.)
void allocateMipLevels(const TextureCube& cube) {
    const TextureFormatInfo info = textureFormatInfo(cube.format);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube.id);
    // Level 0 is skipped because it already holds the cube's image; the new levels have undefined
    // contents until a shader writes them.
    for (int level = 1; level < mipLevelCount(cube.width); ++level)
        for (int face = 0; face < 6; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level,
                         static_cast<GLint>(info.internalFormat), std::max(cube.width >> level, 1),
                         std::max(cube.height >> level, 1), 0, info.clientFormat, info.clientType, nullptr);
}

// The full mipmap chain of a float cube, each level the 2x2 average of the one above.
void generateCubeMipmaps(const TextureCube& cube) {
    allocateMipLevels(cube);
    ComputeShader* downsample = ResourceManager::current().get<ComputeShader>("cubeMipmap");
    glUseProgram(downsample->program);
    for (int level = 1; level < mipLevelCount(cube.width); ++level) {
        const GLuint size = static_cast<GLuint>(std::max(cube.width >> level, 1));
        glBindImageTexture(ORB_SOURCE_IMAGE, cube.id, level - 1, GL_TRUE, 0, GL_READ_ONLY, imageFormat(cube));
        glBindImageTexture(ORB_DESTINATION_IMAGE, cube.id, level, GL_TRUE, 0, GL_WRITE_ONLY,
                           imageFormat(cube));
        // Rounds up to whole groups of 8 texels, so small levels still get one: size 512 gives 64
        // groups, size 4 gives 1.
        glDispatchCompute((size + 7) / 8, (size + 7) / 8, 6);
        // The next pass reads the level just written; without the barrier it could average stale
        // texels.
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
    }
}

// Borrowed from the caller, so the target must outlive the collection, until null is set.
EnvironmentTimings* timings = nullptr;

// Milliseconds since `start`, after the GPU finished, when timings are collected.
double lap(std::chrono::steady_clock::time_point& start) {
    if (!timings)
        return 0.0;
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - start).count();
    start = now;
    return ms;
}

} // namespace

void collectEnvironmentTimings(EnvironmentTimings* target) {
    timings = target;
}

EnvironmentMaps createEnvironmentMaps(const std::string& path, std::string* problem) {
    ResourceManager& resources = ResourceManager::current();
    const std::string irradianceKey = path + "-irradiance";
    const std::string prefilterKey = path + "-prefilter";
    // Both maps must be present; if either is missing, both are derived again. A hit returns
    // before any timing is recorded.
    if (resources.has<TextureCube>(irradianceKey) && resources.has<TextureCube>(prefilterKey))
        return {resources.get<TextureCube>(irradianceKey), resources.get<TextureCube>(prefilterKey)};

    auto start = std::chrono::steady_clock::now();
    const std::string imagePath = assetRoots().game + path; // always prefixed, unlike gamePath
    auto image =
        std::make_unique<Texture2D>(imagePath, false, TextureWrap::Repeat, TextureFilter::Trilinear, 1.0f);
    // With `problem` set, nothing has been cached at this point, so a later call for the path
    // tries the image again.
    if (!image->loaded) {
        if (problem) {
            *problem =
                "sky image \"" + imagePath + "\" could not be loaded (not an image stb_image can read)";
            return {};
        }
        ORB_ERROR("Sky image '{0}' could not be loaded", imagePath);
        FatalError("HDRI could not be loaded!");
    }
    if (timings)
        timings->loadMilliseconds = lap(start);

    auto environment = std::make_unique<TextureCube>(TextureFormat::RGBA32F, EnvironmentSize, EnvironmentSize,
                                                     TextureFilter::Linear);
    ComputeShader* toCube = resources.get<ComputeShader>("sphereToCube");
    glUseProgram(toCube->program);
    glBindTextureUnit(ORB_SOURCE_UNIT, image->id);
    bindLevel(*environment, 0);
    glDispatchCompute(32, 32, 6);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    generateCubeMipmaps(*environment);
    glBindTexture(GL_TEXTURE_CUBE_MAP, environment->id);
    // The cube was created with a filter that has no mipmaps, under which sampling reads level 0
    // only; the prefilter needs the chain.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (timings)
        timings->cubeMilliseconds = lap(start);

    // The prefiltered chain is built in the environment cube itself. Its level 0 (roughness 0,
    // a mirror) is the environment as it stands; levels 1.. are convolved from the environment's
    // mip chain into a scratch cube of half the size and copied over that chain once every level
    // has been read. This saves a second full-size cube: filling one costs more than the copy.
    const int levels = mipLevelCount(EnvironmentSize);
    auto scratch = std::make_unique<TextureCube>(TextureFormat::RGBA32F, EnvironmentSize / 2,
                                                 EnvironmentSize / 2, TextureFilter::Linear);
    allocateMipLevels(*scratch);
    ComputeShader* prefilter = resources.get<ComputeShader>("prefilterMap");
    glUseProgram(prefilter->program);
    glBindTextureUnit(ORB_SOURCE_UNIT, environment->id);
    const GLint roughness = prefilter->uniformLocation("u_Roughness");
    // Entry 0 is reserved for the copy, which is timed last, so that the index equals the mip
    // level.
    std::vector<double> levelMilliseconds(1, 0.0);
    for (int level = 1; level < levels; ++level) {
        const int size = EnvironmentSize >> level;
        // One group per 32 texels, and at least one: level 1 (512) gives 16, level 5 (32) and
        // smaller give 1.
        const GLuint groups = size >= 64 ? static_cast<GLuint>(size / 32) : 1u;
        // Spreads roughness evenly over the levels: level 5 of 0 to 10 gives 0.5, level 10 gives
        // 1.
        glUniform1f(roughness, static_cast<float>(level) / static_cast<float>(levels - 1));
        // The scratch cube starts at half size, so its level 0 (512) matches level 1 of the
        // environment.
        bindLevel(*scratch, level - 1);
        glDispatchCompute(groups, groups, 6);
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
        levelMilliseconds.push_back(lap(start));
    }
    for (int level = 1; level < levels; ++level) {
        const int size = EnvironmentSize >> level;
        glCopyImageSubData(scratch->id, GL_TEXTURE_CUBE_MAP, level - 1, 0, 0, 0, environment->id,
                           GL_TEXTURE_CUBE_MAP, level, 0, 0, 0, size, size, 6);
    }
    levelMilliseconds[0] = lap(start);
    if (timings)
        timings->levelMilliseconds = levelMilliseconds;
    std::unique_ptr<TextureCube> prefiltered = std::move(environment);

    auto irradiance = std::make_unique<TextureCube>(TextureFormat::RGBA32F, IrradianceSize, IrradianceSize,
                                                    TextureFilter::Linear);
    ComputeShader* convolve = resources.get<ComputeShader>("irradianceMap");
    glUseProgram(convolve->program);
    // This runs after the copy, so levels above 0 now hold the roughness-convolved images, no
    // longer the plain averages.
    glBindTextureUnit(ORB_SOURCE_UNIT, prefiltered->id);
    bindLevel(*irradiance, 0);
    glDispatchCompute(IrradianceSize / 2, IrradianceSize / 2, 6);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    if (timings)
        timings->irradianceMilliseconds = lap(start);

    // The raw pointers are taken before the moves below, which leave both unique_ptrs empty.
    TextureCube* irradianceResult = irradiance.get();
    TextureCube* prefilterResult = prefiltered.get();
    resources.add<TextureCube>(irradianceKey, std::move(irradiance));
    resources.add<TextureCube>(prefilterKey, std::move(prefiltered));
    // The scratch cube and the image are temporaries; their destructors delete them.
    return {irradianceResult, prefilterResult};
}

} // namespace OrbEngine
