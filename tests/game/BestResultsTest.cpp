// The best results: kept in the player's folder across runs, shown on the end screens, and a
// damaged file reported and left alone until a round beats it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/platform/Process.h"
#include "engine/scene/Components.h"
#include "game/BestResults.h"
#include "game/PlayerFolder.h"
#include "tests/game/GameFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFile.h"

using namespace OrbEngine;

namespace {

// A player's folder of its own for each test; no folder again afterwards.
class BestResultsTest : public ::testing::Test {
protected:
    // The process id in the name keeps test programs running at the same time apart, and anything
    // left under that name is deleted first. The folder itself is not created here, so saving a
    // result has to work without it.
    void SetUp() override {
        folder =
            std::filesystem::temp_directory_path() / ("orb-best-" + std::to_string(Process::currentId()));
        std::filesystem::remove_all(folder);
        Game::setPlayerFolder(folder.string());
    }
    // The player's folder is state shared by the whole process, so it is reset before the
    // directory goes; otherwise later tests would still point at this one.
    void TearDown() override {
        Game::setPlayerFolder("");
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path file() const { return folder / "best.ini"; }

    std::filesystem::path folder;
};

// The "result" line of an end screen reached after `round`, or "" when it has none.
std::string endScreenResult(const char* screen, const std::optional<Game::RoundResult>& round) {
    // The round has to be set before the fixture is built, because its constructor already loads
    // the end screen. The fixture's destructor takes the round away again, so a call without one
    // finds none left from the call before.
    if (round)
        Game::setLastRound(*round);
    OrbTest::GameFixture game{screen, 320, 180};
    game.frames(1);
    auto& canvas = game.scene().get<UiCanvasComponent>(game.scene().findEntity("canvas"));
    return canvas.contains("result") ? canvas.get<UiText>("result")->text : std::string();
}

} // namespace

TEST(BestResults, RoundTimesReadAsMinutesSecondsAndTenths) {
    // Times are rounded, not cut: 83.46 becomes 83.5, shown as 1:23.5, and 9.96 carries over to
    // 0:10.0. A negative time shows as zero.
    const struct {
        float seconds;
        const char* text;
    } cases[] = {
        {0.0f, "0:00.0"}, {9.96f, "0:10.0"}, {83.46f, "1:23.5"}, {600.0f, "10:00.0"}, {-1.0f, "0:00.0"}};
    for (const auto& c : cases)
        EXPECT_EQ(Game::formatRoundTime(c.seconds), c.text) << c.seconds;
}

TEST_F(BestResultsTest, TheEndScreensShowTheRoundBesideTheBestKeptAcrossRuns) {
    // The rows depend on their order, since each is compared with the best kept so far: 90 loses
    // to 83.46, then 71 beats it. Coins count for lost rounds only, so the 561 of the first win
    // does not stop 7 from being a new best.
    const struct {
        const char* screen;
        Game::RoundResult round;
        const char* shown;
    } rounds[] = {
        {"scenes/win_scene.xml", {true, 83.46f, 561}, "TIME 1:23.5   NEW BEST"},
        {"scenes/win_scene.xml", {true, 90.0f, 570}, "TIME 1:30.0   BEST 1:23.5"},
        {"scenes/lost_scene.xml", {false, 40.0f, 7}, "COINS 7   NEW BEST"},
        {"scenes/lost_scene.xml", {false, 12.0f, 3}, "COINS 3   BEST 7"},
        {"scenes/win_scene.xml", {true, 71.0f, 600}, "TIME 1:11.0   NEW BEST"},
    };
    for (const auto& r : rounds)
        EXPECT_EQ(endScreenResult(r.screen, r.round), r.shown) << r.shown;
    EXPECT_EQ(endScreenResult("scenes/lost_scene.xml", std::nullopt), "") << "no round, no result line";

    // What the next run of the game reads.
    const Game::BestResults kept = Game::loadBestResults(file().string());
    ASSERT_TRUE(kept.fastestWin);
    EXPECT_FLOAT_EQ(*kept.fastestWin, 71.0f);
    EXPECT_EQ(kept.mostCoins, 7u);
}

TEST_F(BestResultsTest, ADamagedFileIsReportedAndReplacedOnlyByABetterRound) {
    const struct {
        const char* text;
        const char* problem;
    } damaged[] = {
        {"[best]\nfastest_win_seconds = soon\n", "has fastest_win_seconds = soon"},
        {"[best]\nmost_coins = -4\n", "has most_coins = -4"},
        {"[best]\nmost_coins 12\n", "is damaged at line 2"},
    };
    for (const auto& d : damaged) {
        // SetUp removed the folder, and an ofstream does not create missing directories.
        std::filesystem::create_directories(folder);
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before recordRound reads it. Binary mode keeps the bytes exact for the comparison below.
        std::ofstream(file(), std::ios::binary) << d.text;
        OrbTest::LogCapture log;
        const Game::BestResults best = Game::recordRound({false, 30.0f, 0}); // beats nothing
        EXPECT_FALSE(best.fastestWin);
        EXPECT_EQ(best.mostCoins, 0u);
        ASSERT_EQ(log.lines().size(), 1u) << d.text;
        EXPECT_EQ(log.lines()[0], "[error]: Best results: '" + file().string() + "' " + d.problem +
                                      "; it counts as no results");
        EXPECT_EQ(OrbTest::readFile(file()), d.text) << "left as it was";
    }
    // The last damaged text is still in the file and counts as no coins, so 2 is an improvement
    // and the file is written.
    Game::recordRound({false, 30.0f, 2});
    EXPECT_EQ(Game::loadBestResults(file().string()).mostCoins, 2u) << "a better round replaces it";
}
