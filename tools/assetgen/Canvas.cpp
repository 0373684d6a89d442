/*
 * Rasterises shapes and text into an image held as floating-point RGBA. Shapes are closures that
 * return a signed distance, so they can be nested freely before Canvas::fill turns the distance at
 * each pixel centre into coverage. Font::draw gets its coverage from FreeType's glyph bitmaps
 * instead. Both paths end in Canvas::blend, which does the clipping and compositing, and rgba8()
 * converts the result to bytes at the end.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "AssetGen.h"

namespace AssetGen {

// q is measured from the box shrunk by the radius, which is then taken off the distance again to
// round the corners. For a box from 0 to 10 with radius 2, the centre gives q = -3 and a distance
// of -3 - 2 = -5, while the corner (10, 10) gives q = (2, 2) and 2.83 - 2 = 0.83, just outside.
// The radius should not exceed half the shorter side.
Sdf roundedRect(const glm::vec2& min, const glm::vec2& max, float radius) {
    const glm::vec2 centre = 0.5f * (min + max);
    const glm::vec2 half = 0.5f * (max - min);
    return [=](const glm::vec2& p) {
        const glm::vec2 q = glm::abs(p - centre) - half + glm::vec2(radius);
        return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    };
}

Sdf circle(const glm::vec2& centre, float radius) {
    return [=](const glm::vec2& p) { return glm::length(p - centre) - radius; };
}

Sdf ellipse(const glm::vec2& centre, const glm::vec2& radii) {
    // Distance in the space scaled to a unit circle, brought back with the smaller radius: close enough for
    // the one-pixel edge of small, nearly round shapes.
    return [=](const glm::vec2& p) {
        const glm::vec2 q = (p - centre) / radii;
        const float k = glm::length(q);
        const float g = glm::length(q / radii); // half the gradient of k * k - 1
        // Value over gradient length, a first-order distance. With radii (4, 2) the point 5 to the
        // right of the centre gives 0.5625 / 0.625 = 0.9, where the true distance is 1. At the
        // centre the gradient is zero, so the deepest distance is returned instead of 0 / 0.
        return g > 0.0f ? (k * k - 1.0f) / (2.0f * g) : -std::min(radii.x, radii.y);
    };
}

// The largest distance to any edge line, which is negative only when the point is behind all of
// them. Needs at least one corner, and no two neighbouring corners may coincide, as their edge
// would have no normal.
Sdf convexPolygon(std::vector<glm::vec2> corners) {
    glm::vec2 centre(0.0f);
    for (const glm::vec2& c : corners) {
        centre += c;
    }
    centre /= static_cast<float>(corners.size());
    return [corners, centre](const glm::vec2& p) {
        float d = -1e9f;
        for (size_t i = 0; i < corners.size(); ++i) {
            const glm::vec2 a = corners[i];
            const glm::vec2 b = corners[(i + 1) % corners.size()];
            glm::vec2 normal = glm::normalize(glm::vec2(b.y - a.y, a.x - b.x));
            // Turns the normal away from the centroid, which is what makes the winding irrelevant.
            if (glm::dot(normal, centre - a) > 0.0f) {
                normal = -normal;
            }
            d = std::max(d, glm::dot(p - a, normal));
        }
        return d;
    };
}

// The smaller distance wins, so a point is inside if either shape contains it. The intersection
// below takes the larger one for the opposite effect.
Sdf unite(Sdf a, Sdf b) {
    return [a, b](const glm::vec2& p) { return std::min(a(p), b(p)); };
}

Sdf intersect(Sdf a, Sdf b) {
    return [a, b](const glm::vec2& p) { return std::max(a(p), b(p)); };
}

Sdf innerStroke(Sdf shape, float width) {
    return [shape, width](const glm::vec2& p) {
        const float d = shape(p);
        // Zero at d = 0 and d = -width, negative between. For width 4, d = -2 gives -2 (mid band)
        // and d = -5 gives 1 (outside, towards the middle of the shape).
        return std::abs(d + 0.5f * width) - 0.5f * width;
    };
}

// Pixels are stored row by row from the top. The cast comes before the multiplication so that the
// size is not computed in int.
Canvas::Canvas(int width, int height, const glm::vec4& background)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, background) {}

// Source-over compositing. Positions off the canvas are ignored, so Font::draw can pass glyph
// pixels without clipping them.
void Canvas::blend(int x, int y, float coverage, const glm::vec4& colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0.0f) {
        return;
    }
    glm::vec4& dst = pixels_[static_cast<size_t>(y) * width_ + x];
    const float srcAlpha = colour.a * std::min(coverage, 1.0f);
    const float outAlpha = srcAlpha + dst.a * (1.0f - srcAlpha);
    // Nothing visible in source or destination. Leaving here keeps the division below away from
    // zero.
    if (outAlpha <= 0.0f) {
        return;
    }
    // Weights both colours by alpha, then divides by the new alpha to get back to straight colour.
    // White at half coverage over opaque black gives alpha 1 and grey 0.5.
    const glm::vec3 rgb =
        (glm::vec3(colour) * srcAlpha + glm::vec3(dst) * dst.a * (1.0f - srcAlpha)) / outAlpha;
    dst = glm::vec4(rgb, outAlpha);
}

// The box bounds the work and also cuts off the shape, so it must enclose what should show. It is
// widened by a pixel for the soft edge and clipped to the canvas.
void Canvas::fill(const Sdf& shape, const glm::vec2& min, const glm::vec2& max, const glm::vec4& colour) {
    const int x0 = std::max(0, static_cast<int>(std::floor(min.x)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(min.y)) - 1);
    const int x1 = std::min(width_, static_cast<int>(std::ceil(max.x)) + 1);
    const int y1 = std::min(height_, static_cast<int>(std::ceil(max.y)) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float d = shape(glm::vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
            // A pixel centre half a pixel or more inside gets full coverage, one on the outline
            // 0.5, and one half a pixel outside none.
            blend(x, y, std::clamp(0.5f - d, 0.0f, 1.0f), colour);
        }
    }
}

std::vector<uint8_t> Canvas::rgba8() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(pixels_.size() * 4);
    for (const glm::vec4& p : pixels_) {
        // Below half a step the alpha byte would round to 0 anyway.
        const bool clear = p.a < 0.5f / 255.0f;
        for (int c = 0; c < 4; ++c) {
            // Fully transparent pixels get a clean colour so the file does not depend on blending leftovers.
            const float value = clear ? 0.0f : std::clamp(p[c], 0.0f, 1.0f);
            bytes.push_back(static_cast<uint8_t>(std::lround(value * 255.0f)));
        }
    }
    return bytes;
}

// Opens the library, then the face within it. fail() does not return, so a constructed Font has
// both.
Font::Font(const std::filesystem::path& path) : path_(path.string()) {
    if (FT_Init_FreeType(&library_) != 0) {
        fail("FreeType could not be initialised");
    }
    if (FT_New_Face(library_, path_.c_str(), 0, &face_) != 0) {
        fail(path_ + ": cannot open the font (run scripts/install-deps to fetch it, or pass --font <file>)");
    }
}

// The face belongs to the library and has to go first.
Font::~Font() {
    if (face_ != nullptr) {
        FT_Done_Face(face_);
    }
    if (library_ != nullptr) {
        FT_Done_FreeType(library_);
    }
}

// Adds up kerning and advances the way draw() moves its pen, so a measured width fits the drawn
// text. Each byte is looked up as one character code, so multi-byte UTF-8 sequences do not form
// one character here. FreeType gives these metrics in 1/64 pixel.
float Font::measure(const std::string& text, int pixelSize, float tracking) {
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize));
    float width = 0.0f;
    FT_UInt previous = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const FT_UInt glyph = FT_Get_Char_Index(face_, static_cast<unsigned char>(text[i]));
        if (previous != 0 && FT_HAS_KERNING(face_)) {
            FT_Vector kerning;
            FT_Get_Kerning(face_, previous, glyph, FT_KERNING_DEFAULT, &kerning);
            width += static_cast<float>(kerning.x) / 64.0f;
        }
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_DEFAULT) != 0) {
            fail(path_ + ": cannot load the glyph for '" + std::string(1, text[i]) + "'");
        }
        width += static_cast<float>(face_->glyph->advance.x) / 64.0f;
        if (i + 1 < text.size()) {
            width += tracking;
        }
        previous = glyph;
    }
    return width;
}

float Font::capHeight(int pixelSize) {
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize));
    if (FT_Load_Char(face_, 'H', FT_LOAD_DEFAULT) != 0) {
        fail(path_ + ": cannot load the glyph for 'H'");
    }
    // Distance from the baseline to the top of the H.
    return static_cast<float>(face_->glyph->metrics.horiBearingY) / 64.0f;
}

void Font::draw(Canvas& canvas, const std::string& text, int pixelSize, float left, float baselineY,
                const glm::vec4& colour, float tracking) {
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize));
    float pen = left;
    FT_UInt previous = 0;
    const int baseline = static_cast<int>(std::lround(baselineY));
    for (char c : text) {
        const FT_UInt glyph = FT_Get_Char_Index(face_, static_cast<unsigned char>(c));
        if (previous != 0 && FT_HAS_KERNING(face_)) {
            FT_Vector kerning;
            FT_Get_Kerning(face_, previous, glyph, FT_KERNING_DEFAULT, &kerning);
            pen += static_cast<float>(kerning.x) / 64.0f;
        }
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_RENDER) != 0) {
            fail(path_ + ": cannot render the glyph for '" + std::string(1, c) + "'");
        }
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // The pen keeps its fraction and only the glyph's position is rounded, so rounding errors
        // do not add up along the line.
        const int originX = static_cast<int>(std::lround(pen)) + slot->bitmap_left;
        // bitmap_top counts upwards from the baseline while canvas rows count downwards.
        const int originY = baseline - slot->bitmap_top;
        for (unsigned int row = 0; row < bitmap.rows; ++row) {
            for (unsigned int column = 0; column < bitmap.width; ++column) {
                // Rows are pitch bytes apart, which can be more than the bitmap's width.
                const uint8_t value = bitmap.buffer[row * static_cast<unsigned int>(bitmap.pitch) + column];
                canvas.blend(originX + static_cast<int>(column), originY + static_cast<int>(row),
                             static_cast<float>(value) / 255.0f, colour);
            }
        }
        pen += static_cast<float>(slot->advance.x) / 64.0f + tracking;
        previous = glyph;
    }
}

} // namespace AssetGen
