/*
 * Pins down how scene XML becomes a Scene, from the text of single attributes up to whole files.
 * The first tests call the value parsers directly; the rest wrap XML snippets with the fixture
 * helpers, load them and inspect the resulting entities, components and log lines. Bad input falls
 * into two groups: numbers and booleans that the load can go on with are replaced and logged,
 * while missing transforms, unreadable vectors or colours, unknown scripts and too deep nesting
 * end the process. Fatal cases are therefore death tests that match the message.
 */
#include <gtest/gtest.h>

#include "engine/app/EngineContext.h"
#include "engine/scene/Components.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/ScriptRegistry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SceneFixture.h"

using namespace OrbEngine;
using namespace OrbEngine::SceneValues;
using OrbTest::entityXml;
using OrbTest::sceneXml;

TEST(SceneValues, Vectors) {
    EXPECT_EQ(parseVector("1 2 3"), glm::vec3(1, 2, 3));
    // A single number fills all three components, which lets a file write a uniform scale as "2".
    EXPECT_EQ(parseVector("5"), glm::vec3(5, 5, 5));
    // The missing third component comes out equal to the first, not as 0 and not as a repeat of
    // the 2.
    EXPECT_EQ(parseVector("1 2"), glm::vec3(1, 2, 1));
    EXPECT_EQ(parseVector("-1.5 2e1 .25"), glm::vec3(-1.5f, 20.0f, 0.25f));
    EXPECT_EQ(parseVector("1x 2 3"), glm::vec3(1, 2, 3)); // conversion stops at the first bad character
    // Exactly one space separates numbers: a double or trailing space leaves an empty piece, which
    // is as unreadable as a letter. A piece needs at least one leading digit's worth of number, so
    // "1x" passes above while "x" fails here.
    for (const char* bad : {"", " ", "a b c", "1  2 3", "1 2 x", "1 2 "})
        EXPECT_FALSE(parseVector(bad).has_value()) << '"' << bad << '"';
}

TEST(SceneValues, ColoursBoolsFloatsNames) {
    // Each pair of hex digits is one channel divided by 255: 0A is 10, 17 is 23 and 57 is 87.
    EXPECT_EQ(parseColor("#0A1757"), glm::vec3(10 / 255.0f, 23 / 255.0f, 87 / 255.0f));
    EXPECT_EQ(parseColor("#FF8000"), glm::vec3(1.0f, 128 / 255.0f, 0.0f));
    // The first character is not required to be "#", and a 0x prefix before the digits is
    // accepted.
    EXPECT_EQ(parseColor("x0xFF0000"), glm::vec3(1, 0, 0));
    EXPECT_FALSE(parseColor("").has_value());
    EXPECT_FALSE(parseColor("#").has_value());
    EXPECT_FALSE(parseColor("#GG0000").has_value());

    for (const char* yes : {"1", "true", "True", "yes", "Yes", "y"})
        EXPECT_TRUE(parseBool(yes)) << yes;
    // Text that is not recognised reads as false rather than failing, and leading spaces are not
    // trimmed, so " true" is false as well.
    for (const char* no : {"0", "false", "no", "", "on", " true"})
        EXPECT_FALSE(parseBool(no)) << no;

    EXPECT_FLOAT_EQ(parseFloat("2.5"), 2.5f);
    // Unlike vectors and colours, a float has no failure result: text without a number gives 0.
    EXPECT_FLOAT_EQ(parseFloat("abc"), 0.0f);
    EXPECT_FLOAT_EQ(parseFloat(""), 0.0f);

    using Names = std::vector<std::string>;
    EXPECT_EQ(parseNameList("Body,Head"), (Names{"Body", "Head"}));
    // Names are split at the comma alone, so the space stays part of the second name and would
    // have to match a node called " Head".
    EXPECT_EQ(parseNameList("Body, Head"), (Names{"Body", " Head"}));
    EXPECT_EQ(parseNameList(""), Names{});
    // A trailing comma adds no empty name, but a leading one does, as the next check shows.
    EXPECT_EQ(parseNameList("a,"), Names{"a"});
    EXPECT_EQ(parseNameList(",a"), (Names{"", "a"}));
}

TEST(SceneLoader, EntitiesAreNumberedDepthFirstWithNamesAndTags) {
    // Ids follow the order in which the elements open in the file: a is 1, its child a1 is 2, a11
    // below that is 3, then a2 is 4. The entity without an id attribute still takes number 5,
    // which pushes c to 6.
    auto scene = OrbTest::sceneFromXml(sceneXml(
        entityXml(R"(id="a" tag="ghost")", "",
                  entityXml(R"(id="a1")", "", entityXml(R"(id="a11")")) + entityXml(R"(id="a2")")) +
        R"(<Entity><Components><TransformComponent position="0 0 0" rotation="0 0 0" scale="1 1 1"/></Components></Entity>)" +
        entityXml(R"(id="c")")));
    EXPECT_EQ(scene->findEntity("a"), 1u);
    EXPECT_EQ(scene->findEntity("a1"), 2u);
    EXPECT_EQ(scene->findEntity("a11"), 3u);
    EXPECT_EQ(scene->findEntity("a2"), 4u);
    // This entity has no name to look up, so only its number can show that it was made.
    EXPECT_TRUE(scene->exists(5));
    EXPECT_EQ(scene->findEntity("c"), 6u);
    EXPECT_EQ(scene->getTag(1), "ghost");
    EXPECT_EQ(scene->getParent(3), 2u);
    EXPECT_EQ(scene->getChildren(1), (std::vector<Entity>{2, 4}));
}

TEST(SceneLoader, ComponentValues) {
    // Entity e mostly gives explicit or odd values and entity f leaves attributes out, so
    // comparing the two separates what the file sets from what the defaults supply.
    auto scene = OrbTest::sceneFromXml(sceneXml(R"(
      <Entity id="e">
        <Components>
          <TransformComponent position="1 2" rotation="0 90 0" scale="2"/>
          <PointLightComponent color="#0A1757"/>
          <DirectionalLightComponent cast-shadows="no" intensity="abc"/>
          <Light/>
          <CameraComponent projection="orthographic" near="0.5" far="50" primary="Yes"/>
          <SpotLightComponent inner-angle="20"/>
        </Components>
        <Components><SkyboxComponent/></Components>
      </Entity>
      <Entity id="f">
        <Components>
          <TransformComponent position="0 0 0" rotation="0 0 0" scale="1 1 1"/>
          <PointLightComponent/>
          <DirectionalLightComponent cast-shadows=""/>
          <CameraComponent fov="90" bloom-threshold="0.5" primary="true" primary="false"/>
        </Components>
      </Entity>)"));
    const Entity e = scene->findEntity("e");
    const Entity f = scene->findEntity("f");
    const auto& t = scene->get<TransformComponent>(e);
    EXPECT_EQ(t.position, glm::vec3(1, 2, 1));
    // Files give angles in degrees and components hold radians, so 90 becomes half of pi.
    EXPECT_FLOAT_EQ(t.rotation.y, 1.5707964f);
    EXPECT_EQ(t.scale, glm::vec3(2, 2, 2));
    EXPECT_EQ(scene->get<PointLightComponent>(e).color, glm::vec3(10 / 255.0f, 23 / 255.0f, 87 / 255.0f));
    EXPECT_EQ(scene->get<PointLightComponent>(f).color, glm::vec3(1, 1, 1));
    EXPECT_FLOAT_EQ(scene->get<PointLightComponent>(f).radius, 5.0f);
    EXPECT_FALSE(scene->get<DirectionalLightComponent>(e).castShadows);
    EXPECT_FLOAT_EQ(scene->get<DirectionalLightComponent>(e).intensity, 0.0f);
    // An attribute that is present but empty is read as false; it does not fall back to the
    // default, which is true.
    EXPECT_FALSE(scene->get<DirectionalLightComponent>(f).castShadows);
    EXPECT_FALSE(scene->has<SkyboxComponent>(e)) << "only the first Components element counts";

    const auto& ortho = scene->get<CameraComponent>(e);
    // The projection decides where near and far go: for an orthographic camera they land in
    // orthoNear and orthoFar, and the perspective pair keeps its defaults of 0.1 and 100.
    EXPECT_EQ(ortho.projectionType, ProjectionType::Orthographic);
    EXPECT_FLOAT_EQ(ortho.orthoNear, 0.5f);
    EXPECT_FLOAT_EQ(ortho.orthoFar, 50.0f);
    EXPECT_FLOAT_EQ(ortho.near, 0.1f);
    EXPECT_FLOAT_EQ(ortho.far, 100.0f);
    EXPECT_TRUE(ortho.primary);
    // The file gives no aspect ratio; the value matches a viewport of 800 by 600.
    EXPECT_FLOAT_EQ(ortho.aspectRatio, 800.0f / 600.0f);

    const auto& persp = scene->get<CameraComponent>(f);
    EXPECT_FLOAT_EQ(persp.fov, glm::radians(90.0f));
    EXPECT_FLOAT_EQ(persp.bloomThreshold, 0.5f);
    EXPECT_TRUE(persp.primary) << "the first of two equal attributes counts";

    EXPECT_FLOAT_EQ(scene->get<SpotLightComponent>(e).innerAngle, glm::radians(20.0f));
    // Only the inner angle was given, so the outer one keeps its default of 35 degrees. The given
    // 20 is smaller, so it needs no adjusting.
    EXPECT_FLOAT_EQ(scene->get<SpotLightComponent>(e).outerAngle, glm::radians(35.0f));
}

// An inner angle equal to or above the outer one is replaced by nine tenths of the outer: 30 with
// 30 becomes 27, and 40 with 20 becomes 18. The outer angle is never the one that moves in these
// cases.
TEST(SceneLoader, SpotLightInnerAngleMovesInsideTheOuterOne) {
    struct Case {
        const char* attributes;
        float inner, outer; // degrees after loading
        bool reported;
    };
    const Case cases[] = {
        {R"(inner-angle="20" outer-angle="30")", 20.0f, 30.0f, false},
        {R"(inner-angle="30" outer-angle="30")", 27.0f, 30.0f, true},
        {R"(inner-angle="90")", 31.5f, 35.0f, true}, // outer angle's default
        {R"(inner-angle="40" outer-angle="20")", 18.0f, 20.0f, true},
    };
    for (const Case& c : cases) {
        // Must exist before the load to catch its messages, and is made anew for each case so that
        // counts do not add up.
        OrbTest::LogCapture log;
        auto scene = OrbTest::sceneFromXml(
            sceneXml(entityXml(R"(id="lamp")", std::string("<SpotLightComponent ") + c.attributes + "/>")));
        const SpotLightComponent& spot = scene->get<SpotLightComponent>(scene->findEntity("lamp"));
        EXPECT_NEAR(glm::degrees(spot.innerAngle), c.inner, 1e-4f) << c.attributes;
        EXPECT_NEAR(glm::degrees(spot.outerAngle), c.outer, 1e-4f) << c.attributes;
        // The prefix includes the entity's name, so the message has to lead a reader to the right
        // lamp; a valid pair must log nothing about it.
        EXPECT_EQ(log.count("test.xml: entity \"lamp\" <SpotLightComponent> inner-angle"), c.reported ? 1 : 0)
            << c.attributes;
    }
}

// A number or boolean the load can go on with keeps the file rules' value and is logged once, with
// the file, the entity, the element, the attribute and the text.
TEST(SceneLoader, UnreadableNumbersAndBooleansAreReadByTheRulesAndLogged) {
    struct Case {
        const char* attribute;
        const char* text;
        // Each case sets one attribute only, so the other field is expected at its default: 1 for
        // intensity, true for castShadows.
        float intensity;     // after loading
        bool castShadows;    // after loading
        const char* problem; // the end of the one error line, or null for none
    };
    // A number is read as far as it goes, so "2x" gives 2 and is still reported, while surrounding
    // spaces are accepted silently. Values that are not finite become 0; 1e39 is among them
    // because the largest float is about 3.4e38. For booleans a report does not imply false: "yep"
    // is read as true and "on" as false, and both are logged.
    const Case cases[] = {
        {"intensity", "bright", 0.0f, true, "intensity \"bright\": not a number; read as 0"},
        {"intensity", "", 0.0f, true, "intensity \"\": not a number; read as 0"},
        {"intensity", "2x", 2.0f, true, "intensity \"2x\": not a number; read as 2"},
        {"intensity", "nan", 0.0f, true, "intensity \"nan\": not a finite number; read as 0"},
        {"intensity", "-inf", 0.0f, true, "intensity \"-inf\": not a finite number; read as 0"},
        {"intensity", "1e39", 0.0f, true, "intensity \"1e39\": not a finite number; read as 0"},
        {"intensity", " 2.5 ", 2.5f, true, nullptr},
        {"intensity", "1e-1", 0.1f, true, nullptr},
        {"cast-shadows", "No", 1.0f, false, nullptr},
        {"cast-shadows", "TRUE", 1.0f, true, nullptr},
        {"cast-shadows", "on", 1.0f, false, "cast-shadows \"on\": not true or false; read as false"},
        {"cast-shadows", "yep", 1.0f, true, "cast-shadows \"yep\": not true or false; read as true"},
        {"cast-shadows", "", 1.0f, false, "cast-shadows \"\": not true or false; read as false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + "=\"" + c.text + "\"");
        OrbTest::LogCapture log;
        auto scene = OrbTest::sceneFromXml(
            sceneXml(entityXml(R"(id="sun")", std::string("<DirectionalLightComponent ") + c.attribute +
                                                  "=\"" + c.text + "\"/>")));
        const auto& light = scene->get<DirectionalLightComponent>(scene->findEntity("sun"));
        EXPECT_FLOAT_EQ(light.intensity, c.intensity);
        EXPECT_EQ(light.castShadows, c.castShadows);
        // Comparing the whole list also proves that nothing else was logged. Without a problem
        // only error lines are ruled out.
        if (c.problem)
            EXPECT_EQ(log.lines(),
                      std::vector<std::string>{std::string("[error]: test.xml: entity 1 (id \"sun\") "
                                                           "<DirectionalLightComponent> ") +
                                               c.problem});
        else
            EXPECT_EQ(log.count("[error]"), 0);
    }
}

TEST(SceneLoader, NoSceneElementGivesAnEmptyScene) {
    // A document with another root is not an error, and the Entity inside it is not picked up.
    auto scene = OrbTest::sceneFromXml("<Level><Entity/></Level>");
    EXPECT_TRUE(scene->children.empty());
}

TEST(SceneLoaderDeathTest, Failures) {
    const std::string transform = R"(<TransformComponent position="0 0 0" rotation="0 0 0" scale="1 1 1"/>)";
    // Names must be unique across the file, since scripts and tests find entities by them.
    EXPECT_DEATH(OrbTest::sceneFromXml(sceneXml(entityXml(R"(id="x")") + entityXml(R"(id="x")"))),
                 "Entity-Id is already used");
    EXPECT_DEATH(OrbTest::sceneFromXml(
                     sceneXml(R"(<Entity id="x"><Components><PointLightComponent/></Components></Entity>)")),
                 "Every entity must contain a TransformComponent!");
    // An entity without any Components element fails the same check as one whose components lack a
    // transform.
    EXPECT_DEATH(OrbTest::sceneFromXml(sceneXml(R"(<Entity id="x"/>)")),
                 "Every entity must contain a TransformComponent!");
    EXPECT_DEATH(OrbTest::sceneFromXml(sceneXml(entityXml("", R"(<ScriptComponent script-name="nope"/>)"))),
                 "Script not registered: nope");
    // A missing script-name is looked up as an empty name; the newline in the pattern makes sure
    // that nothing follows the colon.
    EXPECT_DEATH(OrbTest::sceneFromXml(sceneXml(entityXml("", R"(<ScriptComponent/>)"))),
                 "Script not registered: \n");
    EXPECT_DEATH(OrbTest::sceneFromXml(sceneXml(R"(<Entity><Components>
                     <TransformComponent position="1 x 3" rotation="0 0 0" scale="1 1 1"/></Components></Entity>)")),
                 "test.xml: <TransformComponent> position \"1 x 3\": not a vector");
    // An absent attribute is told apart from unreadable text: the message ends in "missing"
    // instead of "not a vector".
    EXPECT_DEATH(OrbTest::sceneFromXml(sceneXml(R"(<Entity><Components>
                     <TransformComponent rotation="0 0 0" scale="1 1 1"/></Components></Entity>)")),
                 "test.xml: <TransformComponent> position \"\": missing");
    EXPECT_DEATH(OrbTest::sceneFromXml(sceneXml(entityXml("", R"(<PointLightComponent color="#ZZ0000"/>)"))),
                 "test.xml: <PointLightComponent> color \"#ZZ0000\": not a colour");
    EXPECT_DEATH(
        OrbTest::sceneFromXml(sceneXml(entityXml("", R"(<BoxColliderComponent half-size="1  2 3"/>)"))),
        "<BoxColliderComponent> half-size \"1  2 3\"");
    // Both collider types take their shape from a model file, so a mesh-node alone is not enough.
    // EXPECT_EXIT demands a regular exit with EXIT_FAILURE, where EXPECT_DEATH would also accept a
    // crash. Parentheses are escaped because the expected text is a regular expression.
    for (const char* collider : {"TriangleColliderComponent", "ConvexColliderComponent"}) {
        EXPECT_EXIT(OrbTest::sceneFromXml(sceneXml(
                        entityXml(R"(id="floor")", std::string("<") + collider + R"( mesh-node="Floor"/>)"))),
                    ::testing::ExitedWithCode(EXIT_FAILURE),
                    std::string("test.xml: entity 1 \\(id \"floor\"\\): <") + collider +
                        "> has no asset-file: its collider would have no shape")
            << collider;
        // An empty asset-file counts as none. The entity has no id here, so its number is what
        // identifies it in the message.
        EXPECT_EXIT(OrbTest::sceneFromXml(sceneXml(entityXml(
                        "", std::string("<") + collider + R"( asset-file="" mesh-node="Floor"/>)"))),
                    ::testing::ExitedWithCode(EXIT_FAILURE), "test.xml: entity 1 \\(id \"\"\\): <")
            << collider << " with an empty asset-file";
    }
}

namespace {
// Entities nested `depth` levels deep, each with a transform.
std::string nestedEntities(int depth) {
    // All opening tags come first and all closing tags last, so each entity sits inside the one
    // before it, after that one's Components. A depth of 2 gives one entity holding its transform
    // and a second entity.
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += R"(<Entity><Components><TransformComponent position="0 0 0" rotation="0 0 0" scale="1 1 1"/>)"
               "</Components>";
    for (int i = 0; i < depth; ++i)
        xml += "</Entity>";
    return sceneXml(xml);
}
} // namespace

// A hostile file nesting entities 100000 levels deep used to overflow the loader's stack.
TEST(SceneLoader, ThousandLevelsOfNestingLoad) {
    // The limit is inclusive: 1000 levels load and 1001 do not.
    auto scene = OrbTest::sceneFromXml(nestedEntities(1000));
    // The map has an entry for each entity, including the innermost one, which has no children.
    EXPECT_EQ(scene->children.size(), 1000u);
    EXPECT_EQ(scene->getParent(1000), 999u);
    // A zero time step moves no time forward; the point is that updating a hierarchy this deep
    // also returns.
    scene->update(OrbEngine::Timestep(0.0f));
}

TEST(SceneLoaderDeathTest, DeeperNestingIsFatal) {
    // One level past the limit, so an off-by-one in the depth count shows here or in the test
    // above.
    EXPECT_EXIT(OrbTest::sceneFromXml(nestedEntities(1001)), ::testing::ExitedWithCode(EXIT_FAILURE),
                "test.xml: entities nested more than 1000 levels deep");
    // Requiring the exit code matters most at this depth: running out of stack would kill the
    // process by a signal and fail the test.
    EXPECT_EXIT(OrbTest::sceneFromXml(nestedEntities(100000)), ::testing::ExitedWithCode(EXIT_FAILURE),
                "test.xml: entities nested more than 1000 levels deep");
}
