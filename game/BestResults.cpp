/*
 * Hands the round that just ended to the end screen through a one-place slot, and merges it into
 * the best results. recordRound ties the parts together: it loads the stored best, compares, and
 * stores the outcome in the same call, so a best kept in a file is read afresh for each round.
 * Both function-local statics are reached without a lock.
 */
#include "game/BestResults.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <INIReader.h>
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SettingValues.h"
#include "engine/platform/UserFiles.h"
#include "game/PlayerFolder.h"

namespace Game {

namespace {

std::optional<RoundResult>& lastRound() {
    static std::optional<RoundResult> round;
    return round;
}

// A run without a player's folder keeps its best in memory.
BestResults& unsavedBest() {
    static BestResults best;
    return best;
}

} // namespace

void setLastRound(const RoundResult& round) {
    lastRound() = round;
}

std::optional<RoundResult> takeLastRound() {
    // The copy is taken before the slot is emptied, so a second call gives nothing until
    // setLastRound runs again.
    std::optional<RoundResult> round = lastRound();
    lastRound().reset();
    return round;
}

BestResults loadBestResults(const std::string& path) {
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be checked reads as
    // missing and gives no results without an error line.
    if (!std::filesystem::exists(path, error))
        return {};
    const INIReader reader(path);
    const auto damaged = [&](const std::string& why) {
        ORB_ERROR("Best results: '{0}' {1}; it counts as no results", path, why);
        return BestResults{};
    };
    if (reader.ParseError() != 0)
        return damaged(reader.ParseError() < 0 ? std::string("cannot be read")
                                               : "is damaged at line " + std::to_string(reader.ParseError()));
    BestResults best;
    if (const auto text = OrbEngine::settingText(reader, "best", "fastest_win_seconds")) {
        const auto seconds = OrbEngine::parseSettingNumber(*text);
        // One bad value discards the whole file, including a key that did parse.
        if (!seconds || *seconds <= 0.0)
            return damaged("has fastest_win_seconds = " + *text);
        best.fastestWin = static_cast<float>(*seconds);
    }
    if (const auto text = OrbEngine::settingText(reader, "best", "most_coins")) {
        const auto coins = OrbEngine::parseSettingNumber(*text);
        // Comparing with the floor refuses fractions such as 12.5, and the upper bound keeps the
        // cast within uint32_t.
        if (!coins || *coins < 0.0 || *coins > 1e6 || std::floor(*coins) != *coins)
            return damaged("has most_coins = " + *text);
        best.mostCoins = static_cast<uint32_t>(*coins);
    }
    return best;
}

void saveBestResults(const std::string& path, const BestResults& best) {
    std::string text = "; The best results of ORB Maze, written by the game.\n[best]\n";
    // The key is left out before the first win; a written 0 would be refused as damage by
    // loadBestResults.
    if (best.fastestWin)
        text += fmt::format("fastest_win_seconds = {:.2f}\n", *best.fastestWin);
    text += fmt::format("most_coins = {}\n", best.mostCoins);
    if (const std::optional<std::string> problem = OrbEngine::UserFiles::saveWhole(path, text))
        ORB_ERROR("Best results: {0}", *problem);
}

BestResults recordRound(const RoundResult& round) {
    const std::string path = playerFile("best.ini");
    BestResults best = path.empty() ? unsavedBest() : loadBestResults(path);
    bool better = false;
    if (round.won && (!best.fastestWin || round.seconds < *best.fastestWin)) {
        best.fastestWin = round.seconds;
        better = true;
    }
    if (!round.won && round.coins > best.mostCoins) {
        best.mostCoins = round.coins;
        better = true;
    }
    if (path.empty())
        unsavedBest() = best;
    else if (better)
        saveBestResults(path, best);
    return best;
}

std::string formatRoundTime(float seconds) {
    // Rounding to whole tenths before splitting lets the carry reach the minutes: 59.96 s becomes
    // 600 tenths and prints as 1:00.0, not 0:60.0. Negative times count as 0.
    const int tenths = static_cast<int>(std::lround(std::max(seconds, 0.0f) * 10.0f));
    return fmt::format("{}:{:02}.{}", tenths / 600, (tenths / 10) % 60, tenths % 10);
}

} // namespace Game
