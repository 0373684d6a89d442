// Marble Run's scripts, registered by name for the scene files (registerCourseScripts):
//
//   "marble"        the player's marble: pushed by the arrow keys or W A S D, put back on the start
//                   pad when it falls off, knocks on bumpers
//   "followCamera"  the camera: follows the marble from behind and above, looking down at it
//   "course"        on the goal: runs the clock shown on the HUD canvas, turns the spinners
//                   (SpinnerComponent), and stops the clock when the marble enters the goal trigger
//
// Each finds the entities it works with by id when it is created ("marble", "hud"), so they must
// come earlier in the scene file. R starts the course again.
#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/NativeScript.h"

namespace OrbEngine {
class UiText;
}

namespace Marble {

class MarbleScript : public OrbEngine::NativeScript {
public:
    static constexpr float PushForce = 14.0f;  // newtons while a direction key is held
    static constexpr float FallHeight = -8.0f; // world units: below this the marble starts again
    static constexpr const char* BumpSound = "sounds/bump.wav";

    void onCreate() override;
    void onFixedUpdate(OrbEngine::Timestep ts) override;
    void onCollisionEnter(OrbEngine::Entity other) override;
    void onKeyPressed(OrbEngine::KeyPressedEvent& event) override;

    bool frozen = false; // set when the course is finished: the keys no longer push
    int falls = 0;       // times the marble fell off and started again

private:
    glm::vec3 start{0.0f}; // where the marble was placed, world units
};

class FollowCameraScript : public OrbEngine::NativeScript {
public:
    static constexpr glm::vec3 Offset{0.0f, 4.0f, 6.5f}; // world units from the marble
    static constexpr float Stiffness = 5.0f;             // 1/seconds: how fast it catches up

    void onCreate() override;
    void onLateUpdate(OrbEngine::Timestep ts) override;

private:
    OrbEngine::Entity marble = OrbEngine::NullEntity;
    bool placed = false;
};

class CourseScript : public OrbEngine::NativeScript {
public:
    static constexpr const char* GoalSound = "sounds/goal.wav";

    void onCreate() override;
    void onFixedUpdate(OrbEngine::Timestep ts) override;
    void onUpdate(OrbEngine::Timestep ts) override;
    void onTriggerEnter(OrbEngine::Entity other) override;

    // Seconds on the clock: from the scene's first frame until the marble reaches the goal.
    float elapsed() const { return seconds; }
    bool finished() const { return done; }

private:
    void showTime();

    OrbEngine::Entity marble = OrbEngine::NullEntity;
    OrbEngine::UiText* timer = nullptr;   // on the "hud" canvas, owned by it
    OrbEngine::UiText* message = nullptr; // on the "hud" canvas
    float seconds = 0.0f;
    int shownHundredths = -1;
    bool done = false;
};

// Registers the three scripts and the game's component type (registerSpinnerComponent).
void registerCourseScripts();

} // namespace Marble
