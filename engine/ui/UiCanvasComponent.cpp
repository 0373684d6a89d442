/*
 * Builds, lays out and batches the 2D elements of a canvas, all held in the `elements` map. They
 * enter it through insert(), whether created from code or read from a scene file by load(). In a
 * frame, update() has to come before addToBatches(): the first turns edge distances into anchors
 * and has the elements rebuild their vertices, the second copies those vertices into the
 * renderer's batch for each z-index. check() reads the same XML as load() through the same
 * ElementReader but hands back a message instead of stopping, so a rule changed in one has to
 * change in the other.
 */
#include "engine/ui/UiCanvasComponent.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceManager.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture.h"
#include "engine/renderer/UiBatch.h"
#include "engine/ui/Font.h"

namespace OrbEngine {

namespace {
// Asks the processor to start loading what `address` points to; a no-op where the compiler has no
// such hint (MSVC).
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Calls visit(element) for every element. Elements are separate heap objects visited in hash
// order, so each visit would start with a cache miss; fetching a few ahead overlaps those misses.
template <typename Elements, typename Visit>
void forEachPrefetched(Elements& elements, Visit&& visit) {
    // `ahead` runs four entries in front of the visit. With 10 elements, visiting the first
    // fetches the fifth and visiting the sixth fetches the last; the remaining four visits fetch
    // nothing. With four elements or fewer it starts at the end and the loop below is a plain
    // walk.
    auto ahead = elements.begin();
    for (int i = 0; i < 4 && ahead != elements.end(); ++i)
        ++ahead;
    // `visit` must not add or remove elements: an insertion can rehash the map and an erase can
    // remove the entry `ahead` stands on, and either leaves an iterator dangling.
    for (auto& entry : elements) {
        if (ahead != elements.end()) {
            prefetch(ahead->second.get());
            ++ahead;
        }
        visit(*entry.second);
    }
}
} // namespace

UiCanvasComponent::UiCanvasComponent() = default;
UiCanvasComponent::~UiCanvasComponent() = default;
UiCanvasComponent::UiCanvasComponent(UiCanvasComponent&&) noexcept = default;
UiCanvasComponent& UiCanvasComponent::operator=(UiCanvasComponent&&) noexcept = default;

// The one way into the map for all three kinds. The id is tested before anything is allocated, so
// a duplicate leaves the existing element untouched.
template <typename T>
T& UiCanvasComponent::insert(const std::string& id) {
    if (elements.contains(id))
        FatalError("ID of UIElement already used!");
    auto element = std::make_unique<T>();
    // Taken before the move below, which empties the pointer. The reference stays good when the
    // map grows, because a rehash moves the pointers and not the elements.
    T& result = *element;
    elements.emplace(id, std::move(element));
    return result;
}

UiCircle& UiCanvasComponent::createCircle(const std::string& id) {
    return insert<UiCircle>(id);
}

UiRect& UiCanvasComponent::createRect(const std::string& id) {
    return insert<UiRect>(id);
}

UiText& UiCanvasComponent::createText(const std::string& id) {
    return insert<UiText>(id);
}

void UiCanvasComponent::removeElement(const std::string& id) {
    elements.erase(id);
}

// Returning before the size is stored means a minimised window is not remembered as 0 x 0: going
// from 1280 x 720 to minimised and back gives no resize, and just the elements marked dirty
// meanwhile are rebuilt.
void UiCanvasComponent::update(uint32_t width, uint32_t height) {
    if (width == 0 && height == 0)
        return;
    // Compared before the new size overwrites the old one. The stored size starts at 0 x 0, so the
    // first real update counts as a resize.
    const bool resized = width != lastWidth || height != lastHeight;
    lastWidth = width;
    lastHeight = height;
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);

    forEachPrefetched(elements, [&](UiElement& e) {
        // Edges are distances inwards from their own side, while y grows upwards from the bottom.
        // In a 1280 x 720 window, right = 20 pixels gives x = 1260, top = 10 pixels gives y = 710,
        // and left = 50vw gives x = 640. An axis without a set edge anchors at 0, the left or
        // bottom side.
        if (e.layoutDirty || resized) {
            // left wins over right, top over bottom.
            e.anchor.x = e.left.isSet()    ? e.left.resolve(w, h)
                         : e.right.isSet() ? w - e.right.resolve(w, h)
                                           : 0.0f;
            e.anchor.y = e.top.isSet()      ? h - e.top.resolve(w, h)
                         : e.bottom.isSet() ? e.bottom.resolve(w, h)
                                            : 0.0f;
        }
        // Called for clean elements too, since the flag for changed content lives in the
        // subclasses, out of the canvas's sight. layoutDirty is cleared after the call because the
        // element still needs its value.
        e.update(e.layoutDirty, resized, width, height);
        e.layoutDirty = false;
    });
}

namespace {

// Attribute access for one UI element of a scene file, with its id for error messages. A value
// that does not parse is fatal, or, given a `problem` to fill (a check), recorded there (the first
// one) and read as the fallback.
class ElementReader {
public:
    // Keeps a reference to the node and a view of the id, so both must outlive the reader; load()
    // and check() hold them in the same loop pass. `problem` selects the mode: null stops at a bad
    // value, non-null records it.
    ElementReader(const pugi::xml_node& element, std::string_view id, std::string* problem = nullptr)
        : element(element), id(id), problem(problem) {}

    pugi::xml_attribute attribute(const char* name) const { return element.attribute(name); }

    // An absent attribute is no error and gives the fallback: UnsetEdge for edges, 0 pixels for
    // sizes. One that is present must parse.
    UiLength length(const char* name, UiLength fallback) const {
        const pugi::xml_attribute a = element.attribute(name);
        if (!a)
            return fallback;
        const std::optional<UiLength> value = parseUiLength(a.value());
        if (!value) {
            const std::string message =
                fmt::format("UI element \"{0}\": {1} \"{2}\" is not a length", id, name, a.value());
            // True when checking, so reading goes on with the fallback; when loading, the hint is
            // logged before the fatal error ends it.
            if (record(message))
                return fallback;
            ORB_ERROR("UI lengths are pixels (\"12\") or shares of the window (\"50vw\", \"10vh\")");
            FatalError(message);
        }
        return *value;
    }

    // Without the attribute the colour is opaque black, unlike an element created from code, which
    // starts transparent.
    glm::vec4 color(const char* name) const {
        const pugi::xml_attribute a = element.attribute(name);
        if (!a)
            return glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        const std::optional<glm::vec4> value = parseUiColor(a.value());
        if (!value) {
            const std::string message =
                fmt::format("UI element \"{0}\": {1} \"{2}\" is not a colour", id, name, a.value());
            if (record(message))
                return glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
            ORB_ERROR("UI colours are four numbers from 0 to 1 separated by single spaces (\"1 0.5 0 1\")");
            FatalError(message);
        }
        return *value;
    }

    // Text that is not a number gives 0.
    float lenientNumber(const char* name) const {
        // strtof reads the leading number and ignores the rest, so "3px" gives 3 and "abc" gives
        // 0. A bad line width is therefore not reported by load() or check().
        return std::strtof(element.attribute(name).as_string("0"), nullptr);
    }

    // The texture named by "texture" (path relative to the game assets), or null without one.
    // Rectangles load theirs non-sRGB with linear filtering; circles take the cache's defaults.
    Texture2D* texture(bool rectangleOptions) const {
        const std::string name = element.attribute("texture").as_string();
        if (name.empty())
            return nullptr;
        ResourceManager& cache = ResourceManager::current();
        const std::string path = gamePath(name);
        // The cache is keyed by path, so whoever loads a texture first fixes its settings: a
        // rectangle naming a file that a circle has already loaded gets it with the cache's
        // defaults.
        if (rectangleOptions && !cache.has<Texture2D>(path))
            cache.add(path, std::make_unique<Texture2D>(path, false, TextureWrap::Repeat,
                                                        TextureFilter::Linear, 1.0f));
        Texture2D* texture = cache.get<Texture2D>(path);
        if (!texture->loaded)
            ORB_ERROR("UI element \"{0}\": texture {1} could not be loaded; drawn without it", id, path);
        return texture;
    }

    // Keeps the first problem of a check; false when this reader is not checking.
    bool record(const std::string& message) const {
        // The result tells whether this reader is checking, not whether the message was kept: a
        // second problem is dropped and still returns true.
        if (!problem)
            return false;
        if (problem->empty())
            *problem = message;
        return true;
    }

private:
    const pugi::xml_node& element;
    std::string_view id;
    std::string* problem;
};

// Alignment defaults to the centre here, while an element created from code starts at left and
// top. An unknown word such as "middle" also reads as centre, without an error.
void readCommon(UiElement& e, const ElementReader& xml) {
    e.top = xml.length("top", UnsetEdge);
    e.left = xml.length("left", UnsetEdge);
    e.bottom = xml.length("bottom", UnsetEdge);
    e.right = xml.length("right", UnsetEdge);
    const std::string_view xAlign = xml.attribute("x-align").as_string("center");
    e.xAlign = xAlign == "left"    ? HorizontalAlignment::Left
               : xAlign == "right" ? HorizontalAlignment::Right
                                   : HorizontalAlignment::Center;
    const std::string_view yAlign = xml.attribute("y-align").as_string("center");
    e.yAlign = yAlign == "top"      ? VerticalAlignment::Top
               : yAlign == "bottom" ? VerticalAlignment::Bottom
                                    : VerticalAlignment::Center;
    e.zIndex = xml.attribute("z-index").as_int(0);
}

// A missing attribute means kerning is on. Otherwise the first character decides: "true", "yes"
// and "1" turn it on, while "on" and an empty value turn it off.
bool readKerning(const pugi::xml_attribute& attribute) {
    if (!attribute)
        return true;
    const char c = attribute.value()[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

} // namespace

// The fields are written without touching the dirty flags, as a new element starts out dirty and
// the next update() lays it out. Ids must also differ from those of elements already in the
// canvas.
void UiCanvasComponent::load(const pugi::xml_node& canvas) {
    for (const pugi::xml_node& child : canvas.children()) {
        const std::string_view kind = child.name();
        if (kind != "UiCircle" && kind != "UiRect" && kind != "UiText")
            continue;
        const std::string id = child.attribute("id").as_string();
        if (id.empty())
            FatalError("ID of UIElement must be set!");
        const ElementReader xml(child, id);

        if (kind == "UiCircle") {
            UiCircle& circle = insert<UiCircle>(id);
            readCommon(circle, xml);
            circle.lineWidth = xml.lenientNumber("line-width");
            circle.lineColor = xml.color("line-color");
            circle.fillColor = xml.color("fill-color");
            circle.texture = xml.texture(false);
            circle.width = xml.length("width", UiLength{});
        } else if (kind == "UiRect") {
            UiRect& rect = insert<UiRect>(id);
            readCommon(rect, xml);
            rect.lineWidth = xml.lenientNumber("line-width");
            rect.lineColor = xml.color("line-color");
            rect.fillColor = xml.color("fill-color");
            rect.texture = xml.texture(true);
            rect.width = xml.length("width", UiLength{});
            rect.height = xml.length("height", UiLength{});
        } else {
            UiText& text = insert<UiText>(id);
            readCommon(text, xml);
            text.size = xml.length("size", UiLength{});
            text.text = xml.attribute("text").as_string();
            text.color = xml.color("color");
            text.kerning = readKerning(xml.attribute("kerning"));
            const std::string font = xml.attribute("font").as_string();
            if (font.empty())
                FatalError("UIText: Font must be set!");
            text.font = ResourceManager::current().get<Font>(font);
        }
    }
}

// Stops at the first problem, leaving `tallies` with the elements counted so far. Ids are compared
// within this one canvas, whereas the tallies carry over between calls, so 3 circles here and 4 in
// another canvas on the same z-index count as 7.
std::optional<std::string> UiCanvasComponent::check(const pugi::xml_node& canvas, BatchTallies& tallies) {
    std::string problem;
    std::unordered_set<std::string> ids;
    for (const pugi::xml_node& child : canvas.children()) {
        const std::string_view kind = child.name();
        if (kind != "UiCircle" && kind != "UiRect" && kind != "UiText")
            continue;
        const std::string id = child.attribute("id").as_string();
        if (id.empty())
            return fmt::format("a <{0}> without id (ID of UIElement must be set!)", kind);
        if (!ids.insert(id).second)
            return fmt::format("UI element id \"{0}\" is used twice (ID of UIElement already used!)", id);
        const ElementReader xml(child, id, &problem);
        // Stands in for an element of any kind: readCommon() needs somewhere to write, and what is
        // wanted is the check of the four edges and the z-index.
        UiRect scratch;
        readCommon(scratch, xml);
        BatchTally& tally = tallies[scratch.zIndex];
        if (kind == "UiText") {
            // The values are discarded; the calls are made for the problem they record when an
            // attribute does not parse.
            xml.length("size", UiLength{});
            xml.color("color");
            const std::string font = child.attribute("font").as_string();
            // A font already in the cache passes without a look at the disk. Otherwise the file
            // must exist, and its contents are examined once per z-index, as later texts find the
            // name in tally.fonts. The inner `problem` hides the outer one, which xml.record()
            // still fills through its pointer.
            if (font.empty())
                xml.record(fmt::format("UI element \"{0}\": no font (UIText: Font must be set!)", id));
            else if (!ResourceManager::current().has<Font>(font) &&
                     !std::filesystem::is_regular_file(fontPath(font)))
                xml.record(
                    fmt::format("UI element \"{0}\": font \"{1}\" does not exist", id, fontPath(font)));
            else if (!ResourceManager::current().has<Font>(font) && !tally.fonts.contains(font))
                if (const std::string problem = Font::fileProblem(font); !problem.empty())
                    xml.record(fmt::format("UI element \"{0}\": {1}", id, problem));
            tally.fonts.insert(font);
            // Printable characters other than the space draw a quad.
            for (const char c : std::string_view(child.attribute("text").as_string()))
                tally.glyphs += c > ' ' && c < 127;
        } else {
            xml.color("line-color");
            xml.color("fill-color");
            xml.length("width", UiLength{});
            if (kind == "UiRect")
                xml.length("height", UiLength{});
            ++(kind == "UiRect" ? tally.rects : tally.circles);
            // Counts distinct names. An unloadable texture is not a problem here, because load()
            // logs it and carries on.
            if (const std::string texture = child.attribute("texture").as_string(); !texture.empty())
                tally.textures.insert(texture);
        }
        // Tested after the whole element is read, so a bad attribute is reported ahead of an
        // exceeded limit.
        if (!problem.empty())
            return problem;
        // A quad takes six indices, so an index limit of 600 would allow 100 quads. Each kind has
        // its own index list and is compared separately; exactly MaxQuads still passes.
        constexpr uint32_t MaxQuads = MaxUiIndicesPerKind / 6;
        if (tally.circles > MaxQuads || tally.rects > MaxQuads || tally.glyphs > MaxQuads)
            return fmt::format("more than {0} circles, rectangles or text characters on z-index {1} (at UI "
                               "element \"{2}\"): more than one batch can draw",
                               MaxQuads, scratch.zIndex, id);
        if (tally.textures.size() > MaxUiTextures || tally.fonts.size() > MaxUiFonts)
            return fmt::format("more than {0} textures or {1} fonts on z-index {2} (at UI element \"{3}\")",
                               MaxUiTextures, MaxUiFonts, scratch.zIndex, id);
    }
    return std::nullopt;
}

namespace {

// The slot of a GL texture name in a batch's slot list, appended when new. The count may end
// one above the limit; the caller's check turns that into the fatal error.
template <std::size_t N>
float slotOf(uint32_t name, std::array<uint32_t, N>& slots, uint32_t& count) {
    // With names 7 and 9 stored, 9 returns slot 1, while 12 is written at index 2, returns 2 and
    // raises the count to 3. The write comes before any limit check, so the array needs room for
    // one name past the limit.
    for (uint32_t i = 0; i < count; ++i)
        if (slots[i] == name)
            return static_cast<float>(i);
    slots[count] = name;
    return static_cast<float>(count++);
}

// The indices of the whole quads among `vertexCount` vertices.
uint32_t quadIndices(std::size_t vertexCount) {
    // Dividing first drops an incomplete quad: 8 vertices give 12 indices, 7 give 6.
    return static_cast<uint32_t>(vertexCount / 4 * 6);
}

// A circle's or rectangle's quads, added to its kind's list in the batch.
template <typename Shape, typename Vertex>
void addShape(const Shape& shape, UiBatch& batch, std::vector<Vertex>& vertices, uint32_t& indexCount) {
    // Slot -1 marks a shape without a texture. Colours, size and line width are repeated in each
    // vertex, so shapes that differ in them can share one batch.
    const float slot = shape.texture ? slotOf(shape.texture->id, batch.textures, batch.textureCount) : -1.0f;
    for (const glm::vec4& v : shape.vertexList)
        vertices.push_back(Vertex{v, shape.lineColor, shape.fillColor, shape.size, shape.lineWidth, slot});
    // Six indices per quad pushed: an element never laid out (a window of size 0) has none.
    indexCount += quadIndices(shape.vertexList.size());
}

} // namespace

// Elements arrive in the map's hash order, so creation order does not decide which of two
// overlapping elements on one z-index is drawn on top; different z-indices do.
void UiCanvasComponent::addToBatches(Renderer& renderer) {
    UiBatch* batch = nullptr;
    int32_t batchZ = 0;
    forEachPrefetched(elements, [&](const UiElement& element) {
        // The batch is looked up again when the z-index changes. The null test is needed because
        // batchZ starts at 0, a valid z-index.
        if (!batch || element.zIndex != batchZ) {
            batchZ = element.zIndex;
            // The cast makes negative z-indices the largest keys: -1 becomes 4294967295, which
            // puts it after all non-negative ones.
            batch = &renderer.uiBatch(static_cast<uint32_t>(batchZ));
        }

        switch (element.type) {
        case UiElementType::Circle:
            addShape(static_cast<const UiCircle&>(element), *batch, batch->circleVertices,
                     batch->circleIndexCount);
            break;
        case UiElementType::Rect:
            addShape(static_cast<const UiRect&>(element), *batch, batch->rectVertices, batch->rectIndexCount);
            break;
        case UiElementType::Text: {
            const auto& text = static_cast<const UiText&>(element);
            // A text created from code has no font until one is assigned; it is skipped before the
            // atlas is read and takes no slot.
            if (!text.font)
                break;
            const float slot = slotOf(text.font->atlas->id, batch->fonts, batch->fontCount);
            for (const glm::vec4& v : text.vertexList)
                batch->textVertices.push_back(TextVertex{v, text.color, slot});
            batch->textIndexCount += text.indexCount;
            break;
        }
        }
        // Runs after each element, which adds at most one texture or font name, so a slot list is
        // caught as soon as it is one over its limit.
        checkUiBatchLimits(*batch);
    });
}

} // namespace OrbEngine
