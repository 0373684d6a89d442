#include "engine/scene/ScriptComponent.h"

#include "engine/scene/NativeScript.h"
#include "engine/scene/Scene.h"

namespace OrbEngine {

void ScriptComponent::onRemove(Scene&) {
    // Keep the script alive through the call: onDestroy may change the component array.
    if (std::shared_ptr<NativeScript> keep = script)
        keep->onDestroy();
}

void ScriptComponent::onEvent(Event& event) {
    if (!script)
        return;
    NativeScript& s = *script;
    dispatchEvent<MouseScrolledEvent>(event, [&](MouseScrolledEvent& e) { s.onMouseScrolled(e); });
    dispatchEvent<MouseButtonPressedEvent>(event,
                                           [&](MouseButtonPressedEvent& e) { s.onMouseButtonPressed(e); });
    dispatchEvent<MouseMovedEvent>(event, [&](MouseMovedEvent& e) { s.onMouseMoved(e); });
    dispatchEvent<KeyPressedEvent>(event, [&](KeyPressedEvent& e) { s.onKeyPressed(e); });
    dispatchEvent<WindowFocusEvent>(event, [&](WindowFocusEvent& e) { s.onWindowFocus(e); });
}

void NativeScript::destroyEntity(Entity target) {
    Scene* owner = scene;
    owner->defer([owner, target] {
        if (owner->exists(target))
            owner->destroyEntity(target);
    });
}

Entity NativeScript::findEntity(const std::string& name) const {
    return scene->findEntity(name);
}

std::string NativeScript::getTag(Entity target) const {
    return scene->getTag(target);
}

} // namespace OrbEngine
