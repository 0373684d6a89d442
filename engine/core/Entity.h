// Entity identifiers: unsigned 32-bit, unique within one scene, allocated from 1 upwards and
// never reused. 0 means "no entity".
#pragma once

#include <cstdint>

namespace OrbEngine {

using Entity = uint32_t;
inline constexpr Entity NullEntity = 0;

} // namespace OrbEngine
