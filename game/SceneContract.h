// What the game's scripts need from their scene files: a named entity with a component of some
// kind, a UI element of some kind. The require functions are used where a script first needs it:
// a scene that does not provide it stops with a fatal error naming the scene, the id and the
// expected kind. The check functions are for onCreate: they report the same, except while a reload
// builds the scene, when the reload keeps the running scene and the script returns early.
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

// Whether the entity named `id` has a component of kind T; when not, reported through
// Scene::failBuild (fatal, except while a reload builds the scene).
template <typename T>
bool checkComponent(OrbEngine::Scene& scene, const std::string& id, const char* kind) {
    const OrbEngine::Entity entity = scene.findEntity(id);
    if (scene.exists(entity) && scene.tryGet<T>(entity))
        return true;
    scene.failBuild(scene.name + (scene.exists(entity) ? ": entity \"" + id + "\" needs a " + kind
                                                       : ": needs an entity with id \"" + id + "\""));
    return false;
}

// Whether a canvas of `scene` has a UI element `id` of kind T; reported as checkComponent does.
template <typename T>
bool checkElement(OrbEngine::Scene& scene, OrbEngine::UiCanvasComponent& canvas, const std::string& id,
                  const char* kind) {
    if (canvas.get<T>(id))
        return true;
    scene.failBuild(scene.name + ": the canvas needs a " + kind + " with id \"" + id + "\"" +
                    (canvas.contains(id) ? " (it has another kind of element under that id)" : ""));
    return false;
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
