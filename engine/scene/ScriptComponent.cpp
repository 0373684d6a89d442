/*
 * Passes events and removal to an entity's script through callScript, and turns an exception
 * caught there into one message. That message goes to the script's scene when it has one,
 * otherwise straight to FatalError. The NativeScript helpers below reach the scene through the
 * script's own pointer: lookups run at once, while destruction is handed to the scene's defer.
 */
#include "engine/scene/ScriptComponent.h"

#include "engine/core/Log.h"
#include "engine/scene/NativeScript.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScriptCalls.h"

namespace OrbEngine {

void ScriptComponent::onRemove(Scene&) {
    // Keep the script alive through the call: onDestroy may change the component array.
    if (std::shared_ptr<NativeScript> keep = script)
        callScript(*keep, "onDestroy", [&] { keep->onDestroy(); });
}

void ScriptComponent::onEvent(Event& event) {
    if (!script)
        return;
    NativeScript& s = *script;
    dispatchEvent<MouseScrolledEvent>(event, [&](MouseScrolledEvent& e) {
        callScript(s, "onMouseScrolled", [&] { s.onMouseScrolled(e); });
    });
    dispatchEvent<MouseButtonPressedEvent>(event, [&](MouseButtonPressedEvent& e) {
        callScript(s, "onMouseButtonPressed", [&] { s.onMouseButtonPressed(e); });
    });
    dispatchEvent<MouseMovedEvent>(
        event, [&](MouseMovedEvent& e) { callScript(s, "onMouseMoved", [&] { s.onMouseMoved(e); }); });
    dispatchEvent<KeyPressedEvent>(
        event, [&](KeyPressedEvent& e) { callScript(s, "onKeyPressed", [&] { s.onKeyPressed(e); }); });
    dispatchEvent<WindowFocusEvent>(
        event, [&](WindowFocusEvent& e) { callScript(s, "onWindowFocus", [&] { s.onWindowFocus(e); }); });
    dispatchEvent<GamepadButtonPressedEvent>(event, [&](GamepadButtonPressedEvent& e) {
        callScript(s, "onGamepadButtonPressed", [&] { s.onGamepadButtonPressed(e); });
    });
    dispatchEvent<GamepadConnectionEvent>(event, [&](GamepadConnectionEvent& e) {
        callScript(s, "onGamepadConnection", [&] { s.onGamepadConnection(e); });
    });
}

void scriptThrew(NativeScript& script, const char* operation, const std::string& what) {
    std::string where = "script \"" + script.scriptName + "\"";
    Scene* owner = script.scene;
    if (owner) {
        std::string id;
        // The map is keyed by name, so the entity's id takes a scan over all names; an entity
        // without one is reported with an empty id. A full message reads: main: script "Door" of
        // entity 7 (id "door") threw in onUpdate: bad key.
        for (const auto& [name, entity] : owner->entityNames)
            if (entity == script.entity)
                id = name;
        where = owner->name + ": " + where + " of entity " + std::to_string(script.entity) + " (id \"" + id +
                "\")";
    }
    const std::string message = where + " threw in " + operation + ": " + what;
    if (owner)
        owner->failBuild(message);
    else
        FatalError(message);
}

// The lambda captures the scene pointer and target by value, not the script, so it does not depend
// on this script still existing when it runs. The existence check covers a target that has gone by
// then.
void NativeScript::destroyEntity(Entity target) {
    Scene* owner = scene;
    owner->defer([owner, target] {
        if (owner->exists(target))
            owner->destroyEntity(target);
    });
}

// Needs scene to be set, as destroyEntity and getTag do; ScriptRegistry::create fills in only
// scriptName.
Entity NativeScript::findEntity(const std::string& name) const {
    return scene->findEntity(name);
}

std::string NativeScript::getTag(Entity target) const {
    return scene->getTag(target);
}

} // namespace OrbEngine
