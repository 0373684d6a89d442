/*
 * Rescales a stick's vector without turning it.
 */
#include "engine/platform/Gamepad.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace OrbEngine {

glm::vec2 applyDeadZone(glm::vec2 stick, float deadZone) {
    const float length = glm::length(stick);
    if (length <= deadZone || length == 0.0f)
        return glm::vec2(0.0f);
    // With deadZone 0.2, length 0.6 gives 0.5; a corner push of length 1.41 is capped at 1.
    const float scaled = std::min((length - deadZone) / (1.0f - deadZone), 1.0f);
    return stick / length * scaled;
}

} // namespace OrbEngine
