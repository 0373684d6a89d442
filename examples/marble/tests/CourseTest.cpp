// Marble Run's tests, run from examples/marble like the game: its reference frame, rendered
// headlessly at a fixed frame time and compared with tests/reference.png by the engine's rule, and
// the course's rules (the goal stops the clock, a fall starts the marble again, a spinner without
// a direction stops the load). One application serves them all; each test loads the course anew.
//
// MARBLE_UPDATE_REFERENCE=1 writes the reference instead of comparing (look at it before
// committing). A frame that does not match is written beside a difference image to the build
// folder (MARBLE_OUT_DIR).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "CourseScripts.h"
#include "engine/app/Application.h"
#include "engine/app/EngineContext.h"
#include "engine/app/FrameCapture.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsActor.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/Window.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

using namespace OrbEngine;

namespace {

constexpr const char* ReferencePath = "tests/reference.png";
constexpr float FrameTime = 1.0f / 30.0f;   // seconds
constexpr int KeyPress = 1, KeyRelease = 0; // the windowing library's key actions

class Course : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Log::init();
        setAssetRoots({.engine = ORB_ENGINE_ASSET_DIR, .game = "assets/"});
        setRunSeed(1);
        app = new Application("assets/settings.ini");
        Marble::registerCourseScripts();
        EngineSettings values = readSettings(app->settings.get());
        values.window.width = 480;
        values.window.height = 270;
        values.window.fullscreen = false;
        app->fixedFrameTime = FrameTime;
        app->scriptedInput = true; // no input but the test's own
        app->init(values);
    }
    static void TearDownTestSuite() {
        app->shutdown();
        delete app;
        app = nullptr;
    }

    // The course from its first frame, with nothing drawn (frames are drawn only when asked).
    void SetUp() override {
        EngineContext::get().sceneManager->loadScene("scenes/course.xml");
        run(1);
    }

    static void run(int frames, bool drawLast = false) {
        for (int i = 0; i < frames; ++i) {
            app->drawFrames = drawLast && i == frames - 1;
            app->runFrame();
        }
    }
    static Scene& scene() { return *EngineContext::get().sceneManager->activeScene; }
    static Entity entity(const char* id) { return scene().findEntity(id); }
    template <typename T>
    static T& script(const char* id) {
        auto* script = dynamic_cast<T*>(scene().get<ScriptComponent>(entity(id)).script.get());
        EXPECT_NE(script, nullptr) << id;
        return *script;
    }
    static PhysicsActor& marbleBody() { return *scene().get<RigidBodyComponent>(entity("marble")).actor; }

    inline static Application* app = nullptr;
};

// A second and a half of holding W: the marble has rolled down the track past the first bumper,
// the camera has followed, and the clock on the canvas shows the time.
TEST_F(Course, ReferenceFrame) {
    app->window->onKey(Key::W, KeyPress, 0);
    RgbImage frame;
    app->onFrameRendered = [&] { frame = readFrame(app->window->width, app->window->height); };
    run(45, true);
    app->onFrameRendered = nullptr;
    app->window->onKey(Key::W, KeyRelease, 0);
    ASSERT_EQ(frame.width, 480);

    if (std::getenv("MARBLE_UPDATE_REFERENCE")) {
        ASSERT_TRUE(writePng(ReferencePath, frame));
        GTEST_SKIP() << "wrote " << ReferencePath;
    }
    RgbImage reference;
    ASSERT_TRUE(readPng(ReferencePath, reference)) << "no reference frame " << ReferencePath;
    const FrameDifference difference = compareFrames(reference, frame);
    if (!difference.matches) {
        const std::string base = std::string(MARBLE_OUT_DIR) + "/reference";
        writePng(base + ".actual.png", frame);
        if (difference.sameSize)
            writePng(base + ".difference.png", differenceImage(reference, frame));
        ADD_FAILURE() << difference.changedShare * 100.0 << "% of the pixels differ (largest by "
                      << difference.largestDifference << "): see " << base << ".actual.png and " << base
                      << ".difference.png";
    }
}

TEST_F(Course, GoalStopsTheClockAndTheMarble) {
    run(10);
    auto& course = script<Marble::CourseScript>("goal");
    EXPECT_FALSE(course.finished());
    EXPECT_GT(course.elapsed(), 0.0f);
    marbleBody().setGlobalPose(scene().get<TransformComponent>(entity("goal")).worldPosition);
    run(3);
    ASSERT_TRUE(course.finished());
    EXPECT_TRUE(script<Marble::MarbleScript>("marble").frozen);
    const float time = course.elapsed();
    run(10);
    EXPECT_EQ(course.elapsed(), time) << "the clock stands still after the goal";
    UiText* message = scene().get<UiCanvasComponent>(entity("hud")).get<UiText>("message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text.rfind("FINISHED IN ", 0), 0u) << message->text;
}

TEST_F(Course, AFallStartsTheMarbleAgain) {
    const glm::vec3 start = marbleBody().getGlobalPosition();
    marbleBody().setGlobalPose({12.0f, 0.0f, 0.0f}); // beside the course, above nothing
    run(60);
    EXPECT_EQ(script<Marble::MarbleScript>("marble").falls, 1);
    const glm::vec3 now = marbleBody().getGlobalPosition();
    EXPECT_NEAR(now.x, start.x, 0.5f);
    EXPECT_NEAR(now.z, start.z, 0.5f);
}

TEST_F(Course, SpinnersTurnAtTheirSpeed) {
    const Entity spinner = entity("spinner");
    const glm::quat start = scene().get<RigidBodyComponent>(spinner).actor->getGlobalRotation();
    run(15); // half a second at 60 degrees a second: 30 degrees
    const glm::quat now = scene().get<RigidBodyComponent>(spinner).actor->getGlobalRotation();
    const float turned = glm::degrees(glm::angle(now * glm::inverse(start)));
    EXPECT_NEAR(turned, 30.0f, 2.5f);
}

TEST_F(Course, SpinnerWithoutDirectionStopsTheLoadNamingFileAndValue) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO,
                 STDOUT_FILENO); // the log goes to standard output; the death test reads stderr
            setAssetRoots({.engine = ORB_ENGINE_ASSET_DIR, .game = "tests/"});
            EngineContext::get().sceneManager->loadScene("scenes/bad_spinner.xml");
        },
        ::testing::ExitedWithCode(EXIT_FAILURE),
        R"(tests/scenes/bad_spinner.xml: entity 1 \(id "bar"\) <SpinnerComponent>: axis "0 0 0" has no direction)");
}

} // namespace
