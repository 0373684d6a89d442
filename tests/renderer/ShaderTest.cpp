/*
 * Checks how shader sources are expanded, built, cached and reloaded in place, mostly by writing
 * small GLSL files into a temporary asset folder and asking a ResourceManager for the program
 * named after them. The first tests work on text alone: findIncludes locates directives and
 * expandIncludes replaces them with file contents. The next group needs the window from glWindow
 * before any GL call, and compares GL's own status queries with the captured log. The reload tests
 * share a fixture whose program is drawn and read back as one pixel, so a test can tell which
 * build is really in use. A LogCapture is created just before the step it watches, because its
 * line counts are part of what is checked.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include <epoxy/gl.h>

#include "engine/app/EngineContext.h"
#include "engine/renderer/Shader.h"
#include "tests/support/GLFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempAssetDir.h"

using namespace OrbEngine;

namespace {
// Shared by the tests that build a plain two-stage program. The fragment stage declares u_Unused
// but never reads it, so the compiler can drop it; the cache test and the uniform death test both
// depend on that.
const char* vertexSource = "#version 450 core\nlayout(location = 0) in vec3 a_Position;\n"
                           "void main() { gl_Position = vec4(a_Position, 1.0); }\n";
const char* fragmentSource =
    "#version 450 core\nout vec4 o_Color;\nuniform vec3 u_Used;\nuniform float u_Unused;\n"
    "void main() { o_Color = vec4(u_Used, 1.0); }\n";
} // namespace

TEST(ShaderIncludes, ExpandsInOrderOneLevelDeep) {
    OrbTest::TempAssetDir dir;
    // The include inside a.glsl names a file that is never written. Expansion has to leave that
    // line as plain text, since following it would mean loading a file that does not exist.
    dir.write("assets/engine/shaders/a.glsl", "// A\n#include \"nested.glsl\"\n");
    dir.write("assets/engine/shaders/b.glsl", "// B\n");
    const std::string source =
        "start\n#include \"a.glsl\"\nmiddle\n#include   \"b.glsl\"\n#include \"b.glsl\"\nend\n";
    ASSERT_EQ(findIncludes(source).size(), 3u);
    EXPECT_EQ(findIncludes(source)[1].path, "b.glsl");
    // Only the directive itself is replaced, so the line break after it stays. With the break that
    // ends each included file this gives the blank lines: "// B\n" plus the directive's own "\n".
    // b.glsl is named twice and inserted twice, as there is no include-once rule.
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
    // The capture is greedy but stays on one line: it runs to the last quote before the line ends.
    // In the first row it therefore takes a" "b and leaves the "c" on the next line alone. In the
    // row starting with ##include the match begins at the second #, and the second directive on
    // that line is swallowed into the first one's path.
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
    // Collecting text and path as pairs lets one comparison cover the number of matches, their
    // order and both strings.
    for (const Row& row : rows) {
        std::vector<std::pair<std::string, std::string>> found;
        for (const IncludeDirective& d : findIncludes(row.source))
            found.emplace_back(d.text, d.path);
        EXPECT_EQ(found, row.found) << row.source;
    }
    // The explicit length carries the string past the embedded NUL, where the table's C string
    // stops. The directive has 14 characters, so 15 also takes in the literal's terminator; that
    // comes after the closing quote and stays out of the path.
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
    // The last quote on the first line comes after the million x's, so the path is a.glsl" //
    // followed by a space, 11 characters, and then the whole comment. The second line has no later
    // quote, so its path ends at b.glsl however long the rest is.
    EXPECT_EQ(found[0].path.size(), 1000000u + 11u);
    EXPECT_EQ(found[1].path, "b.glsl");
}

TEST(ShaderIncludesDeathTest, GreedyCaptureAndMissingFilesAreFatal) {
    OrbTest::TempAssetDir dir;
    dir.write("assets/engine/shaders/a.glsl", "// A\n");
    // a.glsl exists, but the greedy capture reaches the last quote on the line, so the file asked
    // for is a.glsl" // not "b.glsl. A trailing comment with quotes in it therefore breaks an
    // otherwise good include.
    EXPECT_DEATH(expandIncludes("#include \"a.glsl\" // not \"b.glsl\"\n"),
                 "Unable to load Shader: a.glsl\" // not \"b.glsl");
    EXPECT_DEATH(expandIncludes("#include \"missing.glsl\"\n"), "Unable to load Shader: missing.glsl");
    // An empty file ends the process with the same message as a missing one, so an include file
    // must have some content.
    dir.write("assets/engine/shaders/empty.glsl", "");
    EXPECT_DEATH(expandIncludes("#include \"empty.glsl\"\n"), "Unable to load Shader: empty.glsl");
}

TEST(Shader, TwoStagesLinkAndTheCacheBuildsOnce) {
    OrbTest::glWindow();
    OrbTest::TempAssetDir dir;
    dir.write("assets/engine/shaders/twoStages_vertex.glsl", vertexSource);
    dir.write("assets/engine/shaders/twoStages_fragment.glsl", fragmentSource);
    ResourceManager& resources = *EngineContext::get().resourceManager;
    // Capturing starts before the first request because that request builds the program; a
    // successful build must log nothing.
    OrbTest::LogCapture log;
    Shader* shader = resources.get<Shader>("twoStages");
    EXPECT_TRUE(log.lines().empty());
    GLint linked = 0, stages = 0;
    glGetProgramiv(shader->program, GL_LINK_STATUS, &linked);
    // Both shaders stay attached after linking. The test over the engine's programs needs this
    // too, because it finds the stages through glGetAttachedShaders.
    glGetProgramiv(shader->program, GL_ATTACHED_SHADERS, &stages);
    EXPECT_EQ(linked, GL_TRUE);
    EXPECT_EQ(stages, 2);
    EXPECT_EQ(resources.get<Shader>("twoStages"), shader);
    EXPECT_GE(shader->uniformLocation("u_Used"), 0);
    // One name has been looked up and one location is held, although the source declares two
    // uniforms.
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
    // The failed fragment stage also makes the link fail, so a single mistake gives two reports,
    // one for the stage and one for the program.
    ASSERT_EQ(log.count("[error]: FRAGMENT ERROR: "), 1);
    EXPECT_EQ(log.count("[error]: PROGRAM ERROR: "), 1);
    // Emptied so that the last check sees only what the second request logs. The broken program
    // stays in the cache under its name, and the same pointer comes back.
    log.clear();
    EXPECT_EQ(resources.get<Shader>("broken"), shader);
    EXPECT_TRUE(log.lines().empty()) << "requesting it again does not recompile";
}

TEST(ShaderDeathTest, UniformTheCompilerRemovedIsFatal) {
    OrbTest::glWindow();
    OrbTest::TempAssetDir dir;
    dir.write("assets/engine/shaders/unused_vertex.glsl", vertexSource);
    dir.write("assets/engine/shaders/unused_fragment.glsl", fragmentSource);
    // Built outside the death statement, so the lookup of u_Unused is the only step expected to
    // end the process.
    Shader* shader = EngineContext::get().resourceManager->get<Shader>("unused");
    EXPECT_DEATH(shader->uniformLocation("u_Unused"), "Uniform doesn't exist! Uniform:u_Unused");
}

TEST(Shader, EveryEngineProgramCompilesAndLinksWithAnEmptyLog) {
    OrbTest::glWindow();
    // Programs are named by their stage files: <name>_vertex.glsl with <name>_fragment.glsl, or
    // <name>_comp.glsl (a vertex file alone is an include).
    std::set<std::string> programs, computePrograms;
    // A relative path, so this test reads whatever shader folder lies under the current working
    // directory and writes no files of its own.
    const std::filesystem::path folder = "assets/engine/shaders";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        // For "probe_vertex.glsl" this keeps 17 - 12 = 5 characters, "probe". For a name shorter
        // than the suffix the unsigned subtraction wraps and substr returns the whole name, which
        // does no harm because stem is used only after ends_with has matched.
        const std::string stem = file.substr(0, file.size() - std::strlen("_vertex.glsl"));
        if (file.ends_with("_vertex.glsl") && std::filesystem::exists(folder / (stem + "_fragment.glsl")))
            programs.insert(stem);
        if (file.ends_with("_comp.glsl"))
            computePrograms.insert(file.substr(0, file.size() - std::strlen("_comp.glsl")));
    }
    // Without these minimums an empty or misread folder would leave both sets empty, and the loops
    // below would pass without checking a program.
    ASSERT_GE(programs.size(), 12u);
    ASSERT_GE(computePrograms.size(), 5u);
    ResourceManager& resources = *EngineContext::get().resourceManager;
    OrbTest::LogCapture log;
    // Asks GL directly for the program and then for each attached stage, so that a warning in a
    // build that succeeded also fails the test.
    auto expectCleanProgram = [](GLuint program, const std::string& name) {
        GLint linked = 0, length = 0, count = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        EXPECT_EQ(linked, GL_TRUE) << name;
        // GL counts the terminating NUL in this length, so an empty log may be reported as 0 or as
        // 1.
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

namespace {

// A program that covers the window with one triangle in baseColor() (from an included file)
// times u_Tint.
const char* probeVertex = "#version 450 core\n"
                          "void main() {\n"
                          "    vec2 corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);\n"
                          "    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);\n"
                          "}\n";
const char* probeFragment = "#version 450 core\n"
                            "#include \"probeColor.glsl\"\n"
                            "out vec4 o_Color;\n"
                            "uniform vec3 u_Tint;\n"
                            "void main() { o_Color = vec4(baseColor() * u_Tint, 1.0); }\n";
std::string colorFunction(const char* rgb) {
    return std::string("// the probe's colour\nvec3 baseColor() { return vec3(") + rgb + "); }\n";
}

// The colour the program draws with u_Tint = tint, read from the window's centre.
glm::vec3 drawProbe(Shader& shader, const glm::vec3& tint = glm::vec3(1.0f)) {
    // The core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes. This one is made on the first call and reused by later ones.
    static GLuint emptyArray = 0;
    if (!emptyArray)
        glCreateVertexArrays(1, &emptyArray);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 16, 16);
    // With both tests off, neither old depth values nor the triangle's winding can reject it. They
    // are switched on again after the read, whatever their state was before the call.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Must come before glUniform3f, which writes to the program in use.
    glUseProgram(shader.program);
    glUniform3f(shader.uniformLocation("u_Tint"), tint.x, tint.y, tint.z);
    glBindVertexArray(emptyArray);
    // The vertex shader computes the corners from gl_VertexID: 0, 1 and 2 give (-1,-1), (3,-1) and
    // (-1,3). That one triangle covers the whole viewport, so no clear is needed before reading.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    unsigned char pixel[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
    // Bytes 0 and 255 become exactly 0 and 1, which is why the tests compare with == and use only
    // colours made of full or empty channels.
    return glm::vec3(pixel[0], pixel[1], pixel[2]) / 255.0f;
}

int errorLines(const OrbTest::LogCapture& log) {
    return log.count("[error]");
}

// Gives each test a working "probe" program that draws red. It has its own ResourceManager rather
// than the engine's, so the totals from reloadShaders count only programs built by the test.
// Members are destroyed in reverse order, so the manager goes before the asset folder.
struct ShaderReloadTest : ::testing::Test {
    void SetUp() override {
        OrbTest::glWindow();
        resources.addCache<Shader>();
        resources.addCache<ComputeShader>();
        dir.write("assets/engine/shaders/probe_vertex.glsl", probeVertex);
        dir.write("assets/engine/shaders/probe_fragment.glsl", probeFragment);
        dir.write("assets/engine/shaders/probeColor.glsl", colorFunction("1.0, 0.0, 0.0"));
        shader = resources.get<Shader>("probe");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can take a
        // red picture as their starting point.
        ASSERT_EQ(drawProbe(*shader), glm::vec3(1, 0, 0));
    }
    OrbTest::TempAssetDir dir;
    ResourceManager resources; // only what these tests build
    Shader* shader = nullptr;
};

} // namespace

TEST_F(ShaderReloadTest, ChangedFilesChangeThePictureAndUnchangedOnesAreKept) {
    // Only the included file changes. The reload has to notice that through the stage that
    // includes it, since both stage files are the same as before.
    dir.write("assets/engine/shaders/probeColor.glsl", colorFunction("0.0, 1.0, 0.0"));
    OrbTest::LogCapture log;
    EXPECT_EQ(shader->reload(), ShaderProgram::ReloadResult::Rebuilt);
    EXPECT_EQ(resources.get<Shader>("probe"), shader) << "the same object, rebuilt inside";
    EXPECT_EQ(drawProbe(*shader), glm::vec3(0, 1, 0));
    // Nothing was written since the last reload, so this one must find the sources equal and leave
    // the program alone.
    EXPECT_EQ(shader->reload(), ShaderProgram::ReloadResult::Unchanged);
    EXPECT_EQ(errorLines(log), 0);
}

// The engine sets uniforms through the location cache, so a rebuilt program must not answer with
// the old program's locations.
TEST_F(ShaderReloadTest, UniformLocationsAreLookedUpAgain) {
    // Looked up before the reload so that the location cache already holds an old answer that
    // could go stale.
    const GLint before = shader->uniformLocation("u_Tint");
    // The 20 is the length of "uniform vec3 u_Tint;", so the whole declaration is replaced by one
    // with a fixed location.
    dir.write("assets/engine/shaders/probe_fragment.glsl",
              std::string(probeFragment)
                  .replace(std::string(probeFragment).find("uniform vec3 u_Tint;"), 20,
                           "layout(location = 7) uniform vec3 u_Tint;"));
    // Had the driver picked 7 by itself, the check after the reload would pass even with a stale
    // location.
    ASSERT_NE(before, 7);
    ASSERT_EQ(shader->reload(), ShaderProgram::ReloadResult::Rebuilt);
    EXPECT_EQ(shader->uniformLocation("u_Tint"), 7);
    // Black and then red show that the tint reaches the new program; a value sent to the old
    // location would not change the picture this way.
    EXPECT_EQ(drawProbe(*shader, {0.0f, 0.0f, 0.0f}), glm::vec3(0, 0, 0));
    EXPECT_EQ(drawProbe(*shader, {1.0f, 1.0f, 1.0f}), glm::vec3(1, 0, 0));
}

// A broken build logs one error line naming the file and line, and the old program keeps drawing.
TEST_F(ShaderReloadTest, AFailedBuildKeepsThePreviousProgram) {
    struct Case {
        const char* file;     // rewritten under assets/engine/shaders/
        std::string contents; //
        const char* expected; // in the one error line
    };
    const Case cases[] = {
        {"probe_fragment.glsl",
         std::string(probeFragment)
             .replace(std::string(probeFragment).find("void main"), 0, "float broken = ;\n"),
         "shaders/probe_fragment.glsl:5"},
        {"probeColor.glsl", "// the probe's colour\nvec3 baseColor() { return vec3(0.0, 1.0 0.0); }\n",
         "shaders/probeColor.glsl:2"},
        {"probe_vertex.glsl", std::string(probeVertex).replace(0, 0, "#include \"missing.glsl\"\n"),
         "shaders/probe_vertex.glsl: #include \"missing.glsl\""},
        {"probe_fragment.glsl",
         "#version 450 core\nout vec4 o_Color;\nvoid main() { o_Color = vec4(1.0); }\n",
         "uniform \"u_Tint\""},
    };
    const GLuint program = shader->program;
    for (const Case& c : cases) {
        OrbTest::TempAssetDir restore; // a fresh copy of the working files for each case
        restore.write("assets/engine/shaders/probe_vertex.glsl", probeVertex);
        restore.write("assets/engine/shaders/probe_fragment.glsl", probeFragment);
        // The working copy is blue while the running program is red, so the picture also shows
        // whether a new build took over by mistake.
        restore.write("assets/engine/shaders/probeColor.glsl", colorFunction("0.0, 0.0, 1.0"));
        // Written last so that it replaces the working copy of the same file.
        restore.write(std::string("assets/engine/shaders/") + c.file, c.contents);
        OrbTest::LogCapture log;
        EXPECT_EQ(shader->reload(), ShaderProgram::ReloadResult::Failed) << c.expected;
        // Fatal on purpose: the messages below read the first log line, which has to exist.
        ASSERT_EQ(errorLines(log), 1) << c.expected;
        EXPECT_TRUE(log.contains(c.expected)) << log.lines().front();
        EXPECT_TRUE(log.contains("\"probe\" keeps its previous build")) << log.lines().front();
        EXPECT_EQ(shader->program, program);
        EXPECT_EQ(drawProbe(*shader), glm::vec3(1, 0, 0)) << c.expected;
    }
}

// The engine's uniform buffers keep the size they were given at start-up, so a block that grows or
// shrinks would be written with the wrong layout: such a build is refused, another change to the
// same program is not.
TEST_F(ShaderReloadTest, ABlockThatChangesSizeKeepsThePreviousProgram) {
    // Takes the block's members and the colour expression as GLSL text. Under std140 one vec4
    // fills 16 bytes and two fill 32, which are the sizes in the expected message.
    const auto fragment = [](const char* block, const char* color) {
        return std::string("#version 450 core\nlayout(std140, binding = 3) uniform ProbeBlock {") + block +
               "};\nout vec4 o_Color;\nvoid main() { o_Color = " + color + "; }\n";
    };
    dir.write("assets/engine/shaders/blocky_vertex.glsl", probeVertex);
    dir.write("assets/engine/shaders/blocky_fragment.glsl", fragment("vec4 u_Color;", "u_Color"));
    Shader& blocky = *resources.get<Shader>("blocky");
    const GLuint program = blocky.program;

    dir.write("assets/engine/shaders/blocky_fragment.glsl",
              fragment("vec4 u_Color; vec4 u_Extra;", "u_Color + u_Extra"));
    OrbTest::LogCapture log;
    EXPECT_EQ(blocky.reload(), ShaderProgram::ReloadResult::Failed);
    ASSERT_EQ(errorLines(log), 1);
    EXPECT_TRUE(log.contains("uniform block \"ProbeBlock\" is 32 bytes instead of 16"))
        << log.lines().front();
    EXPECT_EQ(blocky.program, program);

    // The block is back to 16 bytes and only the colour expression differs from the first build,
    // so the refused attempt in between must not have become the size to compare with. The log
    // still holds that attempt's error, hence a count of 1 rather than 0.
    dir.write("assets/engine/shaders/blocky_fragment.glsl", fragment("vec4 u_Color;", "u_Color * 0.5"));
    EXPECT_EQ(blocky.reload(), ShaderProgram::ReloadResult::Rebuilt);
    EXPECT_EQ(errorLines(log), 1);
}

// The engine may look a uniform up for the first time long after a reload (a debug view turned on
// later), and writes its storage buffers with fixed layouts: a build that no longer offers what the
// previous one did is refused, whether or not the engine has used it yet. Dropping a whole block
// the new build no longer reads is allowed.
TEST_F(ShaderReloadTest, ABuildThatLosesWhatTheEngineMayUseKeepsThePreviousProgram) {
    const std::string working = "#version 450 core\n"
                                "layout(std430, binding = 2) buffer ProbeData { vec4 first; vec4 second; };\n"
                                "uniform float u_Scale;\n"
                                "out vec4 o_Color;\n"
                                "void main() { o_Color = (first + second) * u_Scale; }\n";
    // Replaces the first occurrence only. The searched text must be present: otherwise find
    // returns npos and replace throws std::out_of_range.
    const auto edited = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        std::string fragment;
        const char* expected; // in the one error line; empty when the build is accepted
    };
    // Each edit changes one property of the working source. The vec2 case also edits the use to
    // u_Scale.x, so that it still compiles and is refused for its type alone. Swapping the members
    // moves first from byte 0 to byte 16, since second now takes the 16 bytes ahead of it. The
    // accepted case stands last because its build becomes the one later reloads are compared with,
    // and it no longer has the block.
    const Case cases[] = {
        {edited(working, " * u_Scale", ""), "uniform \"u_Scale\" is no longer active"},
        {edited(edited(working, "float u_Scale", "vec2 u_Scale"), "* u_Scale", "* u_Scale.x"),
         "uniform \"u_Scale\" changed its type or array size"},
        {edited(working, "vec4 first; vec4 second;", "vec4 second; vec4 first;"),
         "\"first\" is at byte 16 instead of 0"},
        {edited(working, "binding = 2", "binding = 3"),
         "storage block \"ProbeData\" is bound at 3 instead of 2"},
        {edited(working, "(first + second) * u_Scale", "vec4(u_Scale)"), ""},
    };
    dir.write("assets/engine/shaders/buffered_vertex.glsl", probeVertex);
    dir.write("assets/engine/shaders/buffered_fragment.glsl", working);
    Shader& buffered = *resources.get<Shader>("buffered");
    for (const Case& c : cases) {
        // Taken anew for each case, as a rebuild may change the program's name.
        const GLuint program = buffered.program;
        dir.write("assets/engine/shaders/buffered_fragment.glsl", c.fragment);
        OrbTest::LogCapture log;
        if (*c.expected == '\0') {
            EXPECT_EQ(buffered.reload(), ShaderProgram::ReloadResult::Rebuilt);
            // GoogleTest evaluates the streamed text only when the check fails, and then there is
            // at least one line for front() to return.
            EXPECT_EQ(errorLines(log), 0) << log.lines().front();
            continue;
        }
        EXPECT_EQ(buffered.reload(), ShaderProgram::ReloadResult::Failed) << c.expected;
        ASSERT_EQ(errorLines(log), 1) << c.expected;
        EXPECT_TRUE(log.contains(c.expected)) << log.lines().front();
        EXPECT_EQ(buffered.program, program);
    }
}

TEST_F(ShaderReloadTest, ReloadingEveryProgramReportsEachOne) {
    dir.write("assets/engine/shaders/probeCompute_comp.glsl",
              "#version 450 core\nlayout(local_size_x = 1) in;\nvoid main() {}\n");
    // This program includes nothing, so the edit to probeColor.glsl cannot affect it. It supplies
    // the one unchanged entry in the report, and "probe" the one rebuilt.
    resources.get<ComputeShader>("probeCompute");
    dir.write("assets/engine/shaders/probeColor.glsl", colorFunction("0.0, 0.0, 1.0"));
    OrbTest::LogCapture log;
    const ShaderReloadReport report = reloadShaders(resources);
    EXPECT_EQ(report.rebuilt, 1u);
    EXPECT_EQ(report.unchanged, 1u);
    EXPECT_EQ(report.failed, 0u);
    EXPECT_TRUE(log.contains("[info]: Shaders reloaded: 1 rebuilt, 1 unchanged, 0 kept"));
    // Drawn through the pointer from SetUp, which must still be valid and now show the new build.
    EXPECT_EQ(drawProbe(*shader), glm::vec3(0, 0, 1));
}

// Compiler positions count lines of the expanded text; the messages name the file they came from.
TEST(ShaderReloadLog, PositionsNameTheFileAndLine) {
    OrbTest::TempAssetDir dir;
    dir.write("assets/engine/shaders/twoLines.glsl", "// one\n// two\n");
    // The text need not be valid GLSL: it is only read and expanded, never compiled, so this test
    // opens no window.
    dir.write("assets/engine/shaders/mapped_fragment.glsl",
              "#version 450 core\n#include \"twoLines.glsl\"\nline three\nline four\n");
    std::string problem;
    const std::optional<StageSource> source = readStageSource("mapped", "fragment", problem);
    ASSERT_TRUE(source) << problem;
    // Expanded: 1 version, 2-3 the include, 4 (the rest of line 2), 5 line three, 6 line four.
    const std::pair<const char*, const char*> rows[] = {
        {"0:1(5): error: a", "shaders/mapped_fragment.glsl:1(5): error: a"},          // Mesa
        {"0:3(1): error: b", "shaders/twoLines.glsl:2(1): error: b"},                 //
        {"0:5(2): error: c", "shaders/mapped_fragment.glsl:3(2): error: c"},          //
        {"0(6) : error C0000: d", "shaders/mapped_fragment.glsl:4 : error C0000: d"}, // NVIDIA
        {"ERROR: 0:2: 'e' : undeclared", "ERROR: shaders/twoLines.glsl:1: 'e' : undeclared"},
        {"no position here", "no position here"},
        {"0:5(2): error: f\n0:6(1): error: g\n", "shaders/mapped_fragment.glsl:3(2): error: f / "
                                                 "shaders/mapped_fragment.glsl:4(1): error: g"},
    };
    for (const auto& [log, expected] : rows)
        EXPECT_EQ(mapCompilerLog(log, *source), expected) << log;
}
