// Random numbers. `Random` is one seedable stream (a 64-bit Mersenne Twister); one process-wide
// stream gives the game its choices (the engine context hands it out), and another gives
// material and physics-shape identifiers. Both start from the run's seed: the ORB_SEED
// environment variable when it is set, otherwise the clock, so a run with a fixed seed (and a
// fixed frame time) makes the same choices and the same frames every time.
#pragma once

#include <cstdint>
#include <random>

namespace OrbEngine {

class Random {
public:
    // A stream started from `seed`.
    explicit Random(uint64_t seed = 0) { reseed(seed); }

    // Starts the stream anew from `value`.
    void reseed(uint64_t value) {
        seed = value;
        engine.seed(value);
    }
    // A uniformly distributed integer from lo to hi inclusive (lo <= hi).
    int uniformInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
    // A uniformly distributed 64-bit value.
    uint64_t next() { return engine(); }

    uint64_t seed = 0; // the value the stream started from
    std::mt19937_64 engine;
};

// The seed runs start from: ORB_SEED when it holds a decimal number (an unreadable value logs an
// error naming it and falls back to the clock), else a value from the clock. Read once.
uint64_t runSeed();

// The stream every random choice of the game and its scripts draws from, seeded with runSeed().
Random& gameRandom();

// Starts both random streams of the process anew from `seed`. For tools that take a seed on their
// command line.
void setRunSeed(uint64_t seed);

// An identifier: the low 32 bits of one draw from the process-wide identifier stream.
uint32_t randomId();

} // namespace OrbEngine
