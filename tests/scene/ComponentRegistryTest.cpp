// The component registry: every element a scene file may use names a registered type, each type
// has one store, and misuse (an unregistered type, a type or element registered twice) is fatal.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Components.h"
#include "engine/core/XMLFile.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneLoader.h"
#include "tests/support/SceneFixture.h"

using namespace OrbEngine;

namespace {
// These types stay out of the shared registry. The first two are added to registries local to a
// test, and the third must not be added anywhere, or the last death test would no longer die.
struct ProbeComponent : Component {};
struct OtherProbeComponent : Component {};
struct NeverRegisteredComponent : Component {};

// A component type a module above the engine adds: its class, its reader, one add().
struct ChargeComponent : Component {
    float charge = 1.0f; // coulombs
};

// Runs both to check a file and to build a scene. The range is tested before in.scene is looked
// at, so both get the same rule, and the return keeps a refused value out of the store.
void readCharge(ComponentElement& in) {
    const float charge = in.number("charge", 1.0f);
    if (charge < 0.0f) {
        in.fail("charge " + std::to_string(charge) + " is negative");
        return;
    }
    if (in.scene) {
        ChargeComponent component;
        // The entity ties the component to its owner: the test below looks the charge up by the
        // entity "cell".
        component.entity = in.entity;
        component.charge = charge;
        in.scene->components->add(std::move(component));
    }
}

// A module's reader that checks as the engine's own do: a mesh reference, and a rule over the
// whole file kept in the check's state.
struct BeaconComponent : Component {};
// Lives as long as one check: the elements of a file share it, and the next check starts again at
// 0.
struct BeaconTally {
    int count = 0;
};

void readBeacon(ComponentElement& in) {
    in.checkModel(in.string("mesh", ""), in.names("nodes"), nullptr);
    // building() is asked first, so a build never touches the tally. The count goes up before the
    // comparison: the first beacon gives 1 and passes, the second gives 2 and fails.
    if (!in.building() && ++in.checkState<BeaconTally>().count > 1)
        in.fail("a scene has one beacon");
    if (in.scene) {
        BeaconComponent component;
        component.entity = in.entity;
        in.scene->components->add(std::move(component));
    }
}

// The camera comes first and is entity 1, so "beacon0" is entity 2 and "beacon1" entity 3 in the
// problems expected below.
std::string beaconScene(const std::vector<std::string>& meshes) {
    std::string xml =
        R"(<Scene><Entity id="camera"><Components><TransformComponent position="0 0 0" )"
        R"(rotation="0 0 0" scale="1 1 1"/><CameraComponent primary="true"/></Components></Entity>)";
    // The index in the id is worked out from the element's address, so the loop must take each
    // mesh by reference; a copy would lie outside the vector.
    for (const std::string& mesh : meshes)
        xml += R"(<Entity id="beacon)" + std::to_string(&mesh - meshes.data()) +
               R"("><Components><TransformComponent position="0 0 0" )"
               R"(rotation="0 0 0" scale="1 1 1"/><BeaconComponent mesh=")" +
               mesh + R"("/></Components></Entity>)";
    return xml + "</Scene>";
}

// Takes the charge as text and puts it into the attribute unchanged. The cell is entity 2, after
// the camera.
std::string chargeScene(const char* charge) {
    return std::string(R"(<Scene><Entity id="camera"><Components><TransformComponent position="0 0 0" )"
                       R"(rotation="0 0 0" scale="1 1 1"/><CameraComponent primary="true"/></Components>)"
                       R"(</Entity><Entity id="cell"><Components><TransformComponent position="0 0 0" )"
                       R"(rotation="0 0 0" scale="1 1 1"/><ChargeComponent charge=")") +
           charge + R"("/></Components></Entity></Scene>)";
}
} // namespace

TEST(ComponentRegistry, EveryEngineTypeHasOneStoreAndItsElement) {
    const ComponentRegistry& registry = ComponentRegistry::get();
    std::set<std::string> elements;
    for (const ComponentType& type : registry.all()) {
        EXPECT_TRUE(elements.insert(type.elementName).second) << type.elementName;
        // Compares addresses, not contents: the lookup must return the very entry that all()
        // holds, which is why the loop takes it by reference.
        EXPECT_EQ(registry.byElement(type.elementName), &type) << type.elementName;
        EXPECT_NE(type.read, nullptr) << type.elementName;
    }
    EXPECT_GE(registry.all().size(), 18u); // the engine's own, and whatever a test added before
    EXPECT_EQ(registry.byElement("Components"), nullptr);
    // A type's index is its position in all(), so the entry found there must carry that type's
    // element name.
    EXPECT_EQ(registry.all()[componentIndex<UiCanvasComponent>()].elementName, "UiCanvasComponent");
    EXPECT_EQ(registry.all()[componentIndex<AudioSourceComponent>()].elementName, "AudioSourceComponent");
}

TEST(ComponentRegistry, AModuleAddsAComponentTypeInOnePlace) {
    auto before = OrbTest::sceneFromXml(chargeScene("2")); // made before the type exists
    // The shared registry keeps the type for the rest of the process and a second add is fatal, so
    // only this test may register it. The scene above has to be made first: its "cell" would
    // otherwise get a stored charge, and the older scene's view would not be empty.
    ComponentRegistry::get().add<ChargeComponent>("ChargeComponent", readCharge);

    auto scene = OrbTest::sceneFromXml(chargeScene("3"));
    EXPECT_FLOAT_EQ(scene->get<ChargeComponent>(scene->findEntity("cell")).charge, 3.0f);
    EXPECT_EQ(before->view<ChargeComponent>().size(), 0u) << "an older scene gets the store on first use";

    // A check (the dry run of a reload) reports the reader's problem after the file, the entity
    // and the element, and builds nothing.
    const auto file = XMLFile::fromString(chargeScene("-1"));
    // std::to_string writes a float with six decimals, so the "-1" of the file appears as
    // -1.000000.
    EXPECT_EQ(checkSceneContent(*file, "scenes/cell.xml"),
              "scenes/cell.xml: entity 2 (id \"cell\") <ChargeComponent>: charge -1.000000 is negative");
}

TEST(ComponentRegistry, AModuleReaderChecksAFileAsTheEnginesReadersDo) {
    ComponentRegistry::get().add<BeaconComponent>("BeaconComponent", readBeacon);
    // No problem means the check accepts the file. The order matters at the end: the last case
    // follows one that counted two beacons, so it would fail if the tally carried over.
    const struct {
        std::vector<std::string> meshes;
        std::optional<std::string> problem;
    } cases[] = {
        {{"ORB_CubeMesh"}, std::nullopt},
        {{"ORB_SphereMesh_x_2"},
         "scenes/b.xml: entity 2 (id \"beacon0\") <BeaconComponent>: built-in "
         "mesh \"ORB_SphereMesh_x_2\": the parameters must be whole numbers"},
        {{"models/none.fbx"},
         "scenes/b.xml: entity 2 (id \"beacon0\") <BeaconComponent>: model file "
         "\"assets/game/models/none.fbx\" does not exist"},
        {{"ORB_CubeMesh", "ORB_CubeMesh"},
         "scenes/b.xml: entity 3 (id \"beacon1\") <BeaconComponent>: a scene has one beacon"},
        {{"ORB_CubeMesh"}, std::nullopt}, // the tally was the last check's own
    };
    for (const auto& c : cases) {
        const auto file = XMLFile::fromString(beaconScene(c.meshes));
        EXPECT_EQ(checkSceneContent(*file, "scenes/b.xml"), c.problem) << c.meshes.front();
    }
    // Two beacons that the check has just refused, now built: building() is true here, so the
    // count is skipped.
    auto scene = OrbTest::sceneFromXml(beaconScene({"ORB_CubeMesh", "ORB_CubeMesh"}));
    EXPECT_EQ(scene->view<BeaconComponent>().size(), 2u)
        << "the file rule is the check's, the build makes both";
}

TEST(ComponentRegistry, ARegisteredTypeIsFoundByItsElement) {
    ComponentRegistry registry;
    // A null reader is enough, as no file is read through this registry.
    registry.add<ProbeComponent>("ProbeComponent", nullptr);
    ASSERT_NE(registry.byElement("ProbeComponent"), nullptr);
    // The index is 0 although the shared registry holds many types, because this is the first type
    // added to a fresh registry. Adding ProbeComponent to another registry earlier in the same
    // process would break this.
    EXPECT_EQ(componentIndex<ProbeComponent>(), 0u);
    EXPECT_NE(registry.byElement("ProbeComponent")->makeStore(), nullptr);
}

// Each block runs in a child process, so its registrations are gone afterwards and
// OtherProbeComponent can be added afresh in the next one. GoogleTest runs suites whose names end
// in DeathTest before the others. The ".*" lets any text stand before the type's name in the
// message.
TEST(ComponentRegistryDeathTest, MisuseIsFatal) {
    EXPECT_DEATH(
        {
            ComponentRegistry registry;
            registry.add<OtherProbeComponent>("Probe", nullptr);
            registry.add<OtherProbeComponent>("Probe2", nullptr);
        },
        "Component type registered twice: .*OtherProbeComponent");
    // Here the types differ and only the element is the same, so this reaches the second rule and
    // not the one above.
    EXPECT_DEATH(
        {
            ComponentRegistry registry;
            registry.add<OtherProbeComponent>("Probe", nullptr);
            registry.add<ProbeComponent>("Probe", nullptr);
        },
        "Two component types under the scene-file element <Probe>");
    // Asking for a view of an unregistered type compiles, so the mistake shows only when the scene
    // is asked for it.
    EXPECT_DEATH(
        {
            Scene scene(16, 16);
            scene.view<NeverRegisteredComponent>();
        },
        "Component type was never registered: .*NeverRegisteredComponent");
}
