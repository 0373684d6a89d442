// GPU programs built from GLSL files under assets/engine/shaders/. A graphics program named N
// is made of N_vertex.glsl, N_fragment.glsl and, when present, N_geometry.glsl; a compute
// program of N_comp.glsl. `#include "file"` directives in a stage file are expanded once (the
// included text is not searched again). Programs are resources of the shader caches and live
// until process exit; uniform locations are looked up once per name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ResourceManager.h"

namespace OrbEngine {

// What the include expansion of one stage text produced.
struct IncludeDirective {
    std::string text; // the whole matched directive
    std::string path; // the captured path, relative to the shaders folder
};

// The include directives of `source` in order of appearance.
std::vector<IncludeDirective> findIncludes(const std::string& source);
// Expands the directives of `source` (one level); a missing or empty include is fatal
// ("Unable to load Shader: <path>").
std::string expandIncludes(const std::string& source);
// Reads "shaders/<name>_<stage>.glsl" under the engine assets and expands its includes; empty
// when the file is missing.
std::string loadShaderStage(const std::string& name, const std::string& stage);

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // The location of an active uniform; a uniform the program lacks (also one the compiler
    // removed because nothing reads it) is fatal ("Uniform doesn't exist! Uniform:<name>").
    int32_t uniformLocation(const std::string& uniform);

    std::string name;
    uint32_t program = 0;
    std::unordered_map<std::string, int32_t> uniformLocations;

protected:
    // Compiles one stage, reports failures at error level ("<label> ERROR: <log>") and attaches
    // it whether or not it compiled.
    void compileAndAttach(uint32_t type, const std::string& source, const char* label);
    void linkAndCheck();
};

class Shader : public ShaderProgram {
public:
    explicit Shader(const std::string& name);
};

class ComputeShader : public ShaderProgram {
public:
    explicit ComputeShader(const std::string& name);
};

template <>
std::unique_ptr<Shader> loadResource<Shader>(const std::string& key);
template <>
std::unique_ptr<ComputeShader> loadResource<ComputeShader>(const std::string& key);

} // namespace OrbEngine
