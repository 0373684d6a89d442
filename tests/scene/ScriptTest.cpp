/*
 * Runs small native scripts inside scenes built from XML and compares what their callbacks logged
 * with the order expected of the scene update, event delivery, destruction and the deferred-action
 * queue. A script is registered by name in the engine context's shared registry before the scene
 * text that names it is loaded, since loading already creates it. The callbacks append to one
 * shared log, so a test clears it after loading when the creation lines don't matter. The death
 * tests instead expect the process to end, when a script throws or cannot be made.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/app/EngineContext.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScriptRegistry.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TextMatchers.h"

using namespace OrbEngine;
using OrbTest::entityXml;
using OrbTest::sceneXml;

namespace {

// Kept outside the scripts because the registry makes them and the tests hold no pointer to them;
// a script's "destroy" line also has to outlast the script.
std::vector<std::string> calls;

// Records its callbacks; entity "b" moves itself, so the transform update shows up in the log.
class OrderScript : public NativeScript {
public:
    void onCreate() override {
        myName = lookUpName();
        calls.push_back("create " + name());
    }
    void onDestroy() override { calls.push_back("destroy " + name()); }
    void onFixedUpdate(Timestep) override { calls.push_back("fixed " + name()); }
    void onUpdate(Timestep) override {
        calls.push_back("update " + name());
        // The extra line after destroyEntity shows that the call returns to a script that can
        // still run, because destruction requested during an update is put off.
        if (name() == "selfDestroying") {
            destroyEntity(entity);
            calls.push_back("still running " + name());
        }
        // Adds 1 to x during onUpdate. onLateUpdate then prints the world x, so "x=1" there means
        // the transforms were brought up to date between the two phases.
        if (name() == "mover") {
            auto& t = scene->get<TransformComponent>(entity);
            t.setPosition(t.position + glm::vec3(1, 0, 0));
        }
    }
    void onLateUpdate(Timestep) override {
        const auto& t = scene->get<TransformComponent>(entity);
        calls.push_back("late " + name() +
                        (name() == "mover" ? " x=" + std::to_string(int(t.worldPosition.x)) : ""));
    }
    void onKeyPressed(KeyPressedEvent& e) override {
        calls.push_back("key " + std::to_string(e.key) + " " + name());
    }
    void onMouseButtonPressed(MouseButtonPressedEvent&) override {
        calls.push_back("click " + name());
        // The flag limits the spawner to one new entity, however many clicks it gets. It is set
        // before the new script exists, and that script's onCreate runs inside createComponent,
        // which is why "create spawned" is logged before "spawner returns".
        if (name() == "spawner" && !spawned) {
            spawned = true;
            const Entity e = scene->createEntity("spawned");
            scene->createComponent(e, TransformDesc{});
            scene->createComponent(e, ScriptDesc{"order"});
            calls.push_back("spawner returns");
        }
    }
    // Names are erased before onDestroy runs, so keep the one seen at creation.
    const std::string& name() const { return myName; }
    // Searches the name table by value, as it is keyed by name. An entity without a name gives
    // "?".
    std::string lookUpName() const {
        for (const auto& [n, e] : scene->entityNames)
            if (e == entity)
                return n;
        return "?";
    }
    bool spawned = false;
    std::string myName;
};

class ScriptTest : public ::testing::Test {
protected:
    // The registry outlives a single test, so "order" may already be registered here. The first
    // factory then stays, which is harmless because it makes the same class.
    void SetUp() override {
        calls.clear();
        EngineContext::get().scriptRegistry->registerScript<OrderScript>("order");
    }
};

// Throws from the operation named in `throwIn`: a std::exception, or an int for "onUpdate int".
std::string throwIn;
class ThrowingScript : public NativeScript {
public:
    // The comparison is on the whole string, so "onUpdate int" matches only the first test and
    // throws 42, while "onUpdate" passes it by and throws the runtime_error.
    void maybeThrow(const std::string& operation) {
        if (throwIn == operation + " int")
            throw 42;
        if (throwIn == operation)
            throw std::runtime_error("no " + operation + " today");
    }
    void onCreate() override { maybeThrow("onCreate"); }
    void onUpdate(Timestep) override { maybeThrow("onUpdate"); }
    void onLateUpdate(Timestep) override { maybeThrow("onLateUpdate"); }
    void onKeyPressed(KeyPressedEvent&) override { maybeThrow("onKeyPressed"); }
    void onDestroy() override { maybeThrow("onDestroy"); }
};

} // namespace

// The second factory would return null, so a non-null result from create proves that the first one
// was kept and not just that false was returned.
TEST(ScriptRegistryTest, FirstFactoryWins) {
    ScriptRegistry registry;
    EXPECT_TRUE(registry.registerScript<OrderScript>("x"));
    EXPECT_FALSE(registry.registerScript("x", [] { return std::shared_ptr<NativeScript>(); }));
    EXPECT_NE(registry.create("x"), nullptr);
}

TEST(ScriptRegistryDeathTest, UnknownNameIsFatal) {
    ScriptRegistry registry;
    EXPECT_DEATH(registry.create("ghost"), "Script not registered: ghost");
}

TEST_F(ScriptTest, CallOrderWithinOneFrame) {
    auto scene = OrbTest::sceneFromXml(
        sceneXml(entityXml(R"(id="a")", R"(<ScriptComponent script-name="order"/>)") +
                 entityXml(R"(id="mover")", R"(<ScriptComponent script-name="order"/>)")));
    EXPECT_EQ(calls, (std::vector<std::string>{"create a", "create mover"}));
    calls.clear();
    // This frame length yields one fixed step per script, whereas the tests that pass 0 expect
    // none. Each phase runs through both scripts before the next phase starts.
    scene->update(Timestep(1.0f / 60.0f + 0.001f));
    EXPECT_EQ(calls, (std::vector<std::string>{"fixed a", "fixed mover", "update a", "update mover", "late a",
                                               "late mover x=1"}));
}

TEST_F(ScriptTest, SelfDestructionInUpdateRunsAtTheNextDeferredRun) {
    auto scene = OrbTest::sceneFromXml(
        sceneXml(entityXml(R"(id="selfDestroying")", R"(<ScriptComponent script-name="order"/>)") +
                 entityXml(R"(id="b")", R"(<ScriptComponent script-name="order"/>)")));
    calls.clear();
    scene->update(Timestep(0.0f));
    // The destruction waits until both scripts have had onUpdate, but happens before the late
    // phase, so the destroyed script gets no "late" line. The other entity keeps its id 2.
    EXPECT_EQ(calls, (std::vector<std::string>{"update selfDestroying", "still running selfDestroying",
                                               "update b", "destroy selfDestroying", "late b"}));
    EXPECT_EQ(scene->findEntity("b"), 2u);
    EXPECT_FALSE(scene->exists(1));
}

TEST_F(ScriptTest, ScriptCreatedByAnEventSeesTheSameEventLaterInThePass) {
    auto scene = OrbTest::sceneFromXml(
        sceneXml(entityXml(R"(id="spawner")", R"(<ScriptComponent script-name="order"/>)") +
                 entityXml(R"(id="b")", R"(<ScriptComponent script-name="order"/>)")));
    calls.clear();
    MouseButtonPressedEvent click(0, 1.0f, 2.0f);
    scene->onEvent(click);
    // The new script is reached after "b" in the same pass, so delivery has to cope with scripts
    // being added while it goes through them.
    EXPECT_EQ(calls, (std::vector<std::string>{"click spawner", "create spawned", "spawner returns",
                                               "click b", "click spawned"}));
}

TEST_F(ScriptTest, EventDeliveryStopsOnceHandledAndSkipsOtherKinds) {
    // Handles the key A only; every other key goes on to the scripts after it.
    class Handler : public NativeScript {
    public:
        void onKeyPressed(KeyPressedEvent& e) override {
            calls.push_back("key " + std::to_string(e.key) + " h");
            // Assigns the flag for every key: 66 leaves it false and the event travels on to "b",
            // 65 sets it and delivery ends here.
            e.handled = e.key == 65;
        }
    };
    EngineContext::get().scriptRegistry->registerScript<Handler>("handler");
    auto scene =
        OrbTest::sceneFromXml(sceneXml(entityXml(R"(id="h")", R"(<ScriptComponent script-name="handler"/>)") +
                                       entityXml(R"(id="b")", R"(<ScriptComponent script-name="order"/>)")));
    calls.clear();
    KeyPressedEvent unhandled(66, 0);
    scene->onEvent(unhandled);
    EXPECT_EQ(calls, (std::vector<std::string>{"key 66 h", "key 66 b"})) << "both scripts take key presses";
    calls.clear();
    KeyPressedEvent key(65, 0);
    scene->onEvent(key);
    EXPECT_TRUE(key.handled);
    // Neither script class defines a callback for key releases, so this event adds nothing to the
    // log.
    KeyReleasedEvent release(65, 0);
    scene->onEvent(release);
    EXPECT_EQ(calls, std::vector<std::string>{"key 65 h"}) << "b never sees the handled key or the release";
}

// An exception that leaves a script ends the program through the fatal-error routine, naming the
// scene file, the script, its entity, the operation and the exception's message.
TEST(ScriptDeathTest, AnExceptionFromAScriptIsFatalNamingItsScriptAndEntity) {
    EngineContext::get().scriptRegistry->registerScript<ThrowingScript>("thrower");
    const std::string xml = sceneXml(entityXml(R"(id="t")", R"(<ScriptComponent script-name="thrower"/>)"));
    // Passes through each operation in turn: loading calls onCreate, the update calls onUpdate and
    // onLateUpdate, then come the key press and the destruction. EXPECT_EXIT runs it in a child
    // process, so `throwIn` and the scene vanish with that process. If no exception were fatal,
    // the function would return and the expectation would fail.
    const auto run = [&](const std::string& operation) {
        throwIn = operation;
        auto scene = OrbTest::sceneFromXml(xml);
        scene->update(Timestep(0.0f));
        KeyPressedEvent key(65, 0);
        scene->onEvent(key);
        scene->destroyEntity(scene->findEntity("t"));
    };
    // The first piece of the pattern stops at the quote that opens the id, leaving its text
    // unchecked, since names are erased before onDestroy runs.
    for (const char* operation : {"onCreate", "onUpdate", "onLateUpdate", "onKeyPressed", "onDestroy"})
        EXPECT_EXIT(run(operation), ::testing::ExitedWithCode(EXIT_FAILURE),
                    OrbTest::ContainsInOrder(std::vector<std::string>{
                        "[error]: test.xml: script \"thrower\" of entity 1 (id \"",
                        std::string("threw in ") + operation + ": no " + operation + " today"}))
            << operation;
    // An int carries no message, so the report has a fixed text in its place. It still names the
    // operation as "onUpdate", without the suffix used to choose the throw.
    EXPECT_EXIT(run("onUpdate int"), ::testing::ExitedWithCode(EXIT_FAILURE),
                OrbTest::ContainsInOrder(std::vector<std::string>{
                    "test.xml: script \"thrower\" of entity 1 (id \"t\") threw in onUpdate: an exception "
                    "that is not a std::exception"}));
}

// The name is known here, but its factory yields null. Registration accepts that; the error comes
// when loading the scene asks for the script.
TEST(ScriptRegistryDeathTest, FactoryReturningNoScriptIsFatalNamingTheScript) {
    EngineContext::get().scriptRegistry->registerScript("hollow",
                                                        [] { return std::shared_ptr<NativeScript>(); });
    EXPECT_EXIT(
        OrbTest::sceneFromXml(sceneXml(entityXml(R"(id="a")", R"(<ScriptComponent script-name="hollow"/>)"))),
        ::testing::ExitedWithCode(EXIT_FAILURE), "Script factory returned no script: hollow");
}

TEST_F(ScriptTest, OnDestroyStillSeesTheEntitysOtherComponents) {
    class Reader : public NativeScript {
    public:
        void onDestroy() override {
            const auto* transform = scene->tryGet<TransformComponent>(entity);
            calls.push_back(transform ? "destroyed at x=" + std::to_string(int(transform->position.x))
                                      : "destroyed without a transform");
        }
    };
    EngineContext::get().scriptRegistry->registerScript<Reader>("reader");
    auto scene = OrbTest::sceneFromXml(sceneXml(
        R"(<Entity id="r"><Components><TransformComponent position="7 0 0" rotation="0 0 0" scale="1 1 1"/>)"
        R"(<ScriptComponent script-name="reader"/></Components></Entity>)"));
    // Outside an update the destruction runs at once, so the log can be checked on the next line
    // without another update.
    scene->destroyEntity(scene->findEntity("r"));
    EXPECT_EQ(calls, std::vector<std::string>{"destroyed at x=7"});
}

// The inner run executes what "first" has just queued but not "second", which was queued earlier.
// The outer run must therefore have set its own batch aside before starting, and it goes on with
// "second" once "first" returns.
TEST_F(ScriptTest, AnActionThatRunsTheQueueItselfRunsWhatIsQueuedThenAndReturns) {
    auto scene = OrbTest::sceneFromXml(sceneXml(""));
    Scene& s = *scene;
    s.defer([&s] {
        calls.push_back("first");
        s.defer([] { calls.push_back("queued by first"); });
        s.runDeferredActions();
        calls.push_back("first returns");
    });
    s.defer([] { calls.push_back("second"); });
    s.runDeferredActions();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "queued by first", "first returns", "second"}));
    EXPECT_TRUE(s.deferredActions.empty());
}
