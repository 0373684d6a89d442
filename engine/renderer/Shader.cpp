#include "engine/renderer/Shader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <epoxy/gl.h>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/GLContext.h"

namespace OrbEngine {

namespace {
std::string readShaderFile(const std::string& relative) {
    // A missing stage file is normal (no geometry stage); only include targets report.
    const std::string path = enginePath("shaders/" + relative);
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return readFile(path);
    }
    return {};
}
} // namespace

// The matches of the ECMAScript expression #include\s+"(.*)" in order, found without std::regex:
// its backtracking matcher recurses once per character of a line, and a long line after an
// include overflowed the stack. The white space may span lines; the path runs to the last double
// quote before the end of its line (the dot matches anything but CR and LF).
std::vector<IncludeDirective> findIncludes(const std::string& source) {
    static constexpr std::string_view keyword = "#include";
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    std::vector<IncludeDirective> found;
    std::size_t from = 0;
    for (std::size_t at; (at = source.find(keyword, from)) != std::string::npos;) {
        std::size_t quote = at + keyword.size();
        while (quote < source.size() && isSpace(source[quote]))
            ++quote;
        const std::size_t lineEnd = source.find_first_of("\r\n", quote + 1);
        const std::size_t closing =
            quote == at + keyword.size() || quote >= source.size() || source[quote] != '"'
                ? std::string::npos
                : source.rfind('"', lineEnd == std::string::npos ? std::string::npos : lineEnd - 1);
        if (closing == std::string::npos || closing <= quote) {
            from = at + 1;
            continue;
        }
        found.push_back({source.substr(at, closing + 1 - at), source.substr(quote + 1, closing - quote - 1)});
        from = closing + 1;
    }
    return found;
}

std::string expandIncludes(const std::string& source) {
    std::string text = source;
    for (const IncludeDirective& directive : findIncludes(source)) {
        const std::string included = readShaderFile(directive.path);
        if (included.empty())
            FatalError("Unable to load Shader: " + directive.path);
        const auto at = text.find(directive.text);
        if (at != std::string::npos)
            text.replace(at, directive.text.size(), included);
    }
    return text;
}

std::string loadShaderStage(const std::string& name, const std::string& stage) {
    const std::string source = readShaderFile(name + "_" + stage + ".glsl");
    return source.empty() ? source : expandIncludes(source);
}

ShaderProgram::~ShaderProgram() {
    if (program && GLContext::alive())
        glDeleteProgram(program);
}

int32_t ShaderProgram::uniformLocation(const std::string& uniform) {
    if (auto it = uniformLocations.find(uniform); it != uniformLocations.end())
        return it->second;
    const GLint location = glGetUniformLocation(program, uniform.c_str());
    if (location == -1) {
        ORB_ERROR("Program \"{0}\" has no active uniform \"{1}\"", name, uniform);
        FatalError("Uniform doesn't exist! Uniform:" + uniform);
    }
    uniformLocations.emplace(uniform, location);
    return location;
}

void ShaderProgram::compileAndAttach(uint32_t type, const std::string& source, const char* label) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        log.resize(std::strlen(log.c_str()));
        ORB_ERROR("{0} ERROR: {1}", label, log);
    }
    glAttachShader(program, shader);
}

void ShaderProgram::linkAndCheck() {
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        log.resize(std::strlen(log.c_str()));
        ORB_ERROR("PROGRAM ERROR: {0}", log);
    }
}

Shader::Shader(const std::string& programName) {
    name = programName;
    const std::string vertex = loadShaderStage(programName, "vertex");
    const std::string fragment = loadShaderStage(programName, "fragment");
    const std::string geometry = loadShaderStage(programName, "geometry");
    program = glCreateProgram();
    if (!vertex.empty())
        compileAndAttach(GL_VERTEX_SHADER, vertex, "VERTEX");
    if (!fragment.empty())
        compileAndAttach(GL_FRAGMENT_SHADER, fragment, "FRAGMENT");
    if (!geometry.empty())
        compileAndAttach(GL_GEOMETRY_SHADER, geometry, "GEOMETRY");
    linkAndCheck();
}

ComputeShader::ComputeShader(const std::string& programName) {
    name = programName;
    const std::string compute = loadShaderStage(programName, "comp");
    program = glCreateProgram();
    compileAndAttach(GL_COMPUTE_SHADER, compute, "COMPUTE");
    linkAndCheck();
}

template <>
std::unique_ptr<Shader> loadResource<Shader>(const std::string& key) {
    return std::make_unique<Shader>(key);
}

template <>
std::unique_ptr<ComputeShader> loadResource<ComputeShader>(const std::string& key) {
    return std::make_unique<ComputeShader>(key);
}

} // namespace OrbEngine
