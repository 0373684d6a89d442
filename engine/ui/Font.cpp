/*
 * Opens a face with FreeType, renders its characters into one atlas row, and lays text out by
 * scaling the stored metrics. The constructor loads the glyphs twice: the first pass sizes the
 * atlas, the second records metrics and uploads bitmaps. Both passes step through columns with
 * nextGlyphColumn and skip failed glyphs alike, which keeps the positions in agreement with the
 * width. Layout then works from the stored metrics and kerning table, and asks the face only about
 * a pair whose second byte is 128 or above.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <filesystem>
#include <cstring>

#include <epoxy/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/renderer/Texture.h"

namespace OrbEngine {

namespace {

// Created on the first font load and never released: faces of cached fonts stay open until
// process exit, after which releasing the library would gain nothing.
FT_Library library() {
    // A failed start leaves this null, so the next call tries again; callers test for null before
    // using it.
    static FT_Library instance = nullptr;
    if (!instance && FT_Init_FreeType(&instance) != 0) {
        ORB_ERROR("Could not init freetype library");
        instance = nullptr;
    }
    return instance;
}

// Glyphs are rendered from outlines into 8-bit coverage; embedded bitmaps (1-bit in many
// fonts) are never used.
constexpr FT_Int32 GlyphLoadFlags = FT_LOAD_RENDER | FT_LOAD_NO_BITMAP;

// Uploads one 8-bit coverage bitmap at column x of the atlas (row 0 at the bitmap's top). A
// bitmap of another kind (1-bit rows are an eighth as long) is left out with an error: copying it
// as 8-bit would read past its buffer.
void uploadGlyph(const Texture2D& atlas, const FT_Bitmap& bitmap, uint32_t code, int32_t x,
                 std::vector<uint8_t>& rows) {
    const auto width = static_cast<int32_t>(bitmap.width);
    const auto height = static_cast<int32_t>(bitmap.rows);
    // The space, for example, has an advance but no bitmap.
    if (width == 0 || height == 0)
        return;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        ORB_ERROR("Glyph of character {0} is not an 8-bit coverage bitmap (pixel mode {1}); left empty", code,
                  static_cast<int>(bitmap.pixel_mode));
        return;
    }
    const uint8_t* pixels = bitmap.buffer;
    // Pitch is the byte step from one row to the row below it; it exceeds the width when rows are
    // padded and is negative when the bottom row is stored first.
    if (bitmap.pitch != width) {
        // Padded or bottom-up rows: repack them top first and tightly.
        rows.resize(static_cast<std::size_t>(width) * height);
        // With pitch -8 and 3 rows the top row starts at buffer + 16, and the loop then reads
        // offsets 16, 8 and 0.
        const uint8_t* first = bitmap.pitch < 0 ? bitmap.buffer - bitmap.pitch * (height - 1) : bitmap.buffer;
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(rows.data() + static_cast<std::size_t>(row) * width, first + row * bitmap.pitch,
                        static_cast<std::size_t>(width));
        pixels = rows.data();
    }
    // The rows are packed without padding, which relies on the unpack alignment of 1 set by the
    // constructor.
    glTextureSubImage2D(atlas.id, 0, x, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, pixels);
}

// With a gap of 8, 13 becomes (13 + 7) / 8 * 8 = 16, and 16 stays 16.
int32_t roundUpToGap(int32_t texels) {
    return (texels + static_cast<int32_t>(GlyphGap) - 1) / static_cast<int32_t>(GlyphGap) *
           static_cast<int32_t>(GlyphGap);
}

// The column where the glyph after one of `width` columns at column x starts.
int32_t nextGlyphColumn(int32_t x, uint32_t width) {
    // A 13-wide glyph at column 0 puts the next at 24, as 0 + 13 + 8 = 21 rounds up. A glyph of
    // width 0 still takes 8 columns.
    return roundUpToGap(x + static_cast<int32_t>(width + GlyphGap));
}

} // namespace

std::string fontPath(const std::string& name) {
    // The error_code overload reports a failed check as false instead of throwing, so an
    // unreadable path simply moves on to the next candidate.
    std::error_code error;
    std::string path = gamePath(name);
    if (std::filesystem::is_regular_file(path, error))
        return path;
    std::string engineFont = enginePath("fonts/" + name);
    if (std::filesystem::is_regular_file(engineFont, error))
        return engineFont;
    return path;
}

// Repeats the constructor's two tests, opening and outlines, and has to change along with them, or
// a name accepted here could still be fatal there.
std::string Font::fileProblem(const std::string& name) {
    const std::string path = fontPath(name);
    FT_Library ft = library();
    FT_Face probe = nullptr;
    if (!ft || FT_New_Face(ft, path.c_str(), 0, &probe) != 0)
        return "font file " + path + " is missing or not a font FreeType can read";
    // Read before the face is closed, because the macro looks into the face.
    const bool scalable = FT_IS_SCALABLE(probe);
    FT_Done_Face(probe);
    if (!scalable)
        return "font file " + path + " has no scalable outlines (a bitmap-only font)";
    return {};
}

Font::Font(const std::string& name) {
    const std::string path = fontPath(name);
    FT_Library ft = library();
    if (!ft || FT_New_Face(ft, path.c_str(), 0, &face) != 0) {
        face = nullptr;
        ORB_ERROR("Font file {0} is missing or not a font FreeType can read", path);
        FatalError("Could not open font");
    }
    // Text is laid out at any size from glyphs rasterised once at 256 pixels; a font of fixed
    // bitmap sizes has no such glyphs.
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        face = nullptr;
        ORB_ERROR("Font file {0} has no scalable outlines (a bitmap-only font); text is drawn from outlines",
                  path);
        FatalError("Could not open font");
    }
    FT_Set_Pixel_Sizes(face, FontRasterSize, FontRasterSize);

    int32_t atlasWidth = 0;
    int32_t atlasHeight = 0;
    for (uint32_t code = FirstGlyphCode; code <= LastGlyphCode; ++code) {
        // A character the face lacks gives index 0, whose glyph is the face's missing-character
        // shape. It is drawn like any other, but layoutText treats index 0 as having no kerning
        // with what follows.
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (FT_Load_Glyph(face, index, GlyphLoadFlags) != 0) {
            ORB_ERROR("Loading character {0} failed!", code);
            continue;
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        atlasHeight = std::max(atlasHeight, static_cast<int32_t>(bitmap.rows));
        atlasWidth = nextGlyphColumn(atlasWidth, bitmap.width);
    }
    atlasHeight = roundUpToGap(atlasHeight);

    atlas = std::make_unique<Texture2D>(TextureFormat::R8, atlasWidth, atlasHeight, 1.0f);
    // Rows below short glyphs would otherwise be undefined, and linear filtering reads one row
    // past a glyph's bottom edge.
    const uint8_t zero = 0;
    glClearTexImage(atlas->id, 0, GL_RED, GL_UNSIGNED_BYTE, &zero);
    // The default alignment of 4 would make OpenGL expect padding after each row whose width is
    // not a multiple of 4, and the glyphs would come out slanted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    std::vector<uint8_t> rows;
    int32_t x = 0;
    for (uint32_t code = FirstGlyphCode; code <= LastGlyphCode; ++code) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (FT_Load_Glyph(face, index, GlyphLoadFlags) != 0)
            continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Advances are in 1/64 pixel, so the shift by 6 turns 9216 into 144 pixels; the bitmap's
        // size and bearings are whole pixels already. The width test avoids dividing by zero when
        // every glyph is empty of columns, that is, when none loaded.
        glyphs[code] = Glyph{static_cast<float>(slot->advance.x >> 6),
                             static_cast<float>(slot->advance.y >> 6),
                             static_cast<float>(bitmap.width),
                             static_cast<float>(bitmap.rows),
                             static_cast<float>(slot->bitmap_left),
                             static_cast<float>(slot->bitmap_top),
                             index,
                             atlasWidth > 0 ? static_cast<float>(x) / static_cast<float>(atlasWidth) : 0.0f};
        uploadGlyph(*atlas, bitmap, code, x, rows);
        x = nextGlyphColumn(x, bitmap.width);
    }
    glTextureParameteri(atlas->id, GL_TEXTURE_MAX_LEVEL, FontAtlasLevels - 1);
    glTextureParameteri(atlas->id, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    // Must follow the last upload: the smaller levels are computed from level 0 as it stands at
    // this moment.
    glGenerateTextureMipmap(atlas->id);

    // Without kerning data the table stays empty, which layoutText reads as 0 for each pair. The
    // left code selects the row: "AV" is at 65 * 128 + 86 = 8406.
    if (FT_HAS_KERNING(face)) {
        kerningByCode.assign(128 * 128, 0);
        for (uint32_t left = FirstGlyphCode; left < 128; ++left)
            for (uint32_t right = FirstGlyphCode; right < 128; ++right)
                if (glyphs[left].glyphIndex != 0)
                    kerningByCode[left * 128 + right] =
                        static_cast<int16_t>(kerning(glyphs[left].glyphIndex, glyphs[right].glyphIndex));
    }
}

Font::~Font() {
    if (face)
        FT_Done_Face(face);
}

// Takes glyph indices, not character codes. The result comes in 1/64 pixel, so -128 becomes -2; a
// failed query counts as no kerning.
int32_t Font::kerning(uint32_t leftGlyph, uint32_t rightGlyph) const {
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face, leftGlyph, rightGlyph, FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    return static_cast<int32_t>(delta.x >> 6);
}

void layoutText(const Font& font, std::string_view text, float pixelSize, bool kerning,
                std::vector<glm::vec4>& vertices, glm::vec2& extent, uint32_t& indexCount) {
    vertices.clear();
    extent = glm::vec2(0.0f);
    indexCount = 0;
    // At pixelSize 32 the scale is 0.125, so an advance of 144 moves the pen by 18 pixels.
    const float scale = pixelSize / static_cast<float>(FontRasterSize);
    const float atlasWidth = static_cast<float>(font.atlas->width);
    const float atlasHeight = static_cast<float>(font.atlas->height);
    static const Glyph empty{};

    glm::vec2 pen(0.0f);
    uint32_t previousIndex = 0;
    uint32_t previousCode = 0;
    for (const char c : text) {
        // Plain char may be signed; through uint8_t a byte such as 0xC3 becomes 195 and fails the
        // range test, rather than turning into a negative index.
        const auto code = static_cast<uint8_t>(c);
        const Glyph& g = code < 128 ? font.glyphs[code] : empty;

        float k = 0.0f;
        // A non-zero previous index comes only from the glyph table, so previousCode is below 128
        // and the table index stays in range. A byte of 128 or above stores index 0, which also
        // turns kerning off for the byte after it.
        if (kerning && previousIndex != 0) {
            if (code < 128)
                k = font.kerningByCode.empty()
                        ? 0.0f
                        : static_cast<float>(font.kerningByCode[previousCode * 128 + code]);
            else
                k = static_cast<float>(font.kerning(previousIndex, 0));
        }

        const float x0 = pen.x + (k + g.bearingX) * scale;
        // Y grows upwards from the baseline. A glyph 200 high with bearing 150 at scale 0.125 has
        // its bottom edge at -6.25.
        const float y0 = pen.y - (g.height - g.bearingY) * scale;
        const float w = g.width * scale;
        const float h = g.height * scale;
        if (w > 0.0f && h > 0.0f) {
            const float u0 = g.atlasU;
            const float u1 = g.atlasU + g.width / atlasWidth;
            const float v1 = g.height / atlasHeight;
            vertices.emplace_back(x0, y0, u0, v1);
            vertices.emplace_back(x0 + w, y0, u1, v1);
            vertices.emplace_back(x0 + w, y0 + h, u1, 0.0f);
            vertices.emplace_back(x0, y0 + h, u0, 0.0f);
            // Two triangles per quad; only the count is kept here, for indices over the four
            // vertices just added.
            indexCount += 6;
        }
        // Measured from the pen start, not the leftmost pixel. The last glyph's advance is left
        // out, and parts below the baseline add nothing to the height.
        extent.x = std::max(extent.x, x0 + w);
        extent.y = std::max(extent.y, y0 + h);

        previousIndex = g.glyphIndex;
        previousCode = code;
        pen.y += g.advanceY * scale;
        // Kerning moves the pen as well as the glyph, so the rest of the line shifts with it.
        pen.x += (k + g.advanceX) * scale;
    }
}

template <>
std::unique_ptr<Font> loadResource<Font>(const std::string& key) {
    return std::make_unique<Font>(key);
}

} // namespace OrbEngine
