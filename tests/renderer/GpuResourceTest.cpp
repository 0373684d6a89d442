/*
 * Checks that textures, vertex arrays and framebuffers create the OpenGL state their fields
 * promise. Most tests build an object from a small file, layout or specification, then ask the
 * driver for the real format, size, offset or binding and compare. Image files are generated in a
 * temporary directory, so their channel count, size and damage are known exactly. The remaining
 * cases cover refusals: files that must come back unloaded and framebuffer specifications that
 * must end the process.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include "engine/renderer/Framebuffer.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/VertexArray.h"
#include "tests/support/GLFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAssetDir.h"

using namespace OrbEngine;

namespace {
// Asks the driver for the format of level 0, which is independent of what the texture's own format
// field says.
GLint internalFormatOf(const Texture2D& texture) {
    GLint format = 0;
    glGetTextureLevelParameteriv(texture.id, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    return format;
}

// Writes a 3x3 image and returns its path, which is valid for as long as the directory object
// lives. Rows have no padding, so the stride is 3 * channels bytes, 9 for RGB.
std::string writeImage(const OrbTest::TempAssetDir& dir, const char* name, int channels) {
    const std::string path = (dir.root() / name).string();
    std::vector<unsigned char> pixels(3 * 3 * channels, 200);
    stbi_write_png(path.c_str(), 3, 3, channels, pixels.data(), 3 * channels);
    return path;
}
} // namespace

TEST(Texture, FormatsFollowChannelsAndSrgb) {
    OrbTest::glWindow();
    OrbTest::TempAssetDir dir;
    // The first three members are the input, the last two the expected results.
    struct Case {
        const char* file;
        int channels;
        bool srgb;
        TextureFormat format;
        GLint internal;
    };
    // The format field and the internal format are separate results: the one-channel image reports
    // RGB8 but is stored as GL_SRGB_ALPHA, so neither can be worked out from the other. The first
    // and last rows differ in the srgb flag alone, which decides between GL_SRGB and GL_RGB.
    const Case cases[] = {
        {"rgb.png", 3, true, TextureFormat::RGB8, GL_SRGB},
        {"rgba.png", 4, true, TextureFormat::RGBA8, GL_SRGB_ALPHA},
        {"grey.png", 1, true, TextureFormat::RGB8, GL_SRGB_ALPHA},
        {"linear.png", 3, false, TextureFormat::RGB8, GL_RGB},
    };
    for (const Case& c : cases) {
        const Texture2D texture(writeImage(dir, c.file, c.channels), c.srgb, TextureWrap::Repeat,
                                TextureFilter::Trilinear, 1.0f);
        EXPECT_TRUE(texture.loaded) << c.file;
        EXPECT_EQ(texture.format, c.format) << c.file;
        EXPECT_EQ(internalFormatOf(texture), c.internal) << c.file;
        // Level 1 of a 3-wide image is 3 / 2 = 1 texel wide, rounded down. A level that was not
        // created would report 0.
        GLint width1 = 0;
        glGetTextureLevelParameteriv(texture.id, 1, GL_TEXTURE_WIDTH, &width1);
        EXPECT_EQ(width1, 1) << "the mipmap chain exists";
    }

    const std::string hdrPath = (dir.root() / "sky.hdr").string();
    // Radiance files carry three channels.
    const float hdr[3 * 4] = {5, 0, 0, 0, 9, 0, 0, 0, 20, 1, 1, 1};
    stbi_write_hdr(hdrPath.c_str(), 2, 2, 3, hdr);
    // The srgb flag is false here, and the HDR file gives a float format instead of the 8-bit ones
    // above.
    const Texture2D sky(hdrPath, false, TextureWrap::Repeat, TextureFilter::Trilinear, 1.0f);
    EXPECT_EQ(sky.format, TextureFormat::RGB32F);
    EXPECT_EQ(internalFormatOf(sky), GL_RGB32F);
    float texel[3] = {};
    // Of the four pixels written, the first alone has a red of 5, so this also pins that the
    // file's first row ends up at texel row 0.
    glGetTextureSubImage(sky.id, 0, 0, 0, 0, 1, 1, 1, GL_RGB, GL_FLOAT, sizeof texel, texel);
    EXPECT_NEAR(texel[0], 5.0f, 0.1f) << "values above 1 keep their range";
}

// A missing file is an ordinary result, not an error: callers have to look at loaded, since the id
// stays 0 and nothing is logged.
TEST(Texture, MissingFileIsSilentAndUnloaded) {
    OrbTest::glWindow();
    // Capturing starts after the window exists, so messages from its creation cannot spoil the
    // check for an empty log.
    OrbTest::LogCapture log;
    const Texture2D missing("no/such/image.png", true, TextureWrap::Repeat, TextureFilter::Linear, 1.0f);
    EXPECT_FALSE(missing.loaded);
    EXPECT_EQ(missing.id, 0u);
    EXPECT_TRUE(log.lines().empty());
}

// stb_image's HDR decoder never returns on a zero-length run, and a file cut short reads as zeros:
// such files are rejected before they reach it.
TEST(Texture, RadianceFilesCutShortOrWithEmptyRunsAreNotDecoded) {
    OrbTest::glWindow();
    OrbTest::TempAssetDir dir;
    const std::string path = (dir.root() / "sky.hdr").string();
    std::vector<float> pixels(16 * 4 * 3);
    // Values cycle through 0 to 6, giving the encoder changing data rather than one long run.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<float>(i % 7);
    stbi_write_hdr(path.c_str(), 16, 4, 3, pixels.data()); // 16 wide: run-length encoded scanlines
    std::ifstream in(path, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The intact file has to pass first; otherwise the rejections below would prove nothing.
    ASSERT_TRUE(radianceRunsComplete(file));
    // The resolution line ends in "+X 16" and a newline, 6 characters, so this is the offset of
    // the first byte of pixel data.
    const std::size_t dataStart = file.find("+X 16\n") + 6;
    // Tries each possible cut, from no pixel data at all up to one byte short of the full file.
    for (std::size_t length = dataStart; length < file.size(); ++length)
        EXPECT_FALSE(radianceRunsComplete(std::string_view(file).substr(0, length))) << length;
    std::string emptyRun = file;
    // A run-length encoded scanline opens with 4 bytes of marker and width, so offset 4 holds the
    // first count; zero makes that run empty.
    emptyRun[dataStart + 4] = '\0'; // the first record of the first scanline
    EXPECT_FALSE(radianceRunsComplete(emptyRun));

    const std::string cutPath = (dir.root() / "cut.hdr").string();
    // The temporary stream closes at the end of this statement, so the half file is fully on disk
    // before the texture opens it.
    std::ofstream(cutPath, std::ios::binary) << file.substr(0, file.size() / 2);
    const Texture2D cut(cutPath, false, TextureWrap::Repeat, TextureFilter::Trilinear, 1.0f);
    EXPECT_FALSE(cut.loaded);
    // The same file uncut still loads, so the failure above comes from the cut.
    const Texture2D whole(path, false, TextureWrap::Repeat, TextureFilter::Trilinear, 1.0f);
    EXPECT_TRUE(whole.loaded);
}

TEST(VertexArray, LayoutOffsetsAndInstancedMatrices) {
    OrbTest::glWindow();
    auto positions = std::make_shared<VertexBuffer>(64, VertexBuffer::Usage::Static);
    positions->setLayout({{ShaderDataType::Float3}, {ShaderDataType::Float3}});
    // Two Float3 elements of 12 bytes each: the second starts at 12 and a vertex takes 24.
    EXPECT_EQ(positions->layout[1].offset, 12u);
    EXPECT_EQ(positions->stride, 24u);
    auto matrices = std::make_shared<VertexBuffer>(64, VertexBuffer::Usage::Dynamic);
    matrices->setLayout({{ShaderDataType::Mat4}});
    VertexArray array;
    array.addVertexBuffer(positions);
    array.addVertexBuffer(matrices);
    // Two Float3 attributes take locations 0 and 1; a Mat4 takes one location per column, 2 to 5,
    // so the next free one is 6.
    EXPECT_EQ(array.nextAttribute, 6u);
    // The glGetVertexAttrib queries read the array that is currently bound, so it must be bound
    // first.
    array.bind();
    for (GLuint location = 0; location < 6; ++location) {
        GLint divisor = -1, size = 0;
        void* offset = nullptr;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &divisor);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &offset);
        const bool column = location >= 2;
        EXPECT_EQ(divisor, column ? 1 : 0) << location;
        EXPECT_EQ(size, column ? 4 : 3) << location;
        // Columns are four floats, 16 bytes, apart: location 4 is the third column at (4 - 2) * 16
        // = 32. A divisor of 1 advances them once per instance.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(offset), column ? (location - 2) * 16u : location * 12u)
            << location;
    }
    glBindVertexArray(0);
}

// Attaching a whole array texture makes the depth attachment layered, covering its 4 layers. With
// no colour attachment the draw and read buffers must be GL_NONE.
TEST(Framebuffer, ExistingLayeredDepthAndPassiveResize) {
    OrbTest::glWindow();
    GLuint array = 0;
    glCreateTextures(GL_TEXTURE_2D_ARRAY, 1, &array);
    glTextureStorage3D(array, 1, GL_DEPTH_COMPONENT32F, 64, 64, 4);
    FramebufferSpecification spec;
    spec.width = spec.height = 64;
    spec.useExistingDepth = true;
    spec.existingDepthTexture = array;
    Framebuffer target(spec);
    GLint layered = 0, drawBuffer = -1, readBuffer = -1;
    glGetNamedFramebufferAttachmentParameteriv(target.id, GL_DEPTH_ATTACHMENT,
                                               GL_FRAMEBUFFER_ATTACHMENT_LAYERED, &layered);
    // Draw and read buffer are state of the bound framebuffer, and GL_FRAMEBUFFER binds both
    // targets, so one bind serves both queries.
    glBindFramebuffer(GL_FRAMEBUFFER, target.id);
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(layered, GL_TRUE);
    EXPECT_EQ(drawBuffer, GL_NONE);
    EXPECT_EQ(readBuffer, GL_NONE);

    const uint32_t id = target.id;
    // Resizing changes the recorded size alone; the external texture stays 64x64, and resizing it
    // is up to its owner.
    target.resize(32, 32);
    EXPECT_EQ(target.specification.width, 32u);
    EXPECT_EQ(target.id, id) << "nothing owned, nothing rebuilt";
    // The test created this texture, so the test deletes it.
    glDeleteTextures(1, &array);
}

TEST(Framebuffer, OwnTexturesAreRebuiltOnResizeOnly) {
    OrbTest::glWindow();
    FramebufferSpecification spec;
    spec.width = 16;
    spec.height = 8;
    spec.colorAttachments = {1, 0};
    spec.depthAttachment = true;
    Framebuffer target(spec);
    // Stops the test here on a wrong count, because the lines below index the list.
    ASSERT_EQ(target.colorTextures.size(), 2u);
    GLint format = 0;
    glGetTextureLevelParameteriv(target.colorTextures[0], 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_RGBA16F);
    const uint32_t before = target.colorTextures[0];
    // Asking for the current size must keep the texture, and with it the contents.
    target.resize(16, 8);
    EXPECT_EQ(target.colorTextures[0], before);
    target.resize(20, 10);
    GLint width = 0;
    // The new width proves the rebuild; a changed name would not be reliable, as OpenGL may hand
    // out a deleted name again.
    glGetTextureLevelParameteriv(target.colorTextures[0], 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 20);
}

TEST(FramebufferDeathTest, ConflictingSpecificationsAreFatal) {
    OrbTest::glWindow();
    FramebufferSpecification twoDepths;
    twoDepths.width = twoDepths.height = 4;
    twoDepths.depthAttachment = twoDepths.depthStencilAttachment = true;
    // The constructor runs in a child process, so this test carries on to the next specification
    // after each fatal error.
    EXPECT_DEATH(Framebuffer{twoDepths}, "Framebuffer can't have 2 Depth Attachments");

    FramebufferSpecification color;
    color.width = color.height = 4;
    color.useExistingColor = true;
    color.colorAttachments = {0};
    EXPECT_DEATH(Framebuffer{color}, "Already using existing Color Attachment");

    FramebufferSpecification depth;
    depth.width = depth.height = 4;
    depth.depthAttachment = true;
    depth.useExistingDepth = true;
    EXPECT_DEATH(Framebuffer{depth}, "Already using existing Depth Attachment");

    FramebufferSpecification empty;
    // A zero-sized image cannot be a complete attachment, so this one fails at the completeness
    // check rather than over conflicting flags.
    empty.width = empty.height = 0;
    empty.colorAttachments = {0};
    EXPECT_DEATH(Framebuffer{empty}, "Framebuffer is incomplete!");
}

TEST(VertexArray, BuildingLeavesNoArrayBoundAndASecondIndexListReusesTheBuffer) {
    OrbTest::glWindow();
    auto positions = std::make_shared<VertexBuffer>(64, VertexBuffer::Usage::Static);
    positions->setLayout({{ShaderDataType::Float3}});
    VertexArray array;
    array.addVertexBuffer(positions);
    // Starts at -1 so that a query that writes nothing cannot pass for "no array bound".
    GLint bound = -1;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(bound, 0) << "a later element-buffer binding would otherwise land in this array";

    const uint32_t first[3] = {0, 1, 2};
    array.setIndexBuffer(first, 3);
    const uint32_t buffer = array.indexBuffer;
    // Twice as many indices as before, so the reused buffer must also grow, from 12 bytes to 6 * 4
    // = 24.
    const uint32_t second[6] = {2, 1, 0, 0, 1, 2};
    array.setIndexBuffer(second, 6);
    EXPECT_EQ(array.indexBuffer, buffer) << "the first buffer is reused, not leaked";
    EXPECT_EQ(array.indexCount, 6u);
    GLint elementBuffer = 0, size = 0;
    glGetVertexArrayiv(array.id, GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
    glGetNamedBufferParameteriv(buffer, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(static_cast<uint32_t>(elementBuffer), buffer);
    EXPECT_EQ(size, 24);
    // Setting the indices must leave no array bound either.
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

// A sized 32-bit float depth, with or without multisampling: multisample storage rejects an unsized
// format, and with an unsized one a driver may choose 16 bits.
TEST(Framebuffer, OwnDepthIs32BitFloat) {
    OrbTest::glWindow();
    for (const uint32_t samples : {1u, 4u}) {
        // A new capture for each sample count keeps one round's messages out of the next.
        OrbTest::LogCapture log;
        FramebufferSpecification spec;
        spec.width = 64;
        spec.height = 32;
        spec.samples = samples;
        spec.colorAttachments = {0};
        spec.depthAttachment = true;
        Framebuffer target(spec);
        EXPECT_EQ(log.count("GL_INVALID"), 0) << samples << " samples";
        GLint format = 0;
        glGetTextureLevelParameteriv(target.depthTexture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(format, GL_DEPTH_COMPONENT32F) << samples << " samples";
        // Colour and depth must have the same sample count to be complete, so this also shows that
        // samples reached both.
        EXPECT_EQ(glCheckNamedFramebufferStatus(target.id, GL_FRAMEBUFFER),
                  static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    }
}
