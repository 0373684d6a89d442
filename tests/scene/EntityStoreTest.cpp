/*
 * Exercises how a Scene hands out entities, links them into a hierarchy and stores their
 * components. Each test builds its own Scene, changes it through createEntity, destroyEntity or a
 * component store, then reads both the public lookups and the maps behind them, so stale entries
 * show up as well as wrong answers. The subtree test alone uses state outside the scene, a list
 * filled by script callbacks. Misuse is expected to end the process, so those checks run as death
 * tests.
 */
#include <gtest/gtest.h>

#include "engine/scene/Components.h"
#include "engine/scene/Scene.h"
#include "tests/support/LogCapture.h"

using namespace OrbEngine;

namespace {

// Outlives the scripts that write to it, so a test must clear it before use.
std::vector<Entity> removedOrder;

// Records the script's own entity field, which has to be set before the entity is destroyed.
class RemoveRecorder : public NativeScript {
public:
    void onDestroy() override { removedOrder.push_back(entity); }
};

} // namespace

TEST(EntityStore, IdentifiersStartAtOneAndAreNeverReused) {
    Scene scene(800, 600);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(scene.createEntity(), static_cast<Entity>(i));
    // Destroying the highest id is the telling case: an id derived from the live count or the
    // highest live id would be 5 again, not 6.
    scene.destroyEntity(5);
    EXPECT_FALSE(scene.exists(5));
    EXPECT_EQ(scene.createEntity(), 6u);
}

TEST(EntityStore, NamesTagsParents) {
    Scene scene(800, 600);
    const Entity root = scene.createEntity("root");
    const Entity child = scene.createEntity(root, "child");
    scene.setTag(child, "coin");
    scene.setTag(999, "ignored");
    EXPECT_EQ(scene.getParent(child), root);
    EXPECT_EQ(scene.getParent(root), NullEntity);
    EXPECT_EQ(scene.getParent(12345), NullEntity);
    EXPECT_EQ(scene.findEntity("child"), child);
    EXPECT_EQ(scene.getTag(child), "coin");
    EXPECT_EQ(scene.getTag(root), "");
    EXPECT_FALSE(scene.entityTags.contains(999));

    // Captured only from here, so the single expected line belongs to the failed lookup below.
    OrbTest::LogCapture log;
    EXPECT_EQ(scene.findEntity("nobody"), NullEntity);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "[warning]: Entity nobody doesn't exist!");
}

TEST(EntityStore, ChildrenKeepCreationOrderAcrossRemovals) {
    Scene scene(800, 600);
    const Entity parent = scene.createEntity();
    const Entity a = scene.createEntity(parent);
    const Entity b = scene.createEntity(parent);
    const Entity c = scene.createEntity(parent);
    scene.destroyEntity(a);
    const Entity d = scene.createEntity(parent);
    // Filling the gap with the last child would give {c, b, d}, so child lists must close up in
    // order, unlike component stores.
    EXPECT_EQ(scene.getChildren(parent), (std::vector<Entity>{b, c, d}));
}

TEST(EntityStore, DestroyingASubtreeRemovesDescendantsFirst) {
    removedOrder.clear();
    Scene scene(800, 600);
    const Entity root = scene.createEntity("root");
    const Entity child = scene.createEntity(root, "child");
    const Entity grandchild = scene.createEntity(child);
    const Entity sibling = scene.createEntity(root);
    for (Entity e : {root, child, grandchild, sibling}) {
        ScriptComponent component;
        component.entity = e;
        component.script = std::make_shared<RemoveRecorder>();
        // The component's entity is its key in the store, while the script's entity is what
        // onDestroy records; both are set by hand here.
        component.script->entity = e;
        scene.components->add(std::move(component));
    }
    const Entity other = scene.createEntity();
    scene.destroyEntity(root);
    // Children go before their parent and siblings in creation order: child must first lose
    // grandchild, then sibling follows, and root comes last.
    EXPECT_EQ(removedOrder, (std::vector<Entity>{grandchild, child, sibling, root}));
    for (Entity e : {root, child, grandchild, sibling})
        EXPECT_FALSE(scene.exists(e));
    EXPECT_TRUE(scene.exists(other));
    // A name left behind would make a later createEntity with it fatal.
    EXPECT_FALSE(scene.entityNames.contains("root"));
    EXPECT_FALSE(scene.entityNames.contains("child"));
    EXPECT_EQ(scene.view<ScriptComponent>().size(), 0u);
    EXPECT_TRUE(scene.view<ScriptComponent>().entityToIndex.empty());
    EXPECT_TRUE(scene.parents.empty());
}

TEST(EntityStore, SwapAndPopMovesTheLastComponentIntoTheGap) {
    Scene scene(800, 600);
    std::vector<Entity> entities;
    for (int i = 0; i < 3; ++i) {
        const Entity e = scene.createEntity();
        PointLightComponent light;
        light.entity = e;
        light.radius = static_cast<float>(i + 1);
        scene.components->add(std::move(light));
        entities.push_back(e);
    }
    auto& lights = scene.view<PointLightComponent>();
    lights.remove(entities[0]);
    ASSERT_EQ(lights.size(), 2u);
    EXPECT_EQ(lights[0].entity, entities[2]);
    // Lookup by entity goes through entityToIndex, so this fails if the moved light's index is not
    // changed from 2 to 0.
    EXPECT_EQ(lights.get(entities[2]).radius, 3.0f);
    EXPECT_EQ(lights.get(entities[1]).radius, 2.0f);
    EXPECT_EQ(lights.indexToEntity, (std::vector<Entity>{entities[2], entities[1]}));
    // This light now sits in the last slot, so the removal has nothing to move; the next one
    // empties the store.
    lights.remove(entities[1]);
    lights.remove(entities[2]);
    EXPECT_EQ(lights.size(), 0u);
    EXPECT_TRUE(lights.entityToIndex.empty());
    EXPECT_TRUE(lights.indexToEntity.empty());
}

TEST(EntityStoreDeathTest, MisuseIsFatal) {
    Scene scene(800, 600);
    const Entity e = scene.createEntity("taken");
    // Each death statement runs in a child process, so nothing it adds reaches the scene used by
    // the next one.
    EXPECT_DEATH(scene.get<CameraComponent>(e), "Getting non-existent component\\.");
    EXPECT_DEATH(scene.view<CameraComponent>().remove(e), "Removing non-existent component\\.");
    EXPECT_DEATH(
        {
            CameraComponent a;
            a.entity = e;
            scene.components->add(std::move(a));
            CameraComponent b;
            b.entity = e;
            scene.components->add(std::move(b));
        },
        "Component added to same entity more than once\\.");
    EXPECT_DEATH(scene.createEntity(std::string("taken")), "Entity-Id is already used");
    // Ids start at 1, so an explicit parent of 0 is refused rather than read as a request for a
    // root entity.
    EXPECT_DEATH(scene.createEntity(Entity{0}), "Entity parent doesn't exist");
    EXPECT_DEATH(scene.createEntity(Entity{42}, "name"), "Entity parent doesn't exist");
}
