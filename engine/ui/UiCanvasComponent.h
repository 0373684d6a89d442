// A canvas of 2D UI elements (circles, rectangles, texts) keyed by their string id. The canvas
// owns its elements: removeElement() and the canvas's destruction destroy them, which
// invalidates pointers handed out for them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/scene/Component.h"

namespace OrbEngine {

class UiElement;

class UiCanvasComponent : public Component {
public:
    UiCanvasComponent();
    ~UiCanvasComponent() override;
    UiCanvasComponent(UiCanvasComponent&&) noexcept;
    UiCanvasComponent& operator=(UiCanvasComponent&&) noexcept;

    // Lays out and rebuilds what changed; nothing at a 0 x 0 window (minimised).
    void update(uint32_t width, uint32_t height);

    std::unordered_map<std::string, std::unique_ptr<UiElement>> elements;
    uint32_t lastWidth = 0;
    uint32_t lastHeight = 0;
};

} // namespace OrbEngine
