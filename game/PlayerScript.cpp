/*
 * Runs the player's side of a round in three beats. Fixed steps run down the countdown or walk the
 * character, updates handle the trigger, the projectile refill and the two HUD bars, and late
 * updates turn the view and place the camera. The countdown value is the gate between them: above
 * zero it blocks walking, jumping, shooting and ghost hits. Yaw and pitch are set in the late
 * update and read by the next walk or shot. Coins and ghost contacts arrive as physics callbacks
 * and can end the round once, while each shot is its own entity with a script that lowers ghost
 * health.
 */
#include "game/PlayerScript.h"

#include <cmath>
#include <cstdio>

#include <glm/gtc/constants.hpp>
#include <glm/gtx/rotate_vector.hpp>

#include "engine/assets/Animation.h"
#include "engine/audio/AudioDevice.h"
#include "engine/app/EngineContext.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/physics/PhysicsController.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/platform/Gamepad.h"
#include "engine/platform/Input.h"
#include "engine/platform/KeyCodes.h"
#include "engine/scene/Components.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Font.h"
#include "game/BestResults.h"
#include "game/GameConstants.h"
#include "game/GameSettings.h"
#include "game/GhostsController.h"
#include "game/SceneContract.h"

using namespace OrbEngine;

namespace Game {

namespace {

// Multiplied by the step's seconds in onFixedUpdate, so a step of 1/60 s moves the character about
// 0.117 units.
constexpr float WalkSpeed = 7.0f;          // units per second
constexpr float JumpHeight = 0.5f;         // units
constexpr float PadDeadZone = 0.2f;        // of a stick's travel
constexpr float PadLookSpeed = 2.5f;       // radians a second at full tilt (times the sensitivity)
constexpr float RefillSeconds = 5.0f;      // one projectile back every 5 seconds
constexpr float ShotForce = 8000.0f;       // newtons, for one fixed step
constexpr float LookUpLimit = 0.17453292f; // +10 degrees
// Minus 80 degrees. Stopping short of straight down keeps the view direction from lining up with
// the vertical axis.
constexpr float LookDownLimit = -1.3962634f;
const glm::vec3 RespawnPoint{0.0f, 2.0f, 10.0f};
// Has to match the initial value of countdown in the header: the first tick sounds only when the
// countdown starts at this value or above.
constexpr float CountdownSeconds = 3.0f;

AudioDevice& audio() {
    return *EngineContext::get().audio;
}

// Pitch turns about X first, then yaw about Y. Zero angles give (0, 0, -1), a positive pitch looks
// up and a positive yaw turns left, towards -X.
glm::vec3 lookDirection(float pitch, float yaw) {
    return glm::normalize(glm::quat(glm::vec3(pitch, yaw, 0.0f)) * glm::vec3(0, 0, -1));
}

} // namespace

// "%f" prints six decimals, so 2.999 becomes "2.999000" and is cut to "2.99". Text without a
// point, such as "inf", comes back whole.
std::string PlayerScript::countdownText(float seconds) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(seconds));
    std::string text = buffer;
    const auto point = text.find('.');
    return point == std::string::npos ? text : text.substr(0, std::min(text.size(), point + 3));
}

// Looked up afresh on each call, so no reference to the canvas is kept between frames.
UiCanvasComponent& PlayerScript::hud() {
    return requireComponent<UiCanvasComponent>(*scene, "inGameCanvas", "UiCanvasComponent");
}

PhysicsController& PlayerScript::controller() {
    CharacterControllerComponent* component = scene->tryGet<CharacterControllerComponent>(entity);
    if (!component || !component->controller)
        FatalError(scene->name + ": entity \"player\" needs a CharacterControllerComponent");
    return *component->controller;
}

// The first call is there for its check: it stops with a clear error if the entity or its
// component is missing, so callers can use scene->get on the result.
Entity PlayerScript::playerMesh() {
    requireComponent<AnimatedMeshRendererComponent>(*scene, "playerMesh", "AnimatedMeshRendererComponent");
    return requireEntity(*scene, "playerMesh");
}

// Relies on child order: the camera has to stay the first child of the player in the scene file.
Entity PlayerScript::camera() {
    const auto& children = scene->getChildren(entity);
    if (children.empty() || !scene->has<CameraComponent>(children.front()))
        FatalError(scene->name +
                   ": the first child of entity \"player\" must be the camera (CameraComponent)");
    return children.front();
}

// Checks what the scene must provide before touching any state. A failed check returns at once,
// leaving the cursor mode and the HUD as they were.
void PlayerScript::onCreate() {
    // The HUD and the controller come before the player in the file; its children (camera and
    // model) and the ghosts come after it and are checked when first used.
    if (!checkComponent<UiCanvasComponent>(*scene, "inGameCanvas", "UiCanvasComponent"))
        return;
    UiCanvasComponent& ui = hud();
    if (!checkElement<UiCircle>(*scene, ui, "cross", "UiCircle") ||
        !checkElement<UiRect>(*scene, ui, "projectilesAmount", "UiRect") ||
        !checkElement<UiRect>(*scene, ui, "coinsAmount", "UiRect"))
        return;
    // With 4 lives the ids are "live0" to "live3", the same names onCollisionEnter later removes
    // from the highest down.
    for (int life = 0; life < static_cast<int>(lives); ++life) {
        if (!ui.contains("live" + std::to_string(life))) {
            scene->failBuild(scene->name + ": the canvas needs an element with id \"live" +
                             std::to_string(life) + "\"");
            return;
        }
    }
    if (!scene->has<CharacterControllerComponent>(entity) ||
        !scene->get<CharacterControllerComponent>(entity).controller) {
        scene->failBuild(scene->name + ": entity \"player\" needs a CharacterControllerComponent");
        return;
    }

    settings = gameSettings();
    Input::setCursorMode(CursorMode::Disabled);
    // Without this starting point the first late update would take the pointer's whole position as
    // travel and swing the camera.
    lastMousePosition = Input::getMousePosition();
    // The camera's ray starts close to the player, whose own collider must not count as an
    // obstacle.
    raycastIgnore.insert(entity);
    startRound();
}

// Puts up the countdown texts and hides the crosshair. It shows the countdown but does not set it,
// so a caller starting a new one must do that first. onFixedUpdate removes both texts when the
// time is up.
void PlayerScript::startRound() {
    UiCanvasComponent& ui = hud();
    Font* font = EngineContext::get().resourceManager->get<Font>(GameFont);

    UiText& start = ui.createText("start");
    start.text = "START IN";
    start.font = font;
    start.top = vh(30);
    start.left = vw(50);
    start.xAlign = HorizontalAlignment::Center;
    start.yAlign = VerticalAlignment::Center;
    start.size = vh(12);
    start.color = {0.8f, 0.0f, 0.0f, 1.0f};
    start.kerning = true;

    UiText& timer = ui.createText("startTimer");
    timer.text = countdownText(countdown);
    timer.font = font;
    timer.top = vh(44);
    timer.left = vw(50);
    timer.xAlign = HorizontalAlignment::Center;
    timer.yAlign = VerticalAlignment::Center;
    timer.size = vh(18);
    timer.color = {0.0f, 0.0f, 0.0f, 1.0f};
    timer.kerning = false;

    UiCircle& cross = *ui.get<UiCircle>("cross");
    // Zero alpha hides the crosshair without removing the element; the end of the countdown gives
    // it back its 0.8 alpha.
    cross.fillColor = {0.0f, 0.0f, 0.0f, 0.0f};
    cross.contentDirty = true;
}

// The model is turned to the yaw before the countdown check, so it follows the view even while the
// player is frozen.
void PlayerScript::onFixedUpdate(Timestep step) {
    const Entity mesh = playerMesh();
    scene->get<TransformComponent>(mesh).setRotation({0.0f, yaw, 0.0f});
    auto& animated = scene->get<AnimatedMeshRendererComponent>(mesh);

    if (countdown > 0.0f) {
        // Going from 2.01 to 1.99 lowers the rounded-up value from 3 to 2 and ticks. The very
        // first step, 3.0 to 2.98, rounds up to 3 both times, which is why the start value has its
        // own test.
        const float before = countdown;
        countdown -= step.seconds;
        // A tick for each of the three seconds as it begins, then the start signal.
        if (before >= CountdownSeconds || (countdown > 0.0f && std::ceil(countdown) < std::ceil(before)))
            audio().playSound(CountdownTickSound);
        if (countdown > 0.0f) {
            UiText& timer = *hud().get<UiText>("startTimer");
            timer.text = countdownText(countdown);
            timer.contentDirty = true;
            animated.isPlaying = false;
            return;
        }
        // Reached once per countdown, in the step that takes it to zero or below. Walking and the
        // round clock start with the next step.
        UiCanvasComponent& ui = hud();
        ui.removeElement("startTimer");
        ui.removeElement("start");
        UiCircle& cross = *ui.get<UiCircle>("cross");
        cross.fillColor = {0.0f, 0.0f, 0.0f, 0.8f};
        cross.contentDirty = true;
        // Rewinds the walk cycle and puts the model in its bind pose, so the round does not open
        // in a half-finished stride.
        animated.animationTime = 0.0f;
        applyBindPose(animated);
        audio().playSound(CountdownGoSound);
        return;
    }

    // Not reset when a life is lost, so the result covers the time in play over all lives.
    roundSeconds += step.seconds;
    // Leaves the pitch out, so looking down does not slow the walk or point it into the floor.
    const glm::vec3 forward = glm::normalize(glm::quat(glm::vec3(0.0f, yaw, 0.0f)) * glm::vec3(0, 0, -1));
    // Keys add up and the sum is normalised, so W with A is no faster than W alone. The length
    // test matters because normalising a zero vector gives NaN. S overrides the other keys and
    // walks straight back.
    glm::vec3 move(0.0f);
    if (Input::isKeyPressed(Key::W))
        move += forward;
    if (Input::isKeyPressed(Key::A))
        move += glm::rotateY(forward, glm::half_pi<float>());
    if (Input::isKeyPressed(Key::D))
        move += glm::rotateY(forward, -glm::half_pi<float>());
    glm::vec3 direction(0.0f);
    if (Input::isKeyPressed(Key::S))
        direction = -forward;
    else if (glm::length(move) > 0.0f)
        direction = glm::normalize(move);
    // Without keys the pad's left stick walks, as far over as it is tilted.
    const glm::vec2 stick = applyDeadZone(Input::gamepad().leftStick(), PadDeadZone);
    // Forward on the stick is negative y, hence the sign. The result is not normalised: a stick
    // value of (0, -0.5) walks at 3.5 units per second.
    if (direction == glm::vec3(0.0f) && stick != glm::vec2(0.0f))
        direction = forward * -stick.y + glm::rotateY(forward, -glm::half_pi<float>()) * stick.x;

    const glm::vec3 displacement = direction * step.seconds * WalkSpeed;
    controller().move(displacement);
    animated.isPlaying = displacement != glm::vec3(0.0f);
}

void PlayerScript::onUpdate(Timestep ts) {
    // The pad's right trigger shoots once each time it is pulled past half way.
    const bool pulled = Input::gamepad().trigger(Pad::RightTrigger) > 0.5f;
    if (pulled && !triggerHeld && countdown <= 0.0f && projectiles > 0 && !scene->paused)
        shoot();
    // Stored even when no shot was allowed, so a trigger held through the countdown or a pause
    // does not fire until it is released and pulled again.
    triggerHeld = pulled;
    // Runs on even with full ammunition: a shot fired 4 seconds into the cycle is replaced after 1
    // second. One refill gives back one projectile, however long the frame was.
    regenTimer += ts.seconds;
    if (regenTimer >= RefillSeconds) {
        regenTimer = 0.0f;
        if (projectiles < maxProjectiles)
            ++projectiles;
    }
    UiCanvasComponent& ui = hud();
    UiRect& ammunition = *ui.get<UiRect>("projectilesAmount");
    ammunition.width = vw(static_cast<float>(projectiles) / static_cast<float>(maxProjectiles) * 15.0f);
    ammunition.contentDirty = true;
    UiRect& coins = *ui.get<UiRect>("coinsAmount");
    // With 50 of 200 coins left the bar is 0.75 * 15 = 11.25 wide. Before the first pickup both
    // counts are 1, which gives an empty bar and no division by zero.
    coins.width = vw((1.0f - static_cast<float>(remainingCoins) / static_cast<float>(totalCoins)) * 15.0f);
    coins.contentDirty = true;
}

void PlayerScript::onLateUpdate(Timestep ts) {
    if (!(settings == gameSettings())) { // changed on the options screen, even while paused
        settings = gameSettings();
        fieldOfViewSet = false;
    }
    if (!fieldOfViewSet) {
        // The camera is a child, created after this script: set up here, on first use.
        fieldOfViewSet = true;
        // Zero or less means the settings leave the field of view alone, and the camera keeps the
        // one it has.
        if (settings.fovDegrees > 0.0f) {
            CameraComponent& lens = scene->get<CameraComponent>(camera());
            lens.fov = glm::radians(settings.fovDegrees);
            lens.updateProjection();
        }
    }
    const glm::vec2 p = Input::getMousePosition();
    // While paused the pointer is free and the view stays put; its travel in the meantime (and
    // the jump of the pointer position when it is captured again) must not turn the camera.
    if (scene->paused || pointerStale) {
        lastMousePosition = p;
        // In the first frame after a pause this clears the flag and goes on with zero pointer
        // travel, so the stick and the camera placement already work in that frame.
        pointerStale = scene->paused;
        if (scene->paused)
            return;
    }
    // Differences are old minus new. At sensitivity 1, a pointer move of 100 gives 0.15 radians of
    // pitch here and 0.1 of yaw below.
    const float dy =
        (lastMousePosition.y - p.y) * 0.0015f * settings.mouseSensitivity * (settings.invertY ? -1.0f : 1.0f);
    const float dx = (lastMousePosition.x - p.x) * 0.001f * settings.mouseSensitivity;
    lastMousePosition = p;
    // The pad's right stick turns at a rate: full tilt is PadLookSpeed radians a second.
    const glm::vec2 look = applyDeadZone(Input::gamepad().rightStick(), PadDeadZone) * PadLookSpeed *
                           ts.seconds * settings.mouseSensitivity;
    pitch = glm::clamp(pitch + dy - look.y * 0.75f * (settings.invertY ? -1.0f : 1.0f), LookDownLimit,
                       LookUpLimit);
    // Wrapping at a full turn keeps the angle small, so float precision does not suffer after many
    // turns. The sign is kept, so yaw ranges between minus and plus two pi.
    yaw = std::fmod(yaw + dx - look.x, glm::two_pi<float>());

    const Entity view = camera();
    // Only the camera gets the extra half turn. Walking, the model and shots go on using yaw, so
    // holding the rear view does not change the player's heading.
    const bool rearView = Input::isKeyPressed(Key::V) || Input::gamepad().buttons[Pad::LeftBumper];
    const float viewYaw = rearView ? yaw + glm::pi<float>() : yaw;
    TransformComponent& cameraTransform = scene->get<TransformComponent>(view);
    // Yaw comes first here, unlike the pitch-first vectors handed to glm::quat.
    cameraTransform.viewAngles = {viewYaw, pitch, 0.0f};
    const glm::vec3 d = lookDirection(pitch, viewYaw);

    // The ray runs backwards from the look-at point to where the camera would sit. An obstacle at
    // 2.5 pulls the camera in to 2.4, just in front of the surface.
    const glm::vec3 origin = scene->get<TransformComponent>(entity).worldPosition + cameraTarget;
    const RaycastResult hit = scene->physicsScene->raycast(origin, -d, cameraDistance, raycastIgnore);
    const float distance = hit.hit ? hit.distance - 0.1f : cameraDistance;
    // Relative to the player, as the camera is its child. This holds because yaw is applied to the
    // mesh entity and not to the player, whose rotation would otherwise swing this offset too.
    cameraTransform.position = cameraTarget - d * distance;
    cameraTransform.localDirty = true;
}

void PlayerScript::onMouseScrolled(MouseScrolledEvent& event) {
    if (scene->paused)
        return;
    // Each scroll event moves a fixed 0.4, however large its offset: scrolling up once from 4.0
    // gives 3.6.
    cameraDistance += event.yOffset > 0.0f ? -0.4f : 0.4f;
    cameraDistance = glm::clamp(cameraDistance, 3.0f, 6.0f);
}

void PlayerScript::onKeyPressed(KeyPressedEvent& event) {
    if (event.key != Key::Space || scene->paused)
        return;
    PhysicsController& character = controller();
    if (character.isGrounded() && countdown <= 0.0f)
        character.jump(JumpHeight);
}

void PlayerScript::onMouseButtonPressed(MouseButtonPressedEvent& event) {
    if (countdown > 0.0f || projectiles == 0 || scene->paused)
        return;
    shoot();
    event.handled = true;
}

void PlayerScript::onGamepadButtonPressed(GamepadButtonPressedEvent& event) {
    if (event.button != Pad::A || scene->paused)
        return;
    // Passed on as a space key press, so the pause, ground and countdown rules for jumping stay in
    // one place.
    KeyPressedEvent jump(Key::Space, 0);
    onKeyPressed(jump);
}

// Callers must have checked that a projectile is left: the count is unsigned and would wrap below
// zero.
void PlayerScript::shoot() {
    --projectiles;
    const Entity projectile = scene->createEntity(requireEntity(*scene, "projectiles"));
    scene->setTag(projectile, ProjectileTag);
    const glm::vec3 from = scene->get<TransformComponent>(entity).worldPosition;
    audio().playSoundAt(ShotSound, from);
    scene->createComponent(projectile, TransformDesc{from, glm::vec3(0.0f), glm::vec3(0.15f)});
    MeshRendererDesc mesh;
    mesh.mesh = "ORB_SphereMesh";
    mesh.material = "Projectiles";
    mesh.castShadows = true;
    scene->createComponent(projectile, mesh);
    scene->createComponent(projectile,
                           PointLightDesc{{10 / 255.0f, 23 / 255.0f, 87 / 255.0f}, 1.5f, 4.0f, 0.8f});
    SphereColliderDesc collider;
    collider.radius = 1.0f;
    collider.material = "projectiles";
    scene->createComponent(projectile, collider);
    scene->createComponent(projectile, ScriptDesc{"projectileScript"});
    RigidBodyDesc body{true, false, false, 5.0f, 0.25f, 0.5f, true};
    RigidBodyComponent& rigid = scene->createComponent(projectile, body);
    // The shot starts inside the player's capsule: the character must not step out of it (that
    // shoved the player about 0.6 m sideways) nor stop at it.
    PhysicsController& character = controller();
    // Drops shots that no longer exist, so the set does not grow with every shot of the round.
    std::erase_if(character.passThrough, [this](Entity shot) { return !scene->exists(shot); });
    character.passThrough.insert(projectile);

    // Aims 0.25 radians above the view but never below level, since the camera usually looks down
    // on the player. The starting pitch of -0.6 gives a level shot, and a pitch of 0.1 gives 0.35
    // upwards.
    const glm::vec3 v = lookDirection(std::max(pitch + 0.25f, 0.0f), yaw);
    if (rigid.actor && rigid.actor->isDynamic() && !rigid.actor->isKinematic())
        rigid.actor->addForce(v * ShotForce);
}

void PlayerScript::onTriggerEnter(Entity other) {
    if (getTag(other) != CoinTag)
        return;
    // Climbs from the coin to its group and on to the group's parent, whose script holds the
    // total. Coins therefore have to sit exactly two levels below that entity.
    const Entity coinGroup = scene->getParent(other);
    const Entity owner = scene->getParent(coinGroup);
    ScriptComponent* script = scene->tryGet<ScriptComponent>(owner);
    auto* ghostsController = script ? dynamic_cast<GhostsController*>(script->script.get()) : nullptr;
    if (!ghostsController)
        FatalError(scene->name + ": coins must belong to the ghostsController script's entity");
    destroyEntity(other);
    ++coinsCollected;
    audio().playSound(CoinSound);
    totalCoins = ghostsController->totalCoins;
    // With 200 coins the threshold is 20 and the comparison is strict, so the round is won when 19
    // are left, not at 20.
    remainingCoins = static_cast<uint32_t>(scene->getChildren(coinGroup).size());
    // Two coins can pass the threshold in one step: the win scene is built once.
    if (static_cast<float>(totalCoins) * 0.1f > static_cast<float>(remainingCoins) && !endRequested) {
        endRequested = true;
        // The result is stored before the scene change is requested, so it is in place for
        // whatever runs next.
        setLastRound({true, roundSeconds, coinsCollected});
        EngineContext::get().sceneManager->loadScene(WinScenePath);
    }
}

// A hit starts a new countdown, and contacts are ignored while it runs, so touching several ghosts
// at once costs one life.
void PlayerScript::onCollisionEnter(Entity other) {
    if (getTag(other) != GhostTag || countdown > 0.0f)
        return;
    audio().playSound(LifeLostSound);
    controller().teleport(RespawnPoint);
    // The same view the player starts with in the header.
    pitch = -0.6f;
    yaw = 0.0f;
    countdown = CountdownSeconds;
    // Lowered first, so the count doubles as the index of the icon to remove: going from 4 to 3
    // removes "live3".
    --lives;
    hud().removeElement("live" + std::to_string(lives));
    // The flag is shared with the coin win, so whichever ending comes first is the one that
    // counts.
    if (lives == 0 && !endRequested) {
        endRequested = true;
        setLastRound({false, roundSeconds, coinsCollected});
        EngineContext::get().sceneManager->loadScene(LostScenePath);
    }
    startRound();
}

// Removes a shot that has hit no ghost once its lifetime runs out.
void ProjectileScript::onUpdate(Timestep ts) {
    lifetime -= ts.seconds;
    if (lifetime <= 0.0f)
        destroyEntity(entity);
}

// Contacts with anything but a ghost are ignored, so a shot can bounce off the scenery and still
// hit later.
void ProjectileScript::onCollisionEnter(Entity other) {
    if (getTag(other) != GhostTag)
        return;
    ScriptComponent* script = scene->tryGet<ScriptComponent>(findEntity("ghostsCoins"));
    auto* ghostsController = script ? dynamic_cast<GhostsController*>(script->script.get()) : nullptr;
    if (!ghostsController)
        FatalError(scene->name + ": entity \"ghostsCoins\" needs the ghostsController script");
    const glm::vec3 at = scene->get<TransformComponent>(other).worldPosition;
    for (GhostRecord& ghost : ghostsController->ghosts) {
        if (ghost.entity != other)
            continue;
        const int before = ghost.health;
        ghost.health -= 1;
        audio().playSoundAt(GhostHitSound, at);
        // The hit that takes the last health point marks the ghost dead and refills it to 5 at
        // once, so its record is ready for the next life.
        if (before == 1) {
            ghost.state = GhostState::Dead;
            ghost.health = 5;
            audio().playSoundAt(GhostHomeSound, at);
        }
    }
    destroyEntity(entity);
}

} // namespace Game
