// Shader include directives: the input is a stage text; its includes are found and expanded
// from a few files in a temporary shaders folder (a missing or empty one is fatal). Short inputs
// are also matched with the ECMAScript expression the search stands for, which must agree.
#include <filesystem>
#include <fstream>
#include <regex>

#include <unistd.h>

#include "engine/renderer/Shader.h"
#include "fuzz/FuzzTarget.h"

namespace fs = std::filesystem;

namespace {

// A working folder with assets/engine/shaders/{a,b,empty}.glsl, made once per process.
void enterShaderFolder() {
    static const bool entered = [] {
        const fs::path root = fs::temp_directory_path() / ("orb-fuzz-shaders-" + std::to_string(getpid()));
        fs::create_directories(root / "assets/engine/shaders");
        std::ofstream(root / "assets/engine/shaders/a.glsl") << "// a\n#include \"b.glsl\"\n";
        std::ofstream(root / "assets/engine/shaders/b.glsl") << "// b\n";
        std::ofstream(root / "assets/engine/shaders/empty.glsl");
        fs::current_path(root);
        return true;
    }();
    (void)entered;
}

} // namespace

ORB_FUZZ_TARGET(shader_includes) {
    enterShaderFolder();
    const std::string source(reinterpret_cast<const char*>(data), size);
    const auto found = OrbEngine::findIncludes(source);

    std::size_t from = 0;
    for (const OrbEngine::IncludeDirective& directive : found) {
        const std::size_t at = source.find(directive.text, from);
        OrbFuzz::check(at != std::string::npos, "directives appear in order");
        OrbFuzz::check(directive.text.find(directive.path) != std::string::npos,
                       "the path is in the directive");
        from = at + directive.text.size();
    }
    // std::regex recurses per character; keep it to inputs it handles.
    if (size <= 2048) {
        static const std::regex pattern(R"re(#include\s+"(.*)")re", std::regex::ECMAScript);
        std::size_t i = 0;
        for (auto it = std::sregex_iterator(source.begin(), source.end(), pattern);
             it != std::sregex_iterator(); ++it, ++i) {
            OrbFuzz::check(i < found.size(), "no directive is missed");
            OrbFuzz::check((*it)[0].str() == found[i].text && (*it)[1].str() == found[i].path,
                           "directives match the expression");
        }
        OrbFuzz::check(i == found.size(), "no directive is made up");
    }
    OrbFuzz::guarded([&] { (void)OrbEngine::expandIncludes(source); });
}
