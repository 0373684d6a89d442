// GPU programs built from GLSL files under assets/engine/shaders/. A graphics program named N
// is made of N_vertex.glsl, N_fragment.glsl and, when present, N_geometry.glsl; a compute
// program of N_comp.glsl. `#include "file"` directives in a stage file are expanded once (the
// included text is not searched again). A variant of a program is named "N:A,B": the files of N
// with `#define A 1` and `#define B 1` after each stage's version line ("N:" has no macros; see
// shaderVariantName).
// Programs are resources of the shader caches and live until process exit; uniform locations
// are looked up once per name. A reload rebuilds the GL program inside the same object, so
// pointers to it stay valid; it replaces `program` and the uniform locations (callers look them
// up through uniformLocation, never keep them across a reload).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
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

// The cache name of the variant of program `files` built with the given macros defined
// ("pbr:ORB_SHADOWS,...", "pbr:" without any).
std::string shaderVariantName(const std::string& files, const std::vector<std::string>& defines);

// One stage's text after include expansion, with where each part of it came from, so that
// compiler messages can name the file and line.
struct StageSource {
    std::string text;
    struct Segment {
        std::size_t offset = 0; // where the part starts in `text`
        std::string file;       // e.g. "shaders/pbr_fragment.glsl"
        uint32_t line = 1;      // the file's line at that offset
    };
    std::vector<Segment> segments; // by offset
    // The file and line that line `line` (from 1) of `text` came from.
    std::pair<std::string, uint32_t> locate(uint32_t line) const;
};

// Reads and expands one stage as loadShaderStage does, without ending the process: a missing or
// empty include target gives nothing and a `problem` naming the including file and the path.
// A missing stage file gives an empty text. `defines` are put after the version line.
std::optional<StageSource> readStageSource(const std::string& name, const std::string& stage,
                                           std::string& problem,
                                           const std::vector<std::string>& defines = {});

// A compiler's or linker's log with each source position ("0:12(5)", "0(12)", "0:12:") replaced by
// the file and line it stands for, its lines joined by " / " into one line.
std::string mapCompilerLog(const std::string& log, const StageSource& source);

class ShaderProgram {
public:
    enum class Kind { Graphics, Compute };

    explicit ShaderProgram(Kind kind) : kind(kind) {}
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // The location of an active uniform; a uniform the program lacks (also one the compiler
    // removed because nothing reads it) is fatal ("Uniform doesn't exist! Uniform:<name>"). A
    // variant may leave out a uniform its files declare (its macros turn off what reads it): that
    // one's location is -1, which glUniform* calls ignore.
    int32_t uniformLocation(const std::string& uniform);

    enum class ReloadResult { Rebuilt, Unchanged, Failed };
    // Builds the program again from its files. Unchanged files keep the program as it is. A
    // stage that does not compile, a program that does not link, a missing include, or a build
    // that no longer offers what the previous one did (a uniform gone or of another type, a block
    // member moved, a uniform or storage block of another size or binding: the engine may look a
    // uniform up first long after the reload, and writes its buffers with fixed layouts) logs one
    // error line (the file and line for compiler messages) and keeps the previous program;
    // nothing here ends the process. A block the new build no longer reads may go.
    ReloadResult reload();

    std::string name;                 // the cache name, a variant's with its macros
    std::string files;                // N of the stage files N_<stage>.glsl
    std::vector<std::string> defines; // a variant's macros, in order
    bool variant = false;             // named "files:..."; may leave out uniforms its files declare
    uint32_t program = 0;
    std::unordered_map<std::string, int32_t> uniformLocations;
    const Kind kind;
    std::size_t sourceDigest = 0; // of the stage texts the program was built from

protected:
    // Compiles one stage, reports failures at error level ("<label> ERROR: <log>") and attaches
    // it whether or not it compiled.
    void compileAndAttach(uint32_t type, const std::string& source, const char* label);
    void linkAndCheck();
    // Splits the cache name into files and defines, and reads the stage text as built.
    void setName(const std::string& cacheName);
    std::string stageText(const std::string& stage);
    // Uniform names the stage texts declare (variants only): what uniformLocation may find inactive.
    std::vector<std::string> declaredUniforms;
};

class Shader : public ShaderProgram {
public:
    explicit Shader(const std::string& name);
};

class ComputeShader : public ShaderProgram {
public:
    explicit ComputeShader(const std::string& name);
};

// What reloadShaders did, program by program.
struct ShaderReloadReport {
    uint32_t rebuilt = 0;
    uint32_t unchanged = 0;
    uint32_t failed = 0; // each logged one error line and kept its previous program
};

// Reloads every cached Shader and ComputeShader (ShaderProgram::reload) and logs a summary line.
// Maps computed at load time (the sky's lighting) are not computed again.
ShaderReloadReport reloadShaders(ResourceManager& resources);

template <>
std::unique_ptr<Shader> loadResource<Shader>(const std::string& key);
template <>
std::unique_ptr<ComputeShader> loadResource<ComputeShader>(const std::string& key);

} // namespace OrbEngine
