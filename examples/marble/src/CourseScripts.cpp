/*
 * Runs the race through three scripts that work on the same scene. Fixed updates push the marble
 * and turn the spinners, the frame update advances the clock, and the late update moves the camera
 * after the marble. Entering the goal sets the course's done flag and the marble's frozen flag,
 * which stop the clock and the pushing; R loads the scene again for a new race.
 */
#include "CourseScripts.h"

#include <cmath>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "SpinnerComponent.h"
#include "engine/app/EngineContext.h"
#include "engine/audio/AudioDevice.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/platform/Input.h"
#include "engine/platform/KeyCodes.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/ScriptRegistry.h"

using namespace OrbEngine;

namespace Marble {

namespace {

constexpr const char* CourseScene = "scenes/course.xml";

bool held(KeyCode a, KeyCode b) {
    return Input::isKeyPressed(a) || Input::isKeyPressed(b);
}

} // namespace

void MarbleScript::onCreate() {
    start = scene->get<TransformComponent>(entity).worldPosition;
}

void MarbleScript::onFixedUpdate(Timestep) {
    PhysicsActor& actor = *scene->get<RigidBodyComponent>(entity).actor;
    // Tested before frozen, so a marble that falls after the finish is put back as well.
    if (actor.getGlobalPosition().y < FallHeight) {
        actor.setGlobalPose(start);
        // Without this the marble would keep its falling speed at the start.
        actor.setLinearVelocity(glm::vec3(0.0f));
        ++falls;
        return;
    }
    if (frozen)
        return;
    glm::vec3 push{0.0f};
    push.z -= held(Key::W, Key::Up) ? 1.0f : 0.0f;
    push.z += held(Key::S, Key::Down) ? 1.0f : 0.0f;
    push.x -= held(Key::A, Key::Left) ? 1.0f : 0.0f;
    push.x += held(Key::D, Key::Right) ? 1.0f : 0.0f;
    // Opposite keys cancel to zero, which has no direction to normalize. Normalizing keeps
    // diagonals as strong as straight pushes: W with D gives about 9.9 newtons along each axis, 14
    // in all.
    if (push != glm::vec3(0.0f))
        actor.addForce(glm::normalize(push) * PushForce);
}

void MarbleScript::onCollisionEnter(Entity other) {
    if (getTag(other) == "bumper")
        EngineContext::get().audio->playSoundAt(BumpSound,
                                                scene->get<TransformComponent>(entity).worldPosition);
}

void MarbleScript::onKeyPressed(KeyPressedEvent& event) {
    if (event.key == Key::R) {
        EngineContext::get().sceneManager->loadScene(CourseScene);
        event.handled = true;
    }
}

void FollowCameraScript::onCreate() {
    marble = findEntity("marble");
}

void FollowCameraScript::onLateUpdate(Timestep ts) {
    if (!marble)
        return;
    TransformComponent& camera = scene->get<TransformComponent>(entity);
    const glm::vec3 target = scene->get<TransformComponent>(marble).worldPosition + Offset;
    // The first update jumps to the target. After that the share of the gap closed depends on
    // elapsed time, not on the number of frames: about 15 percent in 1/30 second.
    const float follow = placed ? 1.0f - std::exp(-Stiffness * ts.seconds) : 1.0f;
    camera.setPosition(camera.position + (target - camera.position) * follow);
    // Looking down along the offset at the marble; the lookAt form of the transform.
    camera.viewAngles = {0.0f, -std::atan2(Offset.y, Offset.z), 0.0f};
    placed = true;
}

void CourseScript::onCreate() {
    marble = findEntity("marble");
    const Entity hud = findEntity("hud");
    if (!hud || !scene->has<UiCanvasComponent>(hud))
        return scene->failBuild(scene->name + ": the course needs a \"hud\" entity with a UiCanvasComponent");
    UiCanvasComponent& canvas = scene->get<UiCanvasComponent>(hud);
    timer = canvas.get<UiText>("timer");
    message = canvas.get<UiText>("message");
    // Both pointers are used later without a check, so a missing text must end the build here.
    if (!timer || !message)
        return scene->failBuild(scene->name +
                                ": the \"hud\" canvas needs the texts \"timer\" and \"message\"");
    showTime();
}

void CourseScript::onFixedUpdate(Timestep ts) {
    for (SpinnerComponent& spinner : scene->view<SpinnerComponent>()) {
        spinner.angle += spinner.speed * ts.seconds;
        // The target is the start rotation turned by the whole angle, not a small turn added to
        // the body's current rotation. Multiplying on the left turns it about the world axis.
        // Without a rigid body only the angle advances.
        if (RigidBodyComponent* body = scene->tryGet<RigidBodyComponent>(spinner.entity))
            body->actor->setKinematicTarget(body->actor->getGlobalPosition(),
                                            glm::angleAxis(spinner.angle, spinner.axis) *
                                                spinner.startRotation);
    }
}

void CourseScript::onUpdate(Timestep ts) {
    if (done)
        return;
    seconds += ts.seconds;
    showTime();
}

void CourseScript::onTriggerEnter(Entity other) {
    // Once done, entering again neither repeats the sound nor changes the message.
    if (done || other != marble)
        return;
    done = true;
    if (auto* script = dynamic_cast<MarbleScript*>(scene->get<ScriptComponent>(marble).script.get()))
        script->frozen = true;
    EngineContext::get().audio->playSound(GoalSound);
    char text[64];
    std::snprintf(text, sizeof text, "FINISHED IN %.2f S - R TO RACE AGAIN", static_cast<double>(seconds));
    message->text = text;
    message->contentDirty = true;
}

void CourseScript::showTime() {
    const int hundredths = static_cast<int>(seconds * 100.0f);
    // The text is rebuilt only when the hundredths change; shownHundredths starts at -1, so the
    // call from onCreate() writes 0.00. Fractions are cut off: 65.437 seconds shows as 65.43.
    if (hundredths == shownHundredths)
        return;
    shownHundredths = hundredths;
    char text[32];
    std::snprintf(text, sizeof text, "TIME %d.%02d", hundredths / 100, hundredths % 100);
    timer->text = text;
    timer->contentDirty = true;
}

// Scene files refer to the scripts by these names; main() calls this before the application's
// init().
void registerCourseScripts() {
    ScriptRegistry& registry = *EngineContext::get().scriptRegistry;
    registry.registerScript<MarbleScript>("marble");
    registry.registerScript<FollowCameraScript>("followCamera");
    registry.registerScript<CourseScript>("course");
    registerSpinnerComponent();
}

} // namespace Marble
