// The course's turning bars: a component type of this game's own. An entity with a kinematic
// rigid body and a SpinnerComponent turns about the component's axis at its speed; the course
// script moves it each fixed step (CourseScript::onFixedUpdate). In a scene file:
//
//   <SpinnerComponent axis="0 1 0" speed="90"/>     axis: any non-zero vector; speed: degrees a second
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace Marble {

struct SpinnerComponent : OrbEngine::Component {
    glm::vec3 axis{0.0f, 1.0f, 0.0f};    // unit length, in world space
    float speed = 1.5707964f;            // radians a second; negative turns the other way
    float angle = 0.0f;                  // radians turned since the scene started
    glm::quat startRotation{1, 0, 0, 0}; // the entity's world rotation when the spinner was made
};

// Registers SpinnerComponent with the engine's component registry under its element name. Call it
// once at start-up, before a scene file names the element.
void registerSpinnerComponent();

} // namespace Marble
