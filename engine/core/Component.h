// Base of every component type that scenes hold (the scene registers each type). A component
// belongs to exactly one entity of one scene; onRemove runs once when that entity is destroyed, just before
// the component is removed (not when a whole scene is destroyed, which only runs destructors).
#pragma once

#include "engine/core/Entity.h"

namespace OrbEngine {

class Scene;

class Component {
public:
    virtual ~Component() = default;
    // Called by no engine code; kept for component types that want a hook of their own.
    virtual void onAttach() {}
    // Releases what the component holds outside itself (GPU or physics objects, sound voices) when its entity
    // is destroyed in `scene`; empty by default.
    virtual void onRemove(Scene& scene) { (void)scene; }

    Entity entity = NullEntity;
};

} // namespace OrbEngine
