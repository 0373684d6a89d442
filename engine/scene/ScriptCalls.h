// The boundary between the engine and game scripts. The engine itself uses no exceptions, but a
// script, or a library it calls, may throw; every call into a script (creation, updates, events,
// contacts, destruction) goes through callScript, so an exception stops here instead of reaching
// std::terminate without a word.
//
// What happens then: normally a fatal error naming the scene file, the script, its entity, the
// operation and the exception's message. While a reload builds a scene (Scene::reloadBuild), the
// first such problem is kept in the scene instead, and the reload discards it and keeps the
// running scene.
#pragma once

#include <exception>
#include <string>

namespace OrbEngine {

class NativeScript;

// Reports an exception that left `operation` ("onCreate", "onUpdate", ...) of `script`.
void scriptThrew(NativeScript& script, const char* operation, const std::string& what);

template <typename F>
void callScript(NativeScript& script, const char* operation, F&& call) {
    try {
        call();
    } catch (const std::exception& exception) {
        scriptThrew(script, operation, exception.what());
    } catch (...) {
        scriptThrew(script, operation, "an exception that is not a std::exception");
    }
}

} // namespace OrbEngine
