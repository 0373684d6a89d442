#include "engine/ui/UiCanvasComponent.h"

namespace OrbEngine {

class UiElement {
public:
    virtual ~UiElement() = default;
};

UiCanvasComponent::UiCanvasComponent() = default;
UiCanvasComponent::~UiCanvasComponent() = default;
UiCanvasComponent::UiCanvasComponent(UiCanvasComponent&&) noexcept = default;
UiCanvasComponent& UiCanvasComponent::operator=(UiCanvasComponent&&) noexcept = default;

void UiCanvasComponent::update(uint32_t width, uint32_t height) {
    if (width == 0 && height == 0)
        return;
    lastWidth = width;
    lastHeight = height;
}

} // namespace OrbEngine

#include "engine/scene/Scene.h"

namespace OrbEngine {

UiCanvasComponent& Scene::createCanvas(Entity entity, const pugi::xml_node&) {
    UiCanvasComponent component;
    component.entity = entity;
    return components->add(std::move(component));
}

} // namespace OrbEngine
