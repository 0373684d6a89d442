// The component registry: every element a scene file may use names a registered type, each type
// has one store, and misuse (an unregistered type, a type or element registered twice) is fatal.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"

using namespace OrbEngine;

namespace {
struct ProbeComponent : Component {};
struct OtherProbeComponent : Component {};
struct NeverRegisteredComponent : Component {};
} // namespace

TEST(ComponentRegistry, EveryEngineTypeHasOneStoreAndItsElement) {
    const ComponentRegistry& registry = ComponentRegistry::get();
    std::set<std::string> elements;
    for (const ComponentType& type : registry.all()) {
        EXPECT_TRUE(elements.insert(type.elementName).second) << type.elementName;
        EXPECT_EQ(registry.byElement(type.elementName), &type) << type.elementName;
        EXPECT_NE(type.read, nullptr) << type.elementName;
    }
    EXPECT_EQ(registry.all().size(), 18u);
    EXPECT_EQ(registry.byElement("Components"), nullptr);
    EXPECT_EQ(registry.all()[componentIndex<UiCanvasComponent>()].elementName, "UiCanvasComponent");
    EXPECT_EQ(registry.all()[componentIndex<AudioSourceComponent>()].elementName, "AudioSourceComponent");
}

TEST(ComponentRegistry, ARegisteredTypeIsFoundByItsElement) {
    ComponentRegistry registry;
    registry.add<ProbeComponent>("ProbeComponent", nullptr);
    ASSERT_NE(registry.byElement("ProbeComponent"), nullptr);
    EXPECT_EQ(componentIndex<ProbeComponent>(), 0u);
    EXPECT_NE(registry.byElement("ProbeComponent")->makeStore(), nullptr);
}

TEST(ComponentRegistryDeathTest, MisuseIsFatal) {
    EXPECT_DEATH(
        {
            ComponentRegistry registry;
            registry.add<OtherProbeComponent>("Probe", nullptr);
            registry.add<OtherProbeComponent>("Probe2", nullptr);
        },
        "Component type registered twice: .*OtherProbeComponent");
    EXPECT_DEATH(
        {
            ComponentRegistry registry;
            registry.add<OtherProbeComponent>("Probe", nullptr);
            registry.add<ProbeComponent>("Probe", nullptr);
        },
        "Two component types under the scene-file element <Probe>");
    EXPECT_DEATH(
        {
            Scene scene(16, 16);
            scene.view<NeverRegisteredComponent>();
        },
        "Component type was never registered: .*NeverRegisteredComponent");
}
