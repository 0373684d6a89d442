// Delivery of physics reports to scripts.
#pragma once

#include <memory>

#include "engine/scene/NativeScript.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScriptComponent.h"

namespace OrbEngine {

// Calls the callback of the target entity's script with `other`; entities without a script are
// skipped. The script is held by a copy of its pointer: the callback may add components and
// move the script component.
inline void notifyScript(Scene& scene, Entity target, void (NativeScript::*callback)(Entity), Entity other) {
    ScriptComponent* component = scene.tryGet<ScriptComponent>(target);
    if (!component || !component->script)
        return;
    std::shared_ptr<NativeScript> script = component->script;
    ((*script).*callback)(other);
}

} // namespace OrbEngine
