/*
 * Derives the game's random stream and a separate identifier stream from one run seed, which is
 * settled on first use from the environment or the clocks and then kept until setRunSeed()
 * replaces it.
 */
#include "engine/core/Random.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "engine/core/Log.h"

namespace OrbEngine {

namespace {

// Identifiers come from their own stream so that drawing one never shifts the game's choices.
constexpr uint64_t IdentifierStream = 0x9E3779B97F4A7C15ull;

std::optional<uint64_t>& fixedSeed() {
    static std::optional<uint64_t> seed;
    return seed;
}

uint64_t seedFromEnvironment() {
    const char* text = std::getenv("ORB_SEED");
    if (text && *text) {
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = std::strtoull(text, &end, 10);
        // errno catches overflow and the end check catches trailing text such as "12x". The sign
        // needs its own test because strtoull accepts "-1" and wraps it to 18446744073709551615.
        if (errno == 0 && *end == '\0' && *text != '-')
            return value;
        ORB_ERROR("ORB_SEED \"{0}\" is not a non-negative decimal number; seeding from the clock", text);
    }
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

Random& identifierStream() {
    static Random stream{runSeed() ^ IdentifierStream};
    return stream;
}

} // namespace

uint64_t runSeed() {
    std::optional<uint64_t>& seed = fixedSeed();
    if (!seed)
        seed = seedFromEnvironment();
    return *seed;
}

void setRunSeed(uint64_t seed) {
    // Stored first because the calls below may construct their streams, which read runSeed().
    fixedSeed() = seed;
    identifierStream().reseed(seed ^ IdentifierStream);
    gameRandom().reseed(seed);
}

Random& gameRandom() {
    static Random stream{runSeed()};
    return stream;
}

// The value is cut to 32 bits and not checked against earlier ones, so duplicates are possible.
uint32_t randomId() {
    return static_cast<uint32_t>(identifierStream().next());
}

} // namespace OrbEngine
