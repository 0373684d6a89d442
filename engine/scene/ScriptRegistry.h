// Script classes by name. The entry point registers every game script before the first scene
// loads; scene files and code create scripts by name. The first factory registered under a
// name wins.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace OrbEngine {

class NativeScript;

class ScriptRegistry {
public:
    // The first registry alive becomes the current one (the engine context's).
    ScriptRegistry();
    ~ScriptRegistry();
    ScriptRegistry(const ScriptRegistry&) = delete;
    ScriptRegistry& operator=(const ScriptRegistry&) = delete;
    // Fatal when no registry exists.
    static ScriptRegistry& current();

    using Factory = std::function<std::shared_ptr<NativeScript>()>;

    // Returns false (and keeps the first factory) when the name is taken.
    bool registerScript(const std::string& name, Factory factory);

    // Registers script class T under `name`, made with its default constructor.
    template <typename T>
    bool registerScript(const std::string& name) {
        return registerScript(name, [] { return std::shared_ptr<NativeScript>(std::make_shared<T>()); });
    }

    // Whether a script is registered under `name`.
    bool contains(const std::string& name) const { return factories.contains(name); }

    // A new instance; an unregistered name is fatal ("Script not registered: <name>"), and so is
    // a factory that returns no script ("Script factory returned no script: <name>").
    std::shared_ptr<NativeScript> create(const std::string& name) const;

    std::unordered_map<std::string, Factory> factories;
};

} // namespace OrbEngine
