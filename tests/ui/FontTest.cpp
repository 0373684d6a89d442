/*
 * Checks the font atlas and the text layout built on it, from single glyph quads up to a canvas
 * text element. Layout cases go through layout(), which runs layoutText into fresh outputs, and
 * compare them with numbers worked out from the font's own glyph metrics. Those metrics hold for a
 * pixel size of 256, so an expected position is the metric times pixelSize / 256. A glyph that
 * draws adds four vertices, with position in xy and atlas coordinates in zw, and six indices.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include <epoxy/gl.h>
#include <glm/common.hpp>
#include <pugixml.hpp>

#include "engine/app/EngineContext.h"
#include "engine/core/ResourceManager.h"
#include "engine/renderer/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiCanvasComponent.h"
#include "tests/support/GLFixture.h"
#include "tests/support/TempAssetDir.h"

using namespace OrbEngine;

namespace {

// The starting extent and index count are values no layout here should give, so an output that
// layoutText leaves unwritten fails the empty-text test instead of passing as zero.
struct TextLayout {
    std::vector<glm::vec4> vertices;
    glm::vec2 extent{-1.0f};
    uint32_t indexCount = 99;
};

TextLayout layout(const Font& font, std::string_view text, float pixelSize, bool kerning = true) {
    TextLayout result;
    layoutText(font, text, pixelSize, kerning, result.vertices, result.extent, result.indexCount);
    return result;
}

// The window has to exist before the first font is loaded, because the atlas is an OpenGL texture.
// The font comes from the engine's resource cache, so the tests share one object and must not
// change it.
class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OrbTest::glWindow(); }
    static Font& spaceMono() {
        return *EngineContext::get().resourceManager->get<Font>("SpaceMono-Bold.ttf");
    }
};

// Glyphs sit side by side, each starting on a multiple of GlyphGap and followed by at least that
// many empty columns, so that no texel of the coarsest mip level mixes two glyphs and a filtered
// read past a glyph's edge at that level finds only empty texels.
TEST_F(FontTest, AtlasHoldsEveryGlyphSideBySideWithEmptyGapsAtEveryLevel) {
    const Font& font = spaceMono();
    const Texture2D& atlas = *font.atlas;
    EXPECT_EQ(atlas.format, TextureFormat::R8);
    const auto gap = static_cast<int32_t>(GlyphGap);
    // Rounds up to a multiple of the gap: with a gap of 16, 17 becomes 32 and 32 stays 32.
    auto roundUp = [&](int32_t texels) { return (texels + gap - 1) / gap * gap; };

    int32_t expectedX = 0, tallest = 0;
    for (uint32_t code = 0; code < 128; ++code) {
        const Glyph& g = font.glyphs[code];
        if (code < FirstGlyphCode) {
            EXPECT_EQ(g.advanceX, 0.0f) << code;
            continue;
        }
        EXPECT_GT(g.advanceX, 0.0f) << "every printable code loads: " << code;
        EXPECT_FLOAT_EQ(g.atlasU * static_cast<float>(atlas.width), static_cast<float>(expectedX)) << code;
        // With a gap of 16, a glyph at 32 that is 20 wide ends at 52; adding 16 gives 68, which
        // rounds up to 80 as the next start.
        expectedX = roundUp(expectedX + static_cast<int32_t>(g.width) + gap);
        tallest = std::max(tallest, static_cast<int32_t>(g.height));
    }
    // The last glyph has its gap too, so the running position ends exactly at the atlas width.
    EXPECT_EQ(atlas.width, expectedX);
    EXPECT_EQ(atlas.height, roundUp(tallest));

    for (uint32_t level = 0; level < FontAtlasLevels; ++level) {
        const int32_t shrink = 1 << level;
        const int32_t width = atlas.width / shrink, height = atlas.height / shrink;
        std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height);
        // Rows of one-byte texels must arrive unpadded: the default alignment of 4 would pad
        // widths that are not multiples of 4, and neither the buffer size nor the y * width + x
        // index allows for that.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTextureImage(atlas.id, static_cast<GLint>(level), GL_RED, GL_UNSIGNED_BYTE,
                          static_cast<GLsizei>(pixels.size()), pixels.data());
        auto columnInk = [&](int32_t x) {
            int sum = 0;
            for (int32_t y = 0; y < height; ++y)
                sum += pixels[static_cast<std::size_t>(y) * width + x];
            return sum;
        };
        for (uint32_t code = FirstGlyphCode; code <= LastGlyphCode; ++code) {
            const Glyph& g = font.glyphs[code];
            // Rounded, not truncated, since the product of the stored fraction and the width may
            // land just below the whole texel.
            const auto left = static_cast<int32_t>(std::lround(g.atlasU * static_cast<float>(atlas.width)));
            // The first column of this level past the glyph's last texel, which a bilinear read at
            // the glyph's edge reaches, holds no ink.
            const int32_t after = (left + static_cast<int32_t>(g.width) + shrink - 1) / shrink;
            // A glyph at 32 with width 20 gives 13 at level 2: columns 8 to 12 cover texels 32 to
            // 51, and 13 is the first beyond. The check has to stop the test here, as columnInk
            // would index past the row for a column equal to width.
            ASSERT_LT(after, width) << code;
            EXPECT_EQ(columnInk(after), 0) << "gap after " << code << " at level " << level;
            if (g.width > 0) {
                int ink = 0;
                for (int32_t x = left / shrink; x < after; ++x)
                    ink += columnInk(x);
                EXPECT_GT(ink, 0) << code << " at level " << level;
            }
        }
    }
}

// In the last check the A has a literal of its own because a hex escape takes in every hex digit
// that follows, and A is one.
TEST_F(FontTest, EmptyTextAndSpaces) {
    const Font& font = spaceMono();
    const TextLayout empty = layout(font, "", 32.0f);
    EXPECT_TRUE(empty.vertices.empty());
    EXPECT_EQ(empty.indexCount, 0u);
    EXPECT_EQ(empty.extent, glm::vec2(0.0f));

    const TextLayout space = layout(font, " ", 32.0f);
    EXPECT_TRUE(space.vertices.empty());
    EXPECT_EQ(space.indexCount, 0u);
    const Glyph& blank = font.glyphs[' '];
    const float scale = 32.0f / 256.0f;
    // A lone space is measured by its bearings, with negative values raised to zero; its advance
    // does not count towards the extent.
    EXPECT_EQ(space.extent,
              glm::max(glm::vec2(blank.bearingX * scale, blank.bearingY * scale), glm::vec2(0.0f)));

    // The space only moves the pen.
    const TextLayout a = layout(font, "A", 32.0f);
    const TextLayout spaced = layout(font, " A", 32.0f);
    ASSERT_EQ(spaced.vertices.size(), 4u);
    EXPECT_EQ(spaced.indexCount, 6u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(spaced.vertices[i].x, a.vertices[i].x + blank.advanceX * scale);
        EXPECT_FLOAT_EQ(spaced.vertices[i].y, a.vertices[i].y);
    }
    // Bytes without glyphs are skipped the same way.
    EXPECT_EQ(layout(font,
                     "\x01\xff"
                     "A",
                     32.0f)
                  .vertices,
              a.vertices);
}

// At size 256 the scale is 1, so the metrics appear unscaled. Vertex 0 is the bottom-left corner
// and vertex 2 the top-right one; y grows upwards from the baseline while the atlas row grows
// downwards, hence 0 at the top. The extent's height is bearingY alone, leaving out the descender.
TEST_F(FontTest, GlyphQuadsSampleTheirBitmapTopRowFirst) {
    const Font& font = spaceMono();
    const Glyph& g = font.glyphs['g'];
    const TextLayout text = layout(font, "g", 256.0f);
    ASSERT_EQ(text.vertices.size(), 4u);
    const float bottom = g.bearingY - g.height; // the descender reaches below the baseline
    EXPECT_EQ(text.vertices[0], glm::vec4(g.bearingX, bottom, g.atlasU, g.height / font.atlas->height));
    EXPECT_EQ(text.vertices[2],
              glm::vec4(g.bearingX + g.width, g.bearingY, g.atlasU + g.width / font.atlas->width, 0.0f));
    EXPECT_EQ(text.extent, glm::vec2(g.bearingX + g.width, g.bearingY));
}

TEST_F(FontTest, HalfTheSizeGivesQuadsHalfAsLarge) {
    const Font& font = spaceMono();
    const TextLayout full = layout(font, "Hello, World!", 256.0f);
    const TextLayout half = layout(font, "Hello, World!", 128.0f);
    ASSERT_EQ(half.vertices.size(), full.vertices.size());
    EXPECT_EQ(half.indexCount, full.indexCount);
    EXPECT_EQ(full.indexCount, 6u * 12u) << "every character but the space";
    for (std::size_t i = 0; i < full.vertices.size(); ++i) {
        EXPECT_FLOAT_EQ(half.vertices[i].x * 2.0f, full.vertices[i].x);
        EXPECT_FLOAT_EQ(half.vertices[i].y * 2.0f, full.vertices[i].y);
        EXPECT_EQ(glm::vec2(half.vertices[i].z, half.vertices[i].w),
                  glm::vec2(full.vertices[i].z, full.vertices[i].w));
    }
    // The scales are 1 and 0.5, powers of two that add no rounding, so the extents can be compared
    // exactly.
    EXPECT_EQ(half.extent * 2.0f, full.extent);
}

TEST_F(FontTest, KerningMovesTheSecondGlyphAndEverythingAfterIt) {
    // The game's font is monospaced and has no kerning; this needs a face that has some.
    const std::filesystem::path system = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(system))
        GTEST_SKIP() << "needs " << system << " (package fonts-dejavu-core)";
    OrbTest::TempAssetDir dir;
    // copy_file does not create missing folders. The font is then found by its bare name because
    // the temporary folder is now the working directory.
    std::filesystem::create_directories(dir.root() / "assets/game");
    std::filesystem::copy_file(system, dir.root() / "assets/game/DejaVuSans.ttf");
    // Built directly rather than through the resource cache, so it goes away with this test,
    // before the folder does.
    const Font font("DejaVuSans.ttf");
    const Glyph& a = font.glyphs['A'];
    const Glyph& v = font.glyphs['V'];
    // Kerning is looked up by the face's glyph indices, not by character codes.
    const int32_t k = font.kerning(a.glyphIndex, v.glyphIndex);
    ASSERT_LT(k, 0) << "A and V move closer in DejaVu Sans";

    const float scale = 64.0f / 256.0f;
    const TextLayout kerned = layout(font, "AVA", 64.0f, true);
    const TextLayout plain = layout(font, "AVA", 64.0f, false);
    ASSERT_EQ(kerned.vertices.size(), 12u);
    EXPECT_FLOAT_EQ(kerned.vertices[0].x, plain.vertices[0].x);
    // Vertex 4 opens the second quad. Kerning is in the same units as the advance and is scaled
    // with it: at 0.25, a k of -20 would move V by -5.
    EXPECT_FLOAT_EQ(kerned.vertices[4].x, (a.advanceX + k + v.bearingX) * scale);
    EXPECT_FLOAT_EQ(plain.vertices[4].x, (a.advanceX + v.bearingX) * scale);
    const int32_t back = font.kerning(v.glyphIndex, a.glyphIndex);
    // The third glyph carries both pair adjustments, A-V and V-A: with -20 and -16 it would shift
    // by -9, and the right edge of the text shifts with it.
    EXPECT_FLOAT_EQ(kerned.vertices[8].x - plain.vertices[8].x, static_cast<float>(k + back) * scale);
    EXPECT_FLOAT_EQ(kerned.extent.x - plain.extent.x, static_cast<float>(k + back) * scale);
}

TEST_F(FontTest, MissingFontFileIsFatal) {
    // The pattern is matched against the standard error of the child process that runs the
    // constructor.
    EXPECT_DEATH(Font("no-such-font.ttf"), "Could not open font");
}

// A game's font of a name wins; a name the game lacks is the engine's font; one neither has
// names the game's path, which is what a missing-font message shows.
TEST(FontPath, TheGamesFileThenTheEnginesThenTheGamesPath) {
    // The files hold plain words, not font data, so the lookup has to depend on which paths exist
    // and not on loading them.
    OrbTest::TempAssetDir dir;
    dir.write("assets/game/Both.ttf", "game");
    dir.write("assets/engine/fonts/Both.ttf", "engine");
    dir.write("assets/engine/fonts/EngineOnly.ttf", "engine");
    EXPECT_EQ(fontPath("Both.ttf"), "assets/game/Both.ttf");
    EXPECT_EQ(fontPath("EngineOnly.ttf"), "assets/engine/fonts/EngineOnly.ttf");
    EXPECT_EQ(fontPath("Neither.ttf"), "assets/game/Neither.ttf");
}

TEST_F(FontTest, TextElementsLayOutAgainstTheirAnchorAndFollowTheWindow) {
    pugi::xml_document document;
    document.load_string(R"(<UiCanvasComponent>
        <UiText id="t" font="SpaceMono-Bold.ttf" text="Hi" size="10vh" left="50vw" top="50vh" color="1 1 1 1"/>
        </UiCanvasComponent>)");
    UiCanvasComponent canvas;
    canvas.load(document.first_child());
    UiText& text = *canvas.get<UiText>("t");
    EXPECT_EQ(text.font, &spaceMono());

    canvas.update(320, 240);
    // 10vh of a 240 high canvas is 24 pixels.
    EXPECT_FLOAT_EQ(text.pixelSize, 24.0f);
    const TextLayout expected = layout(spaceMono(), "Hi", text.pixelSize);
    ASSERT_EQ(text.glyphVertices, expected.vertices);
    EXPECT_EQ(text.indexCount, 12u);
    // The anchor is half of 320 by 240, so (160, 120), and the text is centred on it by taking off
    // half its extent. vertexList holds the glyph vertices moved by that origin, with the atlas
    // coordinates untouched.
    const glm::vec2 origin = glm::vec2(160, 120) - expected.extent * 0.5f;
    ASSERT_EQ(text.vertexList.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(text.vertexList[i], expected.vertices[i] + glm::vec4(origin, 0, 0));

    // The update at the old size has to come before the resize, which would rebuild the glyphs and
    // hide that assigning the string alone does not. Two letters give 12 indices, five give 30.
    text.text = "Hello";
    canvas.update(320, 240);
    EXPECT_EQ(text.indexCount, 12u) << "without contentDirty the old glyphs stay";
    canvas.update(640, 480);
    EXPECT_FLOAT_EQ(text.pixelSize, 48.0f);
    EXPECT_EQ(text.indexCount, 30u) << "a resize rebuilds the glyphs";
    EXPECT_EQ(text.extent, layout(spaceMono(), "Hello", text.pixelSize).extent);
}

} // namespace
