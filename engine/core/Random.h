// Random identifiers: one process-wide 64-bit Mersenne Twister, seeded once from the system's
// random device. Material ids and physics shape ids come from it.
#pragma once

#include <cstdint>

namespace OrbEngine {

// The low 32 bits of one draw.
uint32_t randomId();

} // namespace OrbEngine
