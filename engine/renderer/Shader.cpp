#include "engine/renderer/Shader.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <span>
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

namespace {

// The last segment starting at or before `offset`.
std::size_t segmentAt(const StageSource& source, std::size_t offset) {
    std::size_t index = 0;
    for (std::size_t i = 0; i < source.segments.size(); ++i)
        if (source.segments[i].offset <= offset)
            index = i;
    return index;
}

uint32_t fileLineAt(const StageSource& source, std::size_t offset) {
    const StageSource::Segment& segment = source.segments[segmentAt(source, offset)];
    const auto newlines = std::count(source.text.begin() + static_cast<std::ptrdiff_t>(segment.offset),
                                     source.text.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
    return segment.line + static_cast<uint32_t>(newlines);
}

// Replaces text[at, at + length) by `included`, which came from `file`, keeping the segments.
void replaceTracked(StageSource& source, std::size_t at, std::size_t length, const std::string& included,
                    const std::string& file) {
    const std::size_t end = at + length;
    const StageSource::Segment after{at + included.size(), source.segments[segmentAt(source, end)].file,
                                     fileLineAt(source, end)};
    std::vector<StageSource::Segment> segments;
    segments.reserve(source.segments.size() + 2);
    for (const StageSource::Segment& segment : source.segments)
        if (segment.offset < at)
            segments.push_back(segment);
    segments.push_back({at, file, 1});
    segments.push_back(after);
    for (const StageSource::Segment& segment : source.segments)
        if (segment.offset > end)
            segments.push_back({segment.offset - length + included.size(), segment.file, segment.line});
    source.text.replace(at, length, included);
    source.segments = std::move(segments);
}

// Expands the includes of `source.text` (one level, each directive's first occurrence replaced
// in turn). A missing or empty target is fatal without `problem`, and ends the expansion with
// `problem` set otherwise.
bool expandTracked(StageSource& source, std::string* problem) {
    const std::string original = source.text;
    for (const IncludeDirective& directive : findIncludes(original)) {
        const std::string included = readShaderFile(directive.path);
        if (included.empty()) {
            if (!problem)
                FatalError("Unable to load Shader: " + directive.path);
            *problem = source.segments.front().file + ": #include \"" + directive.path +
                       "\": no such file under assets/engine/shaders/, or it is empty";
            return false;
        }
        const auto at = source.text.find(directive.text);
        if (at != std::string::npos)
            replaceTracked(source, at, directive.text.size(), included, "shaders/" + directive.path);
    }
    return true;
}

// `#define NAME 1` lines for a variant's macros.
std::string defineLines(const std::vector<std::string>& defines) {
    std::string lines;
    for (const std::string& define : defines)
        lines += "#define " + define + " 1\n";
    return lines;
}

// Where a variant's macros go: after the stage's first line, the version line (nothing may come
// before it).
std::size_t afterVersionLine(const std::string& text) {
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? text.size() : end + 1;
}

// The names a stage text declares as plain uniforms ("uniform <type> <name>"), block members
// and the like aside.
void collectDeclaredUniforms(const std::string& text, std::vector<std::string>& names) {
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    static constexpr std::string_view keyword = "uniform";
    for (std::size_t at = text.find(keyword); at != std::string::npos; at = text.find(keyword, at + 1)) {
        const std::size_t end = at + keyword.size();
        if ((at > 0 && isWord(text[at - 1])) || end >= text.size() || !isSpace(text[end]))
            continue;
        std::size_t i = end;
        while (i < text.size() && isSpace(text[i]))
            ++i;
        while (i < text.size() && isWord(text[i])) // the type
            ++i;
        while (i < text.size() && isSpace(text[i]))
            ++i;
        const std::size_t nameStart = i;
        while (i < text.size() && isWord(text[i]))
            ++i;
        if (i > nameStart && i < text.size() && (text[i] == ';' || text[i] == '[' || isSpace(text[i])))
            names.push_back(text.substr(nameStart, i - nameStart));
    }
}

} // namespace

std::string shaderVariantName(const std::string& files, const std::vector<std::string>& defines) {
    std::string name = files + ":";
    for (std::size_t i = 0; i < defines.size(); ++i)
        name += (i == 0 ? "" : ",") + defines[i];
    return name;
}

std::string expandIncludes(const std::string& source) {
    StageSource tracked{source, {{0, "", 1}}};
    expandTracked(tracked, nullptr);
    return tracked.text;
}

std::string loadShaderStage(const std::string& name, const std::string& stage) {
    const std::string source = readShaderFile(name + "_" + stage + ".glsl");
    return source.empty() ? source : expandIncludes(source);
}

std::optional<StageSource> readStageSource(const std::string& name, const std::string& stage,
                                           std::string& problem, const std::vector<std::string>& defines) {
    const std::string file = "shaders/" + name + "_" + stage + ".glsl";
    StageSource source{readShaderFile(name + "_" + stage + ".glsl"), {{0, file, 1}}};
    if (source.text.empty())
        return source;
    if (!expandTracked(source, &problem))
        return std::nullopt;
    if (!defines.empty())
        replaceTracked(source, afterVersionLine(source.text), 0, defineLines(defines),
                       shaderVariantName(name, defines) + " (its macros)");
    return source;
}

std::pair<std::string, uint32_t> StageSource::locate(uint32_t line) const {
    std::size_t offset = 0;
    for (uint32_t l = 1; l < line && offset != std::string::npos; ++l) {
        offset = text.find('\n', offset);
        if (offset != std::string::npos)
            ++offset;
    }
    if (offset == std::string::npos || segments.empty())
        return {segments.empty() ? std::string() : segments.back().file, line};
    return {segments[segmentAt(*this, offset)].file, fileLineAt(*this, offset)};
}

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Replaces the first source position of one log line ("0:12(5)" from Mesa, "0(12)" and "0:12:"
// from other drivers; 0 is the source string, the only one the engine passes) by file:line.
std::string mapLogLine(const std::string& line, const StageSource& source) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '0' || (i > 0 && (std::isalnum(static_cast<unsigned char>(line[i - 1])) != 0)))
            continue;
        const std::size_t separator = i + 1;
        if (separator >= line.size() || (line[separator] != ':' && line[separator] != '('))
            continue;
        std::size_t digitsEnd = separator + 1;
        while (digitsEnd < line.size() && isDigit(line[digitsEnd]))
            ++digitsEnd;
        if (digitsEnd == separator + 1)
            continue;
        std::size_t end = digitsEnd;
        if (line[separator] == '(') {
            if (digitsEnd >= line.size() || line[digitsEnd] != ')')
                continue;
            end = digitsEnd + 1;
        }
        const auto number = std::strtoul(line.c_str() + separator + 1, nullptr, 10);
        const auto [file, fileLine] = source.locate(static_cast<uint32_t>(number));
        return line.substr(0, i) + file + ":" + std::to_string(fileLine) + line.substr(end);
    }
    return line;
}

} // namespace

std::string mapCompilerLog(const std::string& log, const StageSource& source) {
    const bool positions = !source.segments.empty();
    std::string mapped;
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        std::string line = log.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty())
            mapped += (mapped.empty() ? "" : " / ") + (positions ? mapLogLine(line, source) : line);
        start = end + 1;
    }
    return mapped;
}

ShaderProgram::~ShaderProgram() {
    if (program && GLContext::alive())
        glDeleteProgram(program);
}

int32_t ShaderProgram::uniformLocation(const std::string& uniform) {
    if (auto it = uniformLocations.find(uniform); it != uniformLocations.end())
        return it->second;
    const GLint location = glGetUniformLocation(program, uniform.c_str());
    if (location == -1 &&
        std::find(declaredUniforms.begin(), declaredUniforms.end(), uniform) == declaredUniforms.end()) {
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

namespace {

struct StageKind {
    const char* word;  // in the file name
    const char* label; // in compile errors
    GLenum type;
};
constexpr StageKind GraphicsStages[] = {{"vertex", "VERTEX", GL_VERTEX_SHADER},
                                        {"fragment", "FRAGMENT", GL_FRAGMENT_SHADER},
                                        {"geometry", "GEOMETRY", GL_GEOMETRY_SHADER}};
constexpr StageKind ComputeStages[] = {{"comp", "COMPUTE", GL_COMPUTE_SHADER}};

std::size_t digestOf(const std::vector<std::string>& texts) {
    std::size_t digest = texts.size();
    for (const std::string& text : texts)
        digest = digest * 1000003u ^ std::hash<std::string>{}(text);
    return digest;
}

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

// What a program offers the engine through one of its resources: a uniform outside blocks, a member
// of a uniform or storage block, or a block.
struct InterfaceEntry {
    GLint type = 0;      // GL type of a uniform or member; 0 for a block
    GLint arraySize = 0; // elements of an array (1 for a single value, 0 for a runtime array)
    GLint offset = -1;   // bytes into its block; -1 outside blocks
    std::string block;   // the block a member belongs to; empty outside blocks
    GLint binding = -1;  // a block's binding point
    GLint dataSize = 0;  // a block's size in bytes
};

bool isBlockInterface(GLenum interface) {
    return interface == GL_UNIFORM_BLOCK || interface == GL_SHADER_STORAGE_BLOCK;
}

std::string resourceName(GLuint program, GLenum interface, GLuint index) {
    char name[256] = {};
    glGetProgramResourceName(program, interface, index, sizeof name, nullptr, name);
    return name;
}

// The active resources of `program` in one interface, by name.
std::unordered_map<std::string, InterfaceEntry> interfaceEntries(GLuint program, GLenum interface) {
    std::unordered_map<std::string, InterfaceEntry> entries;
    GLint count = 0;
    glGetProgramInterfaceiv(program, interface, GL_ACTIVE_RESOURCES, &count);
    for (GLuint index = 0; index < static_cast<GLuint>(count); ++index) {
        InterfaceEntry entry;
        if (isBlockInterface(interface)) {
            const GLenum props[] = {GL_BUFFER_BINDING, GL_BUFFER_DATA_SIZE};
            GLint values[2] = {};
            glGetProgramResourceiv(program, interface, index, 2, props, 2, nullptr, values);
            entry.binding = values[0];
            entry.dataSize = values[1];
        } else {
            const GLenum props[] = {GL_TYPE, GL_ARRAY_SIZE, GL_OFFSET, GL_BLOCK_INDEX};
            GLint values[4] = {};
            glGetProgramResourceiv(program, interface, index, 4, props, 4, nullptr, values);
            entry.type = values[0];
            entry.arraySize = values[1];
            entry.offset = values[2];
            if (values[3] != -1)
                entry.block = resourceName(
                    program, interface == GL_UNIFORM ? GL_UNIFORM_BLOCK : GL_SHADER_STORAGE_BLOCK,
                    static_cast<GLuint>(values[3]));
        }
        entries.emplace(resourceName(program, interface, index), std::move(entry));
    }
    return entries;
}

const char* interfaceWord(GLenum interface) {
    switch (interface) {
    case GL_UNIFORM_BLOCK:
        return "uniform block";
    case GL_SHADER_STORAGE_BLOCK:
        return "storage block";
    case GL_BUFFER_VARIABLE:
        return "storage block member";
    default:
        return "uniform";
    }
}

// The first way in which `after` no longer offers what `before` did and the engine may rely on,
// described as e.g. "uniform \"u_Tint\" is no longer active"; empty when there is none. The engine
// looks uniforms up by name (a missing one is fatal when first used, which may be long after a
// reload, e.g. behind a debug view) and writes its uniform and storage buffers with fixed layouts
// at fixed binding points, so: every uniform stays active with its type and array size, every
// block member keeps its type and offset, and every block still declared keeps its binding and
// size. A block the new build no longer reads may go, with its members: binding a buffer to it
// is harmless.
std::string lostInterface(GLuint before, GLuint after) {
    const auto uniformBlocks = interfaceEntries(after, GL_UNIFORM_BLOCK);
    const auto storageBlocks = interfaceEntries(after, GL_SHADER_STORAGE_BLOCK);
    for (const GLenum interface :
         {GL_UNIFORM_BLOCK, GL_SHADER_STORAGE_BLOCK, GL_UNIFORM, GL_BUFFER_VARIABLE}) {
        const auto now = interfaceEntries(after, interface);
        const auto& blocksNow = interface == GL_UNIFORM ? uniformBlocks : storageBlocks;
        for (const auto& [name, was] : interfaceEntries(before, interface)) {
            const std::string what = std::string(interfaceWord(interface)) + " \"" + name + "\"";
            const auto it = now.find(name);
            if (it == now.end()) {
                if (isBlockInterface(interface) || (!was.block.empty() && !blocksNow.contains(was.block)))
                    continue;
                return what + " is no longer active";
            }
            const InterfaceEntry& is = it->second;
            if (is.binding != was.binding)
                return what + " is bound at " + std::to_string(is.binding) + " instead of " +
                       std::to_string(was.binding);
            if (is.dataSize != was.dataSize)
                return what + " is " + std::to_string(is.dataSize) + " bytes instead of " +
                       std::to_string(was.dataSize);
            if (is.type != was.type || is.arraySize != was.arraySize)
                return what + " changed its type or array size";
            if (is.offset != was.offset)
                return what + " is at byte " + std::to_string(is.offset) + " instead of " +
                       std::to_string(was.offset);
        }
    }
    return {};
}

// Deletes a program built for a reload together with its stage objects.
void deleteProgramAndStages(GLuint program) {
    GLint count = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
    std::vector<GLuint> stages(static_cast<std::size_t>(count));
    if (count > 0)
        glGetAttachedShaders(program, count, nullptr, stages.data());
    for (GLuint stage : stages)
        glDeleteShader(stage);
    glDeleteProgram(program);
}

} // namespace

void ShaderProgram::setName(const std::string& cacheName) {
    name = cacheName;
    const std::size_t colon = cacheName.find(':');
    files = cacheName.substr(0, colon);
    defines.clear();
    variant = colon != std::string::npos;
    if (!variant)
        return;
    for (std::size_t start = colon + 1; start <= cacheName.size();) {
        const std::size_t comma = std::min(cacheName.find(',', start), cacheName.size());
        if (comma > start)
            defines.push_back(cacheName.substr(start, comma - start));
        start = comma + 1;
    }
}

std::string ShaderProgram::stageText(const std::string& stage) {
    std::string text = loadShaderStage(files, stage);
    if (text.empty() || !variant)
        return text;
    text.insert(afterVersionLine(text), defineLines(defines));
    collectDeclaredUniforms(text, declaredUniforms);
    return text;
}

Shader::Shader(const std::string& programName) : ShaderProgram(Kind::Graphics) {
    setName(programName);
    const std::string vertex = stageText("vertex");
    const std::string fragment = stageText("fragment");
    const std::string geometry = stageText("geometry");
    sourceDigest = digestOf({vertex, fragment, geometry});
    program = glCreateProgram();
    if (!vertex.empty())
        compileAndAttach(GL_VERTEX_SHADER, vertex, "VERTEX");
    if (!fragment.empty())
        compileAndAttach(GL_FRAGMENT_SHADER, fragment, "FRAGMENT");
    if (!geometry.empty())
        compileAndAttach(GL_GEOMETRY_SHADER, geometry, "GEOMETRY");
    linkAndCheck();
}

ComputeShader::ComputeShader(const std::string& programName) : ShaderProgram(Kind::Compute) {
    setName(programName);
    const std::string compute = stageText("comp");
    sourceDigest = digestOf({compute});
    program = glCreateProgram();
    compileAndAttach(GL_COMPUTE_SHADER, compute, "COMPUTE");
    linkAndCheck();
}

ShaderProgram::ReloadResult ShaderProgram::reload() {
    const std::span<const StageKind> stages = kind == Kind::Graphics
                                                  ? std::span<const StageKind>(GraphicsStages)
                                                  : std::span<const StageKind>(ComputeStages);
    auto fail = [&](const std::string& problem) {
        ORB_ERROR("Shader reload: program \"{0}\" keeps its previous build: {1}", name, problem);
        return ReloadResult::Failed;
    };

    std::vector<StageSource> sources;
    std::vector<std::string> texts;
    for (const StageKind& stage : stages) {
        std::string problem;
        std::optional<StageSource> source = readStageSource(files, stage.word, problem, defines);
        if (!source)
            return fail(problem);
        texts.push_back(source->text);
        sources.push_back(std::move(*source));
    }
    const std::size_t digest = digestOf(texts);
    if (digest == sourceDigest)
        return ReloadResult::Unchanged;

    // The driver's own report of a failure (debug output) would repeat the compiler's message
    // with positions in the expanded text; the one line below names files instead.
    const bool debugOutput = glIsEnabled(GL_DEBUG_OUTPUT) == GL_TRUE;
    glDisable(GL_DEBUG_OUTPUT);
    struct RestoreDebugOutput {
        bool enable;
        ~RestoreDebugOutput() {
            if (enable)
                glEnable(GL_DEBUG_OUTPUT);
        }
    } restore{debugOutput};

    const GLuint rebuilt = glCreateProgram();
    for (std::size_t i = 0; i < stages.size(); ++i) {
        // A graphics stage without text is left out, as at start-up; the compute stage is not.
        if (sources[i].text.empty() && kind == Kind::Graphics)
            continue;
        const GLuint stage = glCreateShader(stages[i].type);
        const char* text = sources[i].text.c_str();
        glShaderSource(stage, 1, &text, nullptr);
        glCompileShader(stage);
        glAttachShader(rebuilt, stage);
        GLint ok = GL_FALSE;
        glGetShaderiv(stage, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            const std::string log = infoLog(stage, false);
            deleteProgramAndStages(rebuilt);
            const std::string file = "shaders/" + files + "_" + stages[i].word + ".glsl";
            return fail(log.empty() ? file + ": does not compile" : mapCompilerLog(log, sources[i]));
        }
    }
    glLinkProgram(rebuilt);
    GLint linked = GL_FALSE;
    glGetProgramiv(rebuilt, GL_LINK_STATUS, &linked);
    if (!linked) {
        const std::string log = infoLog(rebuilt, true);
        deleteProgramAndStages(rebuilt);
        return fail("shaders/" + files + "_*.glsl do not link: " + mapCompilerLog(log, StageSource{}));
    }
    // The new build must offer everything the old one did (see lostInterface); then the cached
    // locations are looked up again.
    if (const std::string lost = lostInterface(program, rebuilt); !lost.empty()) {
        deleteProgramAndStages(rebuilt);
        return fail(lost + " in shaders/" + files + "_*.glsl, which the engine relies on");
    }
    std::unordered_map<std::string, int32_t> locations;
    for (const auto& [uniform, location] : uniformLocations) {
        const GLint found = glGetUniformLocation(rebuilt, uniform.c_str());
        // A uniform this variant leaves out stays left out.
        if (found == -1 && location != -1) {
            deleteProgramAndStages(rebuilt);
            return fail("uniform \"" + uniform +
                        "\", which the engine sets, is no longer active in shaders/" + files + "_*.glsl");
        }
        locations.emplace(uniform, found);
    }

    deleteProgramAndStages(program);
    // The stage objects go with the program once it is deleted.
    GLint count = 0;
    glGetProgramiv(rebuilt, GL_ATTACHED_SHADERS, &count);
    std::vector<GLuint> attached(static_cast<std::size_t>(count));
    if (count > 0)
        glGetAttachedShaders(rebuilt, count, nullptr, attached.data());
    for (GLuint stage : attached)
        glDeleteShader(stage);
    program = rebuilt;
    uniformLocations = std::move(locations);
    sourceDigest = digest;
    return ReloadResult::Rebuilt;
}

namespace {
template <typename T>
void reloadCache(ResourceManager& resources, ShaderReloadReport& report) {
    // By name, so that the log lines come in the same order every time.
    std::vector<std::pair<std::string, T*>> programs;
    for (auto& [key, program] : resources.getMap<T>()->resources)
        programs.emplace_back(key, program.get());
    std::sort(programs.begin(), programs.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [key, program] : programs) {
        switch (program->reload()) {
        case ShaderProgram::ReloadResult::Rebuilt:
            ++report.rebuilt;
            break;
        case ShaderProgram::ReloadResult::Unchanged:
            ++report.unchanged;
            break;
        case ShaderProgram::ReloadResult::Failed:
            ++report.failed;
            break;
        }
    }
}
} // namespace

ShaderReloadReport reloadShaders(ResourceManager& resources) {
    ShaderReloadReport report;
    reloadCache<Shader>(resources, report);
    reloadCache<ComputeShader>(resources, report);
    ORB_INFO("Shaders reloaded: {0} rebuilt, {1} unchanged, {2} kept their previous build after errors",
             report.rebuilt, report.unchanged, report.failed);
    return report;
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
