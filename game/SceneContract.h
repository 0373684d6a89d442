// What the game's scripts need from their scene files, checked where they first use it: a named
// entity with a component of some kind, a UI element of some kind. A scene that does not
// provide it stops with a fatal error naming the scene, the id and the expected kind.
#pragma once

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/UiCanvasComponent.h"

namespace Game {

// The entity named `id`; fatal when the scene has none.
OrbEngine::Entity requireEntity(OrbEngine::Scene& scene, const std::string& id);

// The component of kind T on the entity named `id`.
template <typename T>
T& requireComponent(OrbEngine::Scene& scene, const std::string& id, const char* kind) {
    const OrbEngine::Entity entity = requireEntity(scene, id);
    if (T* component = scene.tryGet<T>(entity))
        return *component;
    OrbEngine::FatalError(scene.name + ": entity \"" + id + "\" needs a " + kind);
}

// The UI element `id` of kind T on a canvas of `scene`.
template <typename T>
T& requireElement(OrbEngine::Scene& scene, OrbEngine::UiCanvasComponent& canvas, const std::string& id,
                  const char* kind) {
    if (T* element = canvas.get<T>(id))
        return *element;
    OrbEngine::FatalError(scene.name + ": the canvas needs a " + kind + " with id \"" + id + "\"" +
                          (canvas.contains(id) ? " (it has another kind of element under that id)" : ""));
}

} // namespace Game
