// What the player achieved: the round that just ended (for the end screen) and the best results,
// kept between runs in "best.ini" of the player's folder (PlayerFolder.h); without a folder nothing
// is read or saved and the best is this run's.
// A damaged file logs one error line naming it and counts as no results; it is replaced only when
// a round beats what it held. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Game {

struct RoundResult {
    bool won = false;
    float seconds = 0.0f; // time in play: the countdowns before each start are not counted
    uint32_t coins = 0;   // coins collected
};

struct BestResults {
    std::optional<float> fastestWin; // seconds
    uint32_t mostCoins = 0;          // in a lost round
};

// The round the player script ends; the end screen takes it (once).
void setLastRound(const RoundResult& round);
std::optional<RoundResult> takeLastRound();

// The file's results; none when it does not exist, and none (with one error line) when it is
// damaged.
BestResults loadBestResults(const std::string& path);
// Saves as a whole (the previous file stays whole if the save fails: one error line).
void saveBestResults(const std::string& path, const BestResults& best);

// Counts the round into the best results of the player's folder and saves them when it beats
// them; returns the best results with it counted. A win counts its time, a loss its coins.
BestResults recordRound(const RoundResult& round);

// "1:05.3": minutes, seconds and tenths.
std::string formatRoundTime(float seconds);

} // namespace Game
