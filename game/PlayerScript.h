// The player: a character controller steered with W/A/S/D relative to an orbiting camera
// (mouse look, scroll zoom, V for the rear view), jumping with space, shooting projectiles with
// any mouse button, collecting coins, losing a life to each ghost it touches. A gamepad plays too:
// the left stick walks, the right stick looks, the right trigger shoots, A jumps and the left
// shoulder button holds the rear view (with a dead zone on both sticks). Each round starts
// with a three-second countdown during which the player is frozen. The scene must provide the
// entities "inGameCanvas" (the HUD), "projectiles", "ghostsCoins" and, as the player's own
// children, the camera (first child) and "playerMesh". The look speed, inverted vertical look
// and field of view come from the game settings (GameSettings.h). While the scene is paused the
// player takes no input and the pointer's travel does not turn the camera.
#pragma once

#include <cstdint>
#include <unordered_set>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/scene/NativeScript.h"
#include "game/GameSettings.h"

namespace OrbEngine {
class UiCanvasComponent;
class PhysicsController;
} // namespace OrbEngine

namespace Game {

class PlayerScript : public OrbEngine::NativeScript {
public:
    void onCreate() override;
    void onFixedUpdate(OrbEngine::Timestep step) override;
    void onUpdate(OrbEngine::Timestep ts) override;
    void onLateUpdate(OrbEngine::Timestep ts) override;
    void onCollisionEnter(OrbEngine::Entity other) override;
    void onTriggerEnter(OrbEngine::Entity other) override;
    void onMouseScrolled(OrbEngine::MouseScrolledEvent& event) override;
    void onMouseButtonPressed(OrbEngine::MouseButtonPressedEvent& event) override;
    void onKeyPressed(OrbEngine::KeyPressedEvent& event) override;
    void onGamepadButtonPressed(OrbEngine::GamepadButtonPressedEvent& event) override;

    glm::vec2 lastMousePosition{0.0f};
    float pitch = -0.6f;         // radians; negative looks down
    float yaw = 0.0f;            // radians
    float cameraDistance = 4.0f; // behind the look-at point, 3 to 6
    float countdown = 3.0f;      // seconds before the round starts
    uint32_t lives = 4;
    uint32_t maxProjectiles = 6;
    uint32_t projectiles = 6;
    uint32_t totalCoins = 1;     // copied from the ghosts controller on each pickup
    uint32_t remainingCoins = 1; // as counted on the last pickup
    uint32_t coinsCollected = 0;
    bool triggerHeld = false;                 // the pad's right trigger was pulled at the last update
    float regenTimer = 0.0f;                  // seconds since the last refill
    float roundSeconds = 0.0f;                // time in play so far, countdowns not counted
    glm::vec3 cameraTarget{0.0f, 1.5f, 0.0f}; // look-at point relative to the player
    std::unordered_set<OrbEngine::Entity> raycastIgnore;
    bool endRequested = false;   // the win or lost scene has been requested (once per round)
    bool pointerStale = false;   // the scene was paused: the next pointer position is the new start
    bool fieldOfViewSet = false; // the settings' field of view has been given to the camera
    GameSettings settings;       // the game settings in use (the options screen may change them)

    // "3.00": the value with two decimals, cut rather than rounded.
    static std::string countdownText(float seconds);

private:
    OrbEngine::UiCanvasComponent& hud();
    OrbEngine::PhysicsController& controller();
    OrbEngine::Entity playerMesh();
    OrbEngine::Entity camera();
    void startRound();
    void shoot();
};

class ProjectileScript : public OrbEngine::NativeScript {
public:
    void onUpdate(OrbEngine::Timestep ts) override;
    void onCollisionEnter(OrbEngine::Entity other) override;

    float lifetime = 5.0f; // seconds
};

} // namespace Game
