#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include <epoxy/gl.h>

#include "engine/core/EngineContext.h"
#include "engine/renderer/Shader.h"
#include "tests/support/GLFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAssetDir.h"

using namespace OrbEngine;

namespace {
const char* vertexSource = "#version 450 core\nlayout(location = 0) in vec3 a_Position;\n"
                           "void main() { gl_Position = vec4(a_Position, 1.0); }\n";
const char* fragmentSource =
    "#version 450 core\nout vec4 o_Color;\nuniform vec3 u_Used;\nuniform float u_Unused;\n"
    "void main() { o_Color = vec4(u_Used, 1.0); }\n";
} // namespace

TEST(ShaderIncludes, ExpandsInOrderOneLevelDeep) {
    OrbTest::TempAssetDir dir;
    dir.write("assets/engine/shaders/a.glsl", "// A\n#include \"nested.glsl\"\n");
    dir.write("assets/engine/shaders/b.glsl", "// B\n");
    const std::string source =
        "start\n#include \"a.glsl\"\nmiddle\n#include   \"b.glsl\"\n#include \"b.glsl\"\nend\n";
    ASSERT_EQ(findIncludes(source).size(), 3u);
    EXPECT_EQ(findIncludes(source)[1].path, "b.glsl");
    EXPECT_EQ(expandIncludes(source),
              "start\n// A\n#include \"nested.glsl\"\n\nmiddle\n// B\n\n// B\n\nend\n");
}

TEST(ShaderIncludes, DirectiveMayCrossALineBreakBeforeTheQuote) {
    const auto found = findIncludes("#include\n  \"x.glsl\"\n");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, "x.glsl");
}

// The cases where the ECMAScript expression #include\s+"(.*)" does or does not match, as a table.
TEST(ShaderIncludes, MatchesLikeTheRegularExpression) {
    struct Row {
        const char* source;
        std::vector<std::pair<std::string, std::string>> found; // directive text, path
    };
    const Row rows[] = {
        {"#include \"a\" \"b\"\n\"c\"", {{"#include \"a\" \"b\"", "a\" \"b"}}},
        {"#include \"a\r\"\n", {}},                 // CR ends the line
        {"#include \"\"", {{"#include \"\"", ""}}}, // empty path
        {"#include\"a\"", {}},                      // white space is required
        {"#include \"a", {}},                       // no closing quote
        {"##include \t\v\f\"a\"#include \"b\"", {{"#include \t\v\f\"a\"#include \"b\"", "a\"#include \"b"}}},
        {"#include x\n#include \"y\"", {{"#include \"y\"", "y"}}}, // the search goes on
        {"#include \"a\"\n#include \"b\"\n", {{"#include \"a\"", "a"}, {"#include \"b\"", "b"}}},
        {"#include \"a\0b\"", {}}, // (a C string: ends at the NUL)
    };
    for (const Row& row : rows) {
        std::vector<std::pair<std::string, std::string>> found;
        for (const IncludeDirective& d : findIncludes(row.source))
            found.emplace_back(d.text, d.path);
        EXPECT_EQ(found, row.found) << row.source;
    }
    const std::string withNul("#include \"a\0b\"", 15);
    ASSERT_EQ(findIncludes(withNul).size(), 1u);
    EXPECT_EQ(findIncludes(withNul)[0].path, std::string("a\0b", 3));
}

// std::regex recursed once per character and overflowed the stack on a long line.
TEST(ShaderIncludes, LongLinesAfterADirective) {
    const std::string comment(1000000, 'x');
    const auto found =
        findIncludes("#include \"a.glsl\" // " + comment + "\"\n#include \"b.glsl\"" + comment);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].path.size(), 1000000u + 11u);
    EXPECT_EQ(found[1].path, "b.glsl");
}

TEST(ShaderIncludesDeathTest, GreedyCaptureAndMissingFilesAreFatal) {
    OrbTest::TempAssetDir dir;
    dir.write("assets/engine/shaders/a.glsl", "// A\n");
    EXPECT_DEATH(expandIncludes("#include \"a.glsl\" // not \"b.glsl\"\n"),
                 "Unable to load Shader: a.glsl\" // not \"b.glsl");
    EXPECT_DEATH(expandIncludes("#include \"missing.glsl\"\n"), "Unable to load Shader: missing.glsl");
    dir.write("assets/engine/shaders/empty.glsl", "");
    EXPECT_DEATH(expandIncludes("#include \"empty.glsl\"\n"), "Unable to load Shader: empty.glsl");
}

TEST(Shader, TwoStagesLinkAndTheCacheBuildsOnce) {
    OrbTest::glWindow();
    OrbTest::TempAssetDir dir;
    dir.write("assets/engine/shaders/twoStages_vertex.glsl", vertexSource);
    dir.write("assets/engine/shaders/twoStages_fragment.glsl", fragmentSource);
    ResourceManager& resources = *EngineContext::get().resourceManager;
    OrbTest::LogCapture log;
    Shader* shader = resources.get<Shader>("twoStages");
    EXPECT_TRUE(log.lines().empty());
    GLint linked = 0, stages = 0;
    glGetProgramiv(shader->program, GL_LINK_STATUS, &linked);
    glGetProgramiv(shader->program, GL_ATTACHED_SHADERS, &stages);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_EQ(stages, 2);
    EXPECT_EQ(resources.get<Shader>("twoStages"), shader);
    EXPECT_GE(shader->uniformLocation("u_Used"), 0);
    EXPECT_EQ(shader->uniformLocations.size(), 1u);
}

TEST(Shader, CompileErrorsAreReportedAndTheProgramIsStillCached) {
    OrbTest::glWindow();
    OrbTest::TempAssetDir dir;
    dir.write("assets/engine/shaders/broken_vertex.glsl", vertexSource);
    dir.write("assets/engine/shaders/broken_fragment.glsl", "#version 450 core\nvoid main() { nonsense; }\n");
    ResourceManager& resources = *EngineContext::get().resourceManager;
    OrbTest::LogCapture log;
    Shader* shader = resources.get<Shader>("broken");
    ASSERT_EQ(log.count("[error]: FRAGMENT ERROR: "), 1);
    EXPECT_EQ(log.count("[error]: PROGRAM ERROR: "), 1);
    log.clear();
    EXPECT_EQ(resources.get<Shader>("broken"), shader);
    EXPECT_TRUE(log.lines().empty()) << "requesting it again does not recompile";
}

TEST(ShaderDeathTest, UniformTheCompilerRemovedIsFatal) {
    OrbTest::glWindow();
    OrbTest::TempAssetDir dir;
    dir.write("assets/engine/shaders/unused_vertex.glsl", vertexSource);
    dir.write("assets/engine/shaders/unused_fragment.glsl", fragmentSource);
    Shader* shader = EngineContext::get().resourceManager->get<Shader>("unused");
    EXPECT_DEATH(shader->uniformLocation("u_Unused"), "Uniform doesn't exist! Uniform:u_Unused");
}

TEST(Shader, EveryEngineProgramCompilesAndLinksWithAnEmptyLog) {
    OrbTest::glWindow();
    // Programs are named by their stage files: <name>_vertex.glsl with <name>_fragment.glsl, or
    // <name>_comp.glsl (a vertex file alone is an include).
    std::set<std::string> programs, computePrograms;
    const std::filesystem::path folder = "assets/engine/shaders";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        const std::string stem = file.substr(0, file.size() - std::strlen("_vertex.glsl"));
        if (file.ends_with("_vertex.glsl") && std::filesystem::exists(folder / (stem + "_fragment.glsl")))
            programs.insert(stem);
        if (file.ends_with("_comp.glsl"))
            computePrograms.insert(file.substr(0, file.size() - std::strlen("_comp.glsl")));
    }
    ASSERT_GE(programs.size(), 12u);
    ASSERT_GE(computePrograms.size(), 5u);
    ResourceManager& resources = *EngineContext::get().resourceManager;
    OrbTest::LogCapture log;
    auto expectCleanProgram = [](GLuint program, const std::string& name) {
        GLint linked = 0, length = 0, count = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        EXPECT_EQ(linked, GL_TRUE) << name;
        EXPECT_LE(length, 1) << name << ": the linker had something to say";
        GLuint stages[4] = {};
        glGetAttachedShaders(program, 4, &count, stages);
        for (int i = 0; i < count; ++i) {
            GLint compiled = 0;
            glGetShaderiv(stages[i], GL_COMPILE_STATUS, &compiled);
            glGetShaderiv(stages[i], GL_INFO_LOG_LENGTH, &length);
            EXPECT_EQ(compiled, GL_TRUE) << name;
            EXPECT_LE(length, 1) << name << ": the compiler had something to say";
        }
    };
    for (const std::string& name : programs)
        expectCleanProgram(resources.get<Shader>(name)->program, name);
    for (const std::string& name : computePrograms)
        expectCleanProgram(resources.get<ComputeShader>(name)->program, name);
    EXPECT_TRUE(log.lines().empty());
}
