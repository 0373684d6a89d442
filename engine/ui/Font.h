// A TrueType/OpenType face rasterised once, at load, into a single-row glyph atlas for the
// printable ASCII codes, with per-glyph metrics; texts of any pixel size are laid out from these
// metrics by scaling. Fonts are resources of the font cache (keyed by file name, relative to
// assets/game/) and live until process exit; the font owns its FreeType face, kept open for
// kerning queries, and its atlas texture. Immutable after loading. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/ResourceManager.h"

struct FT_FaceRec_;

namespace OrbEngine {

class Texture2D;

inline constexpr uint32_t FontRasterSize = 256; // pixels, nominal width and height
inline constexpr uint32_t FirstGlyphCode = 32;
inline constexpr uint32_t LastGlyphCode = 127;
// The atlas has FontAtlasLevels mip levels, which small text samples instead of many taps of the
// full-size glyphs. Each glyph starts on a multiple of GlyphGap and is followed by at least
// GlyphGap empty columns, GlyphGap being the texels of the coarsest level's one texel: no texel of
// any level mixes two glyphs, and a filtered read past a glyph's edge finds only empty texels.
inline constexpr uint32_t FontAtlasLevels = 4;
inline constexpr uint32_t GlyphGap = 1u << (FontAtlasLevels - 1);

// Metrics at the rasterising size, in pixels.
struct Glyph {
    float advanceX = 0.0f; // whole pixels
    float advanceY = 0.0f;
    float width = 0.0f; // bitmap size
    float height = 0.0f;
    float bearingX = 0.0f;   // bitmap left edge from the pen
    float bearingY = 0.0f;   // bitmap top edge above the baseline
    uint32_t glyphIndex = 0; // in the face; 0 when unknown
    float atlasU = 0.0f;     // bitmap left edge, fraction of the atlas width
};

// The file a font name stands for: the game's file of that name (gamePath) when there is one,
// else the engine's font of that name (enginePath("fonts/" + name)) when there is one, else the
// game's path, which then fails to open under that name. A game without fonts of its own can so
// name the engine's SpaceMono-Bold.ttf.
std::string fontPath(const std::string& name);

class Font {
public:
    // Reads the file fontPath(name). A face that cannot be opened is fatal ("Could not open
    // font"); a glyph that does not load stays empty.
    explicit Font(const std::string& name);
    // Why the constructor would refuse the file `name` (empty when it would not), without
    // loading any glyph.
    static std::string fileProblem(const std::string& name);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Horizontal kerning between two glyph indices, in whole pixels at the rasterising size.
    int32_t kerning(uint32_t leftGlyph, uint32_t rightGlyph) const;

    FT_FaceRec_* face = nullptr;
    std::array<Glyph, 128> glyphs{};  // by character code; 0..31 stay empty
    std::unique_ptr<Texture2D> atlas; // R8, glyphs side by side, top-aligned in row 0

private:
    friend void layoutText(const Font&, std::string_view, float, bool, std::vector<glm::vec4>&, glm::vec2&,
                           uint32_t&);

    // Kerning by character code pair for codes below 128, read from the face once: layout runs
    // for every text on every resize and must not go through FreeType per pair.
    std::vector<int16_t> kerningByCode;
};

// Lays `text` out at `pixelSize` from the pen start (0, 0) on the baseline: four vertices
// (x, y, u, v) per drawn glyph, v = 0 at the glyph's top row. Bytes without a bitmap (the space,
// codes 128 and above) only move the pen. The outputs are overwritten; their capacity is reused.
void layoutText(const Font& font, std::string_view text, float pixelSize, bool kerning,
                std::vector<glm::vec4>& vertices, glm::vec2& extent, uint32_t& indexCount);

// The font cache's loader: the font file fontPath(key).
template <>
std::unique_ptr<Font> loadResource<Font>(const std::string& key);

} // namespace OrbEngine
