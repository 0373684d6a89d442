#include <gtest/gtest.h>

#include "engine/core/EngineContext.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ScriptRegistry.h"
#include "tests/support/SceneFixture.h"

using namespace OrbEngine;
using OrbTest::entityXml;
using OrbTest::sceneXml;

namespace {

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
        if (name() == "selfDestroying") {
            destroyEntity(entity);
            calls.push_back("still running " + name());
        }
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
    void onMouseButtonPressed(MouseButtonPressedEvent&) override {
        calls.push_back("click " + name());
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
    void SetUp() override {
        calls.clear();
        EngineContext::get().scriptRegistry->registerScript<OrderScript>("order");
    }
};

} // namespace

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
    EXPECT_EQ(calls, (std::vector<std::string>{"click spawner", "create spawned", "spawner returns",
                                               "click b", "click spawned"}));
}

TEST_F(ScriptTest, EventDeliveryStopsOnceHandledAndSkipsOtherKinds) {
    class Handler : public NativeScript {
    public:
        void onKeyPressed(KeyPressedEvent& e) override {
            calls.push_back("key");
            e.handled = true;
        }
    };
    EngineContext::get().scriptRegistry->registerScript<Handler>("handler");
    auto scene =
        OrbTest::sceneFromXml(sceneXml(entityXml(R"(id="h")", R"(<ScriptComponent script-name="handler"/>)") +
                                       entityXml(R"(id="b")", R"(<ScriptComponent script-name="order"/>)")));
    calls.clear();
    KeyPressedEvent key(65, 0);
    scene->onEvent(key);
    KeyReleasedEvent release(65, 0);
    scene->onEvent(release);
    EXPECT_EQ(calls, std::vector<std::string>{"key"});
}
