// The player's files: where they live, and a save that leaves either the new file or the old one,
// never a part of either (the write cut short by a full disk is the case that matters).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/platform/Process.h"
#include "engine/platform/UserFiles.h"
#include "tests/support/TempFile.h"

#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>
#endif

using namespace OrbEngine;

namespace {

// Names the folder after the process id, so test processes running side by side do not share one.
// SetUp only removes it and never creates it, so a save meets a missing folder unless the test
// makes one.
class UserFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("orb-user-files-" + std::to_string(Process::currentId()));
        // Process ids are reused, so a run that died before TearDown may have left files here. A
        // missing folder is no error for remove_all.
        std::filesystem::remove_all(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

} // namespace

#if !defined(_WIN32)
TEST(UserFiles, TheFolderFollowsTheConfigurationVariables) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because changing the environment may invalidate what getenv returned. From
    // here on savedXdg only tells whether the variable was set.
    const std::string xdg = savedXdg ? savedXdg : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // The empty XDG_CONFIG_HOME must act like an unset one, and with neither variable usable the
    // result is an empty path.
    const struct {
        const char* xdg; // null: unset
        const char* home;
        const char* expected;
    } cases[] = {
        {"/cfg", "/home/p", "/cfg/orb-maze"},
        {nullptr, "/home/p", "/home/p/.config/orb-maze"},
        {"", "/home/p", "/home/p/.config/orb-maze"},
        {"relative/cfg", "/home/p", "/home/p/.config/orb-maze"}, // only an absolute path counts
        {nullptr, nullptr, ""},
    };
    // Each row sets or unsets both variables, so none depends on what the row before it left.
    for (const auto& c : cases) {
        if (c.xdg)
            Process::setEnvironment("XDG_CONFIG_HOME", c.xdg);
        else
            Process::unsetEnvironment("XDG_CONFIG_HOME");
        if (c.home)
            Process::setEnvironment("HOME", c.home);
        else
            Process::unsetEnvironment("HOME");
        EXPECT_EQ(UserFiles::folder("orb-maze"), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    // Unset and empty are restored as different states, for later code in this process and for its
    // children.
    if (savedXdg)
        Process::setEnvironment("XDG_CONFIG_HOME", xdg);
    else
        Process::unsetEnvironment("XDG_CONFIG_HOME");
    Process::setEnvironment("HOME", home);
}
#else
TEST(UserFiles, TheFolderIsUnderAppData) {
    const std::string saved = std::getenv("APPDATA") ? std::getenv("APPDATA") : "";
    Process::setEnvironment("APPDATA", "C:\\Users\\p\\AppData\\Roaming");
    EXPECT_EQ(UserFiles::folder("orb-maze"), "C:\\Users\\p\\AppData\\Roaming\\orb-maze");
    Process::setEnvironment("APPDATA", saved);
}
#endif

TEST_F(UserFilesTest, ASaveCreatesTheFolderAndReplacesTheWholeFile) {
    // Neither the fixture's folder nor orb-maze exists yet, so the first save has two levels to
    // create.
    const std::filesystem::path path = folder / "orb-maze" / "settings.ini";
    EXPECT_EQ(UserFiles::saveWhole(path.string(), "[game]\nfov = 70\n"), std::nullopt);
    EXPECT_EQ(OrbTest::readFile(path), "[game]\nfov = 70\n");
    EXPECT_EQ(UserFiles::saveWhole(path.string(), "[game]\n"), std::nullopt);
    EXPECT_EQ(OrbTest::readFile(path), "[game]\n") << "a shorter file leaves nothing of the longer one";
    // Counts the folder's entries by walking to the default-constructed end iterator; the 1 is
    // settings.ini itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left beside it";
}

TEST_F(UserFilesTest, AFolderThatCannotBeMadeIsReportedByName) {
    std::filesystem::create_directories(folder);
    // The unnamed stream closes at the end of the statement, so the file exists before the save. A
    // regular file in the place of a folder makes the creation fail whatever the user's
    // permissions.
    std::ofstream(folder / "plain-file") << "x";
    const std::string path = (folder / "plain-file" / "settings.ini").string();
    const std::optional<std::string> problem = UserFiles::saveWhole(path, "x");
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("cannot save '" + path + "': cannot create its folder"), std::string::npos)
        << *problem;
}

#if !defined(_WIN32)
// A disk that fills up halfway through the write: the file size limit makes the write fail
// after half of the new contents, as ENOSPC would.
TEST_F(UserFilesTest, AWriteCutShortKeepsThePreviousFileWhole) {
    const std::filesystem::path path = folder / "best.ini";
    const std::string previous = "[best]\ntime_seconds = 93.5\n";
    ASSERT_EQ(UserFiles::saveWhole(path.string(), previous), std::nullopt);

    // 65536 characters against a limit of 32768; the short previous file is far below it.
    const std::string next(64 * 1024, 'x');
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit half = saved;
    // Only the soft limit drops. The hard one stays, so an unprivileged process can raise the soft
    // limit again.
    half.rlim_cur = next.size() / 2;
    // Going past the limit raises SIGXFSZ, which ends the process by default. Once ignored, the
    // write fails with an error that the save can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &half), 0);
    const std::optional<std::string> problem = UserFiles::saveWhole(path.string(), next);
    // Restored before the first check: the limit holds for the whole process, and a failed ASSERT
    // returns at once, which would leave it in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("cannot save '" + path.string() + "'"), std::string::npos) << *problem;
    EXPECT_NE(problem->find("the previous file is kept"), std::string::npos) << *problem;
    EXPECT_EQ(OrbTest::readFile(path), previous);
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".saving"));
}
#endif
