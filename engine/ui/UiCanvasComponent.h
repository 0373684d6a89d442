// A canvas of 2D UI elements (circles, rectangles, texts) keyed by their string id, laid out
// against the window once per frame by update(). The canvas owns its elements:
// removeElement() and the canvas's destruction destroy them, which invalidates pointers and
// references handed out for them. Elements are held by pointer, so moving the canvas (the
// component store does when it grows) keeps them where they are. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/renderer/UiBatch.h"
#include "engine/ui/UiCircle.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace pugi {
class xml_node;
}

namespace OrbEngine {

class UiCanvasComponent : public Component, public UiCanvasSource {
public:
    UiCanvasComponent();
    ~UiCanvasComponent() override;
    UiCanvasComponent(UiCanvasComponent&&) noexcept;
    UiCanvasComponent& operator=(UiCanvasComponent&&) noexcept;

    // Adds the laid-out elements to the renderer's batches of their z-indices, in storage order.
    void addToBatches(Renderer& renderer) override;

    // Adds the UiCircle, UiRect and UiText children of a scene file's canvas element, in
    // document order; other children are ignored. A missing or empty id, an id already used,
    // a text without font, or a length or colour that does not parse is fatal.
    void load(const pugi::xml_node& element);
    // What one z-index's draw batch would hold, summed over a scene's canvases by check().
    struct BatchTally {
        uint32_t circles = 0, rects = 0, glyphs = 0;
        std::set<std::string> textures, fonts;
    };
    using BatchTallies = std::map<int32_t, BatchTally>;
    // What load() would stop at, or the renderer once the elements are drawn (too many elements,
    // textures or fonts on one z-index, counted in `tallies` across the scene's canvases), as a
    // message naming the element, attribute and value; nothing when the canvas would load and
    // draw. Creates nothing, loads no texture or font (a font file must exist).
    static std::optional<std::string> check(const pugi::xml_node& element, BatchTallies& tallies);

    // Lays out and rebuilds what changed; nothing at a 0 x 0 window (minimised), which also
    // keeps the dirty flags.
    void update(uint32_t width, uint32_t height);

    // New elements with the initial values of a script-created element (top-left aligned,
    // transparent colours, no edges set). An id already present keeps its element and is fatal
    // ("ID of UIElement already used!").
    UiCircle& createCircle(const std::string& id);
    // A new rectangle, as createCircle.
    UiRect& createRect(const std::string& id);
    // A new text, as createCircle.
    UiText& createText(const std::string& id);

    // Destroys the element when present; nothing otherwise.
    void removeElement(const std::string& id);
    // Whether an element has that id.
    bool contains(const std::string& id) const { return elements.contains(id); }

    // The element under id as a UiCircle, UiRect or UiText; null when absent or of another kind.
    template <typename T>
    T* get(const std::string& id) {
        auto it = elements.find(id);
        if (it == elements.end() || it->second->type != T::Kind)
            return nullptr;
        return static_cast<T*>(it->second.get());
    }

    std::unordered_map<std::string, std::unique_ptr<UiElement>> elements;
    uint32_t lastWidth = 0; // window size of the last update
    uint32_t lastHeight = 0;

private:
    template <typename T>
    T& insert(const std::string& id);
};

} // namespace OrbEngine
