// A small 2D painter for the generated UI images: an RGBA canvas with straight (not premultiplied) alpha,
// shapes given as signed distance functions in pixels (anti-aliased over one pixel), and text through
// FreeType. Colours are display values (sRGB-encoded), 0..1; pixel (0, 0) is the top-left corner.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace AssetGen {

// Signed distance (pixels) from a point to a shape: negative inside.
using Sdf = std::function<float(const glm::vec2& point)>;

Sdf roundedRect(const glm::vec2& min, const glm::vec2& max, float radius);
Sdf circle(const glm::vec2& centre, float radius);
Sdf ellipse(const glm::vec2& centre, const glm::vec2& radii);
// A convex polygon with corners in either order around it.
Sdf convexPolygon(std::vector<glm::vec2> corners);
Sdf unite(Sdf a, Sdf b);
Sdf intersect(Sdf a, Sdf b);
// The band of width `width` just inside the outline of `shape`.
Sdf innerStroke(Sdf shape, float width);

class Canvas {
public:
    Canvas(int width, int height, const glm::vec4& background);

    int width() const { return width_; }
    int height() const { return height_; }
    // Paints `colour` where `shape` covers the pixels inside the box [min, max].
    void fill(const Sdf& shape, const glm::vec2& min, const glm::vec2& max, const glm::vec4& colour);
    // Composites coverage (0..1) at a pixel.
    void blend(int x, int y, float coverage, const glm::vec4& colour);
    std::vector<uint8_t> rgba8() const;

private:
    int width_;
    int height_;
    std::vector<glm::vec4> pixels_;
};

class Font {
public:
    explicit Font(const std::filesystem::path& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Advance width of `text` at `pixelSize`, with `tracking` extra pixels after each character but the last.
    float measure(const std::string& text, int pixelSize, float tracking = 0.0f);
    // Draws `text` with its baseline at y = baselineY, starting at x = left.
    void draw(Canvas& canvas, const std::string& text, int pixelSize, float left, float baselineY,
              const glm::vec4& colour, float tracking = 0.0f);
    // Height of capital letters at `pixelSize` (for centring labels vertically).
    float capHeight(int pixelSize);

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    std::string path_;
};

} // namespace AssetGen
