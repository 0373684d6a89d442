/*
 * Turns pointer travel and held keys into the position and view angles of a camera entity, once a
 * frame. Mouse look works only while the cursor is captured, but the movement keys do not depend
 * on the capture. Pitch and yaw are kept in the script and overwrite the transform's view angles
 * on every update that gets past the primary camera test.
 */
#include "game/FlyingCameraScript.h"

#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/platform/Input.h"
#include "engine/platform/KeyCodes.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"
#include "game/GameSettings.h"

using namespace OrbEngine;

namespace Game {

void FlyingCameraScript::onUpdate(Timestep ts) {
    CameraComponent* camera = scene->tryGet<CameraComponent>(entity);
    if (!camera)
        FatalError(scene->name + ": the flyingCameraScript script's entity needs a CameraComponent");
    if (!camera->primary)
        return;
    if (Input::isMouseButtonPressed(MouseButton::Left) && Input::getCursorMode() == CursorMode::Normal) {
        Input::setCursorMode(CursorMode::Disabled);
        // Restarts the travel here, or the pointer's way before the capture would turn the camera
        // at once.
        lastMousePosition = Input::getMousePosition();
    }
    if (Input::isKeyPressed(Key::Escape))
        Input::setCursorMode(CursorMode::Normal);

    const glm::vec2 p = Input::getMousePosition();
    const GameSettings& settings = gameSettings();
    // At sensitivity 1, 100 units of travel towards smaller y raise the pitch by 0.1 radians;
    // invertY flips the sign.
    const float dy =
        (lastMousePosition.y - p.y) * 0.001f * settings.mouseSensitivity * (settings.invertY ? -1.0f : 1.0f);
    const float dx = (lastMousePosition.x - p.x) * 0.001f * settings.mouseSensitivity;
    lastMousePosition = p;
    if (Input::getCursorMode() == CursorMode::Disabled) {
        // The limit is 80 degrees: looking straight up or down, forward would be parallel to (0,
        // 1, 0) and the cross product below would have no direction.
        pitch = glm::clamp(pitch + dy, -1.3962634f, 1.3962634f);
        yaw = std::fmod(yaw + dx, glm::two_pi<float>());
    }

    const glm::vec3 forward = glm::normalize(glm::quat(glm::vec3(pitch, yaw, 0.0f)) * glm::vec3(0, 0, -1));
    const glm::vec3 right = glm::normalize(glm::cross(forward, glm::vec3(0, 1, 0)));
    TransformComponent& transform = scene->get<TransformComponent>(entity);
    const float step = 10.0f * ts.seconds;
    if (Input::isKeyPressed(Key::W))
        transform.position += forward * step;
    if (Input::isKeyPressed(Key::S))
        transform.position -= forward * step;
    if (Input::isKeyPressed(Key::A))
        transform.position -= right * step;
    if (Input::isKeyPressed(Key::D))
        transform.position += right * step;
    transform.viewAngles = {yaw, pitch, 0.0f};
    transform.localDirty = true;
}

} // namespace Game
