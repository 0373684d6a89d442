// Runs the real executables on every case of the bad-input corpus and checks the outcome each
// case's manifest states: a fatal error (exact message, failure status) or a normal run (exit 0,
// "Shutting Down!") with exactly the error lines the manifest lists. No case may die from a
// signal or run past its time limit.
//
// A case is a folder <kind>/<name>/ next to this file holding case.txt and the files it puts in
// place, at their paths below the working directory (for example assets/game/scenes/case.xml).
// The run happens in a temporary folder whose assets/ tree links to the repository's assets, with
// the case's files in place. case.txt, one "key: value" per line, '#' starts a comment line:
//
//   run: capture <scene>        orb-capture --scene <scene> --size 160x90 --frames <frames>
//   run: orb                    the game itself; it is asked to close once its window is up
//   frames: <n>                 frames of a capture run (default 3)
//   input: <file>               a capture run's --input file (a file of the case, e.g. one that
//                               copies an edited file into place and presses F5 or F6)
//   expect: fatal | ok
//   message: <text>             fatal only: the fatal message, which must be the last error line
//   message-prefix: <text>      instead of message, for a fatal message ending in a library's text
//   error: <text>               an error line that must appear, exactly (repeatable)
//   error-prefix: <text>        an error line that must appear, starting with <text> (repeatable;
//                               for texts that come from a library or a driver)
//   remove: <path>              a repository asset that is absent in this case (repeatable)
//   truncate: <path> <source> <bytes>  <path> holds the first <bytes> bytes of <source>
//                               (relative to the repository root)
//
// Large files are written small: in a case file, "<!--repeat N-->text<!--/repeat-->" becomes the
// text N times, with "{n}" in it replaced by 0 .. N-1 (two blocks of the same count make N levels
// of nesting).
//
// Every error line of the run must be accounted for by message, error or error-prefix. In a
// sanitized build, a sanitizer report fails the case too.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Process.h"
#include "tests/support/CorpusText.h"
#include "tests/support/NativeWindow.h"
#include "tests/support/Process.h"

namespace fs = std::filesystem;

namespace {

const fs::path CorpusDir = ORB_BAD_INPUT_DIR;
const fs::path SourceDir = ORB_SOURCE_DIR;
constexpr double TimeLimitSeconds = 90.0;

struct Truncation {
    fs::path path;
    fs::path source;
    std::size_t bytes = 0;
};

struct Case {
    std::string name; // <kind>_<folder>
    fs::path dir;
    bool runGame = false;
    std::string scene;
    int frames = 3;
    std::string input;
    bool expectFatal = false;
    std::string message;
    bool messageIsPrefix = false;
    std::vector<std::string> errors;
    std::vector<std::string> errorPrefixes;
    std::vector<fs::path> removed;
    std::vector<Truncation> truncations;
    std::vector<std::string> problems; // manifest errors, reported by the test
};

std::string trim(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    const auto end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// gtest prints a parameter this way in its messages.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.dir.string();
}

Case readCase(const fs::path& dir) {
    Case c;
    c.dir = dir;
    c.name = dir.parent_path().filename().string() + "_" + dir.filename().string();
    std::ifstream in(dir / "case.txt");
    std::string line;
    bool expectGiven = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (trim(line).empty() || trim(line)[0] == '#')
            continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            c.problems.push_back("not a \"key: value\" line: " + line);
            continue;
        }
        const std::string key = trim(line.substr(0, colon));
        // Values keep inner and trailing spaces (a fatal message may end in one), minus the one
        // space after the colon.
        std::string value = line.substr(colon + 1);
        if (!value.empty() && value[0] == ' ')
            value.erase(0, 1);
        std::istringstream words(value);
        if (key == "run") {
            std::string kind;
            words >> kind;
            c.runGame = kind == "orb";
            if (kind == "capture")
                words >> c.scene;
            else if (kind != "orb")
                c.problems.push_back("run must be orb or capture <scene>");
        } else if (key == "frames") {
            words >> c.frames;
        } else if (key == "input") {
            c.input = trim(value);
        } else if (key == "expect") {
            expectGiven = true;
            c.expectFatal = trim(value) == "fatal";
            if (!c.expectFatal && trim(value) != "ok")
                c.problems.push_back("expect must be fatal or ok");
        } else if (key == "message" || key == "message-prefix") {
            c.message = value;
            c.messageIsPrefix = key == "message-prefix";
        } else if (key == "error") {
            c.errors.push_back(value);
        } else if (key == "error-prefix") {
            c.errorPrefixes.push_back(value);
        } else if (key == "remove") {
            c.removed.emplace_back(trim(value));
        } else if (key == "truncate") {
            Truncation t;
            std::string path, source;
            words >> path >> source >> t.bytes;
            t.path = path;
            t.source = source;
            c.truncations.push_back(t);
        } else {
            c.problems.push_back("unknown key " + key);
        }
    }
    if (!expectGiven)
        c.problems.push_back("no expect line");
    if (!c.runGame && c.scene.empty())
        c.problems.push_back("no run line");
    if (c.expectFatal && c.message.empty())
        c.problems.push_back("a fatal case needs its message");
    return c;
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    std::error_code ec;
    for (const auto& kind : fs::directory_iterator(CorpusDir, ec)) {
        if (!kind.is_directory())
            continue;
        for (const auto& entry : fs::directory_iterator(kind.path()))
            if (entry.is_directory() && fs::exists(entry.path() / "case.txt"))
                cases.push_back(readCase(entry.path()));
    }
    std::sort(cases.begin(), cases.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    return cases;
}

// The files a case puts in place, relative to the working directory.
std::vector<fs::path> caseFiles(const Case& c) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(c.dir))
        if (entry.is_regular_file() && entry.path().filename() != "case.txt")
            files.push_back(fs::relative(entry.path(), c.dir));
    return files;
}

bool isUnder(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
        if (p == path.end() || *p != *f)
            return false;
    return true;
}

// Links `relative` (a folder or file of the repository) into `root`, except for the paths in
// `touched`: folders on their way are made real and linked entry by entry, the paths themselves
// are left out (the case replaces or removes them). On Windows, where making a symbolic link takes
// a privilege a test does not have, the entries are copied.
void mirror(const fs::path& root, const fs::path& relative, const std::vector<fs::path>& touched) {
    const bool affected =
        std::any_of(touched.begin(), touched.end(), [&](const fs::path& t) { return isUnder(t, relative); });
    if (!affected) {
#if defined(_WIN32)
        fs::copy(SourceDir / relative, root / relative, fs::copy_options::recursive);
#else
        fs::create_symlink(SourceDir / relative, root / relative);
#endif
        return;
    }
    if (!fs::is_directory(SourceDir / relative))
        return;
    fs::create_directories(root / relative);
    for (const auto& entry : fs::directory_iterator(SourceDir / relative))
        mirror(root, relative / entry.path().filename(), touched);
}

class CaseFolder {
public:
    explicit CaseFolder(const Case& c) {
        static int counter = 0;
        root =
            fs::temp_directory_path() / ("orb-bad-input-" + std::to_string(OrbEngine::Process::currentId()) +
                                         "-" + std::to_string(counter++));
        fs::create_directories(root);
        std::vector<fs::path> touched = caseFiles(c);
        touched.insert(touched.end(), c.removed.begin(), c.removed.end());
        for (const Truncation& t : c.truncations)
            touched.push_back(t.path);
        mirror(root, "assets", touched);
        for (const fs::path& file : caseFiles(c)) {
            fs::create_directories((root / file).parent_path());
            std::ifstream in(c.dir / file, std::ios::binary);
            std::ostringstream contents;
            contents << in.rdbuf();
            std::ofstream(root / file, std::ios::binary) << OrbTest::expandRepeats(contents.str());
        }
        for (const Truncation& t : c.truncations) {
            std::ifstream in(SourceDir / t.source, std::ios::binary);
            std::string bytes(t.bytes, '\0');
            in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            bytes.resize(static_cast<std::size_t>(in.gcount()));
            fs::create_directories((root / t.path).parent_path());
            std::ofstream(root / t.path, std::ios::binary) << bytes;
        }
        previous = fs::current_path();
        fs::current_path(root);
    }
    ~CaseFolder() {
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path root;

private:
    fs::path previous;
};

// Runs the game in the current folder and asks its window to close (as a window manager would)
// as soon as it is up, and again until the game ends.
OrbTest::ProcessResult runGame() {
    OrbTest::ProcessResult result;
    OrbEngine::Process::ChildProcess game(OrbTest::binPath("orb"), {});
    if (!game.started())
        return result;
    const auto start = std::chrono::steady_clock::now();
    auto nextClose = start + std::chrono::seconds(1);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now - start > std::chrono::duration<double>(TimeLimitSeconds)) {
            result.timedOut = true;
            game.kill();
            break;
        }
        if (!game.readOutput(result.output, 100))
            break;
        if (now >= nextClose) {
            OrbTest::askProcessWindowsToClose(game.id());
            nextClose = now + std::chrono::milliseconds(500);
        }
    }
    OrbTest::collectExit(game, result);
    return result;
}

struct LogLine {
    std::string level;
    std::string message;
};

// The engine's log lines: "[HH:MM:SS][ORB][level]: message".
std::vector<LogLine> logLines(const std::string& output) {
    std::vector<LogLine> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const auto tag = line.find("][ORB][");
        if (tag == std::string::npos)
            continue;
        const auto levelStart = tag + 7;
        const auto levelEnd = line.find("]: ", levelStart);
        if (levelEnd == std::string::npos)
            continue;
        lines.push_back({line.substr(levelStart, levelEnd - levelStart), line.substr(levelEnd + 3)});
    }
    return lines;
}

class BadInput : public ::testing::TestWithParam<Case> {};

TEST_P(BadInput, OutcomeAsStated) {
    const Case& c = GetParam();
    ASSERT_TRUE(c.problems.empty()) << c.dir << "/case.txt: " << c.problems.front();

    OrbTest::ProcessResult result;
    {
        CaseFolder folder(c);
        if (c.runGame)
            result = runGame();
        else {
            std::vector<std::string> arguments = {
                "--scene", c.scene,  "--settings", "assets/settings.ini",
                "--size",  "160x90", "--frames",   std::to_string(c.frames)};
            if (!c.input.empty())
                arguments.insert(arguments.end(), {"--input", c.input});
            result = OrbTest::runProcess(OrbTest::binPath("orb-capture"), arguments, TimeLimitSeconds);
        }
    }
    const std::string context = "case " + c.dir.string() + ", output:\n" + result.output;
    ASSERT_FALSE(result.timedOut) << "ran past " << TimeLimitSeconds << " s; " << context;
    ASSERT_EQ(result.signal, 0) << "died of " << OrbTest::describeDeath(result.signal) << "; " << context;
    ASSERT_TRUE(result.exited) << context;

    const std::vector<LogLine> lines = logLines(result.output);
    std::vector<std::string> errorLines;
    for (const LogLine& line : lines)
        if (line.level == "error" || line.level == "critical")
            errorLines.push_back(line.message);
    const bool shutDown = std::any_of(lines.begin(), lines.end(), [](const LogLine& line) {
        return line.level == "info" && line.message == "Shutting Down!";
    });

    std::vector<std::string> problems;
    // In a sanitized build the executables report memory errors, leaks and undefined behaviour.
    for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        if (result.output.find(report) != std::string::npos)
            problems.push_back(std::string("sanitizer report (") + report + ")");
    if (c.expectFatal) {
        if (result.exitCode == 0)
            problems.push_back("exit status 0 after a fatal error");
        if (shutDown)
            problems.push_back("the normal shutdown ran after a fatal error");
        const bool matches =
            !errorLines.empty() &&
            (c.messageIsPrefix ? errorLines.back().starts_with(c.message) : errorLines.back() == c.message);
        if (!matches)
            problems.push_back("the last error line is not the fatal message \"" + c.message + "\"" +
                               (c.messageIsPrefix ? "..." : ""));
        else
            errorLines.pop_back();
    } else {
        if (result.exitCode != 0)
            problems.push_back("exit status " + std::to_string(result.exitCode));
        if (!shutDown)
            problems.push_back("no \"Shutting Down!\"");
    }

    // Every error line is one the case expects, and every expected line appears.
    std::vector<bool> seen(c.errors.size() + c.errorPrefixes.size(), false);
    for (const std::string& line : errorLines) {
        bool expected = false;
        for (std::size_t i = 0; i < c.errors.size(); ++i)
            if (line == c.errors[i])
                expected = seen[i] = true;
        for (std::size_t i = 0; i < c.errorPrefixes.size(); ++i)
            if (line.starts_with(c.errorPrefixes[i]))
                expected = seen[c.errors.size() + i] = true;
        if (!expected)
            problems.push_back("unexpected error line \"" + line + "\"");
    }
    for (std::size_t i = 0; i < c.errors.size(); ++i)
        if (!seen[i])
            problems.push_back("missing error line \"" + c.errors[i] + "\"");
    for (std::size_t i = 0; i < c.errorPrefixes.size(); ++i)
        if (!seen[c.errors.size() + i])
            problems.push_back("missing error line starting \"" + c.errorPrefixes[i] + "\"");

    if (!problems.empty()) {
        std::string report;
        for (const std::string& problem : problems)
            report += "  " + problem + "\n";
        ADD_FAILURE() << "\n" << report << context;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, BadInput, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
