#include "engine/core/Random.h"

#include <random>

namespace OrbEngine {

uint32_t randomId() {
    static std::mt19937_64 engine{std::random_device{}()};
    return static_cast<uint32_t>(engine());
}

} // namespace OrbEngine
