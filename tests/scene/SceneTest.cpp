#include <gtest/gtest.h>

#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"
#include "tests/support/SceneFixture.h"

using namespace OrbEngine;
using OrbTest::entityXml;
using OrbTest::sceneXml;

namespace {

std::string entityAt(const std::string& id, const std::string& position, const std::string& children = "") {
    return R"(<Entity id=")" + id + R"("><Components><TransformComponent position=")" + position +
           R"(" rotation="0 0 0" scale="1 1 1"/></Components>)" + children + "</Entity>";
}

} // namespace

// The hierarchy as the scene update runs it: a moved root carries its whole subtree along, and a
// subtree in which nothing changed is not recomputed.
TEST(TransformHierarchy, ParentMoveReachesGrandchildrenAndLeavesUnchangedSubtreesAlone) {
    auto scene = OrbTest::sceneFromXml(
        sceneXml(entityAt("parent", "0 0 0", entityAt("child", "0 1 0", entityAt("grandchild", "0 0 2"))) +
                 entityAt("still", "3 0 0", entityAt("stillChild", "0 4 0"))));
    scene->update(Timestep(0.0f));
    TransformComponent& grandchild = scene->get<TransformComponent>(scene->findEntity("grandchild"));
    ASSERT_EQ(grandchild.worldPosition, glm::vec3(0, 1, 2));
    TransformComponent& stillChild = scene->get<TransformComponent>(scene->findEntity("stillChild"));
    ASSERT_EQ(stillChild.worldPosition, glm::vec3(3, 4, 0));
    // A mark in the unchanged subtree: recomputing its world matrix would wipe it out.
    stillChild.worldMatrix[3][3] = 7.0f;

    TransformComponent& parent = scene->get<TransformComponent>(scene->findEntity("parent"));
    parent.setPosition(glm::vec3(5, 0, 0));
    scene->update(Timestep(0.0f));

    EXPECT_EQ(grandchild.worldPosition, glm::vec3(5, 1, 2));
    EXPECT_EQ(glm::vec3(grandchild.worldMatrix[3]), glm::vec3(5, 1, 2));
    EXPECT_EQ(scene->get<TransformComponent>(scene->findEntity("child")).worldPosition, glm::vec3(5, 1, 0));
    EXPECT_EQ(stillChild.worldMatrix[3][3], 7.0f) << "the unchanged subtree was recomputed";
    EXPECT_EQ(stillChild.worldPosition, glm::vec3(3, 4, 0));
}
