/*
 * Turns a scene file's spinner element into a component, and registers the reader that does so
 * with the engine.
 */
#include "SpinnerComponent.h"

#include <glm/geometric.hpp>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransformComponent.h"

namespace Marble {

namespace {

void readSpinner(OrbEngine::ComponentElement& in) {
    const glm::vec3 axis = in.vector("axis", "0 1 0");
    const float degreesPerSecond = in.number("speed", 90.0f);
    // Tested before building(), so a bad axis is also reported when nothing is being built; a zero
    // vector could not be normalized below.
    if (glm::length(axis) < 1e-6f)
        return in.fail("axis \"" + in.string("axis", "") + "\" has no direction");
    if (!in.building())
        return;
    if (!in.scene->has<OrbEngine::TransformComponent>(in.entity))
        return in.fail("needs the TransformComponent before it");
    SpinnerComponent spinner;
    spinner.entity = in.entity;
    spinner.axis = glm::normalize(axis);
    spinner.speed = glm::radians(degreesPerSecond);
    // CourseScript applies the turn to this rotation, so the transform has to exist already.
    spinner.startRotation = in.scene->get<OrbEngine::TransformComponent>(in.entity).worldRotationQuat;
    in.scene->components->add(std::move(spinner));
}

} // namespace

void registerSpinnerComponent() {
    OrbEngine::ComponentRegistry::get().add<SpinnerComponent>("SpinnerComponent", readSpinner);
}

} // namespace Marble
