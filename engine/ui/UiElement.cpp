/*
 * Parses length and colour texts and builds the quads of circles, rectangles and texts. An update
 * expects the anchor to be computed already: it resolves lengths against the window, shifts the
 * anchor by alignmentOffset() and writes four vertices per quad. Each update clears contentDirty
 * but leaves layoutDirty alone, since that flag arrives only as the layoutChanged argument.
 */
#include "engine/ui/UiElement.h"

#include <charconv>
#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/UiCircle.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace OrbEngine {

namespace {

// The whole text must be one finite decimal number.
std::optional<float> parseNumber(std::string_view text) {
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars also accepts "inf" and "nan", hence the isfinite test. Comparing stop with end
    // rejects trailing characters, so "12px" fails instead of reading as 12.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<UiLength> parseUiLength(std::string_view text) {
    LengthUnit unit = LengthUnit::Pixels;
    // A bare "vw" keeps the pixel unit and its letters, so it then fails as a number.
    if (text.size() > 2 && text.ends_with("vw"))
        unit = LengthUnit::ViewportWidth;
    else if (text.size() > 2 && text.ends_with("vh"))
        unit = LengthUnit::ViewportHeight;
    if (unit != LengthUnit::Pixels)
        text.remove_suffix(2);
    const std::optional<float> number = parseNumber(text);
    if (!number)
        return std::nullopt;
    // "50vw" is stored as 0.5 and resolves to 640 in a window 1280 wide. Negative numbers parse
    // too, and isSet() reads them as not set.
    return UiLength{unit == LengthUnit::Pixels ? *number : *number * 0.01f, unit};
}

std::optional<glm::vec4> parseUiColor(std::string_view text) {
    glm::vec4 color(0.0f);
    for (int i = 0; i < 4; ++i) {
        // The fourth number takes all the remaining text, so a fifth number or a trailing space
        // fails to parse. A double space fails as well, because it leaves an empty number. Values
        // outside 0..1 are accepted.
        const std::size_t space = i < 3 ? text.find(' ') : std::string_view::npos;
        if (i < 3 && space == std::string_view::npos)
            return std::nullopt;
        const std::optional<float> number = parseNumber(text.substr(0, space));
        if (!number)
            return std::nullopt;
        color[i] = *number;
        if (i < 3)
            text.remove_prefix(space + 1);
    }
    return color;
}

// Left and Bottom need no shift because the origin is the bottom-left corner. A 100 x 40 element
// aligned Center and Top gets (-50, -40), which puts its top edge on the anchor.
glm::vec2 alignmentOffset(HorizontalAlignment x, VerticalAlignment y, glm::vec2 size) {
    glm::vec2 offset(0.0f);
    if (x == HorizontalAlignment::Center)
        offset.x = -size.x * 0.5f;
    else if (x == HorizontalAlignment::Right)
        offset.x = -size.x;
    if (y == VerticalAlignment::Top)
        offset.y = -size.y;
    else if (y == VerticalAlignment::Center)
        offset.y = -size.y * 0.5f;
    return offset;
}

void UiCircle::update(bool layoutChanged, bool resized, uint32_t windowWidth, uint32_t windowHeight) {
    if (!contentDirty && !layoutChanged && !resized)
        return;
    size = width.resolve(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
    const glm::vec2 origin = anchor + alignmentOffset(xAlign, yAlign, glm::vec2(size));
    vertexList.assign({{origin.x, origin.y, 0.0f, 0.0f},
                       {origin.x + size, origin.y, 1.0f, 0.0f},
                       {origin.x + size, origin.y + size, 1.0f, 1.0f},
                       {origin.x, origin.y + size, 0.0f, 1.0f}});
    contentDirty = false;
}

void UiRect::update(bool layoutChanged, bool resized, uint32_t windowWidth, uint32_t windowHeight) {
    const auto w = static_cast<float>(windowWidth);
    const auto h = static_cast<float>(windowHeight);
    if (contentDirty || layoutChanged || resized) {
        size = glm::vec2(width.resolve(w, h), height.resolve(w, h));
        const glm::vec2 origin = anchor + alignmentOffset(xAlign, yAlign, size);
        vertexList.assign({{origin.x, origin.y, 0.0f, 1.0f},
                           {origin.x + size.x, origin.y, 1.0f, 1.0f},
                           {origin.x + size.x, origin.y + size.y, 1.0f, 0.0f},
                           {origin.x, origin.y + size.y, 0.0f, 0.0f}});
    }
    // Vertices 0 and 2 must stay the bottom-left and top-right corners. This also runs when
    // nothing was rebuilt, so it relies on an earlier update having filled the list. Subtracting
    // from h flips y: in a window 600 high, a rectangle from y 100 to 150 gets top 450 and bottom
    // 500.
    const glm::vec4& first = vertexList[0];
    const glm::vec4& third = vertexList[2];
    bounds = glm::vec4(first.x, h - third.y, third.x, h - first.y);
    contentDirty = false;
}

void UiText::update(bool layoutChanged, bool resized, uint32_t windowWidth, uint32_t windowHeight) {
    // A move alone skips this step and reuses the glyph quads; a resize can change pixelSize
    // through a vw or vh size.
    if (contentDirty || resized) {
        pixelSize = size.resolve(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
        if (font) {
            layoutText(*font, text, pixelSize, kerning, glyphVertices, extent, indexCount);
        } else {
            glyphVertices.clear();
            extent = glm::vec2(0.0f);
            indexCount = 0;
        }
    }
    if (contentDirty || layoutChanged || resized) {
        // The extent starts at the baseline, so Bottom puts the baseline on the anchor and
        // descenders hang below it.
        const glm::vec2 origin = anchor + alignmentOffset(xAlign, yAlign, extent);
        vertexList.resize(glyphVertices.size());
        for (std::size_t i = 0; i < glyphVertices.size(); ++i) {
            const glm::vec4& v = glyphVertices[i];
            vertexList[i] = glm::vec4(v.x + origin.x, v.y + origin.y, v.z, v.w);
        }
    }
    contentDirty = false;
}

} // namespace OrbEngine
