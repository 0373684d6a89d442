/*
 * Maps script names to factories and builds named instances from them. A file-local pointer holds
 * the current registry: a constructor claims it only when it is free, and a destructor clears it
 * only when it points to itself.
 */
#include "engine/scene/ScriptRegistry.h"

#include "engine/core/Log.h"
#include "engine/scene/NativeScript.h"

namespace OrbEngine {

namespace {
ScriptRegistry* currentRegistry = nullptr;
} // namespace

ScriptRegistry::ScriptRegistry() {
    if (!currentRegistry)
        currentRegistry = this;
}

ScriptRegistry::~ScriptRegistry() {
    if (currentRegistry == this)
        currentRegistry = nullptr;
}

ScriptRegistry& ScriptRegistry::current() {
    if (!currentRegistry)
        FatalError("No script registry: the engine context has not been created");
    return *currentRegistry;
}

bool ScriptRegistry::registerScript(const std::string& name, Factory factory) {
    return factories.try_emplace(name, std::move(factory)).second;
}

std::shared_ptr<NativeScript> ScriptRegistry::create(const std::string& name) const {
    auto it = factories.find(name);
    if (it == factories.end())
        FatalError("Script not registered: " + name);
    // Calling an empty std::function would throw, so an empty factory becomes null and ends in the
    // error below.
    std::shared_ptr<NativeScript> script = it->second ? it->second() : nullptr;
    if (!script)
        FatalError("Script factory returned no script: " + name);
    // Set after construction, so a script's constructor cannot read it yet.
    script->scriptName = name;
    return script;
}

} // namespace OrbEngine
