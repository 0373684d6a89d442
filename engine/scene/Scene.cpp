/*
 * Keeps a scene's entities as trees of parent and child lists beside the component store, and
 * drives them frame by frame. Creation hands out growing identifiers and links each entity under a
 * parent or among the roots; destruction unlinks the top entity and then removes its subtree from
 * the leaves up. update() steps physics, runs script callbacks, applies queued actions and
 * recomputes world matrices, parents before children. Script callbacks can add components and so
 * move the stored ones, which is why code around them works on copies or looks components up
 * again.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/scene/Components.h"
#include "engine/scene/ScenePhysics.h"
#include "engine/assets/Animation.h"
#include "engine/scene/ScriptRegistry.h"
#include "engine/scene/ScriptCalls.h"

namespace OrbEngine {

namespace {
// getChildren() returns a reference, so an unknown entity needs an empty list that outlives the
// call.
const std::vector<Entity> noChildren;

// The binary search needs an ascending list, which holds because new identifiers are appended as
// they grow. An entity that is not in the list changes nothing.
void eraseSorted(std::vector<Entity>& list, Entity entity) {
    auto it = std::lower_bound(list.begin(), list.end(), entity);
    if (it != list.end() && *it == entity)
        list.erase(it);
}
} // namespace

Scene::Scene(int32_t width, int32_t height)
    : components(std::make_unique<ComponentManager>()), viewportWidth(width), viewportHeight(height),
      physicsScene(std::make_unique<PhysicsScene>()), physicsOwner(std::make_unique<ScenePhysics>(*this)) {
    // The physics scene gets a non-owning pointer. The destructor resets physicsScene in its body,
    // while the physicsOwner member still exists.
    physicsScene->owner = physicsOwner.get();
}

Scene::~Scene() {
    // Components first (destructors only, no onRemove), then the physics world they lived in.
    components.reset();
    physicsScene.reset();
}

// --- Entities -------------------------------------------------------------------------------

Entity Scene::allocateEntity() {
    // The new entity is in neither roots nor parents yet; the caller must link it. Its empty child
    // list also marks it as existing when it is later named as a parent.
    const Entity entity = nextEntity++;
    children.emplace(entity, std::vector<Entity>{});
    return entity;
}

Entity Scene::createEntity() {
    const Entity entity = allocateEntity();
    roots.push_back(entity);
    return entity;
}

Entity Scene::createEntity(const std::string& name) {
    if (entityNames.contains(name))
        FatalError("Entity-Id is already used");
    const Entity entity = createEntity();
    entityNames.emplace(name, entity);
    return entity;
}

Entity Scene::createEntity(Entity parent) {
    auto parentChildren = children.find(parent);
    if (parentChildren == children.end())
        FatalError("Entity parent doesn't exist");
    // This adds an entry to children, so the parent's list is looked up afresh below instead of
    // through parentChildren.
    const Entity entity = allocateEntity();
    // Identifiers only grow, so appending keeps the list in creation order (and sorted).
    children[parent].push_back(entity);
    parents.emplace(entity, parent);
    return entity;
}

Entity Scene::createEntity(Entity parent, const std::string& name) {
    // Both checks come before the creation, so a bad parent or a duplicate name is reported before
    // anything is linked.
    if (!children.contains(parent))
        FatalError("Entity parent doesn't exist");
    if (entityNames.contains(name))
        FatalError("Entity-Id is already used");
    const Entity entity = createEntity(parent);
    entityNames.emplace(name, entity);
    return entity;
}

// During a reload build this returns to its caller and keeps just the first problem, so code after
// a call must cope with the failed state. Otherwise it is fatal.
void Scene::failBuild(const std::string& problem) {
    if (!reloadBuild)
        FatalError(problem);
    if (reloadProblem.empty())
        reloadProblem = problem;
}

// Only the top entity is taken out of a sibling list; its descendants' lists disappear with their
// owners. With A > B > C, destroying B removes it from A's list, then destroys C, then B.
void Scene::destroyEntity(Entity entity) {
    if (auto parent = parents.find(entity); parent != parents.end()) {
        if (auto siblings = children.find(parent->second); siblings != children.end())
            eraseSorted(siblings->second, entity);
    } else {
        eraseSorted(roots, entity);
    }
    destroyRecursive(entity);
}

void Scene::destroyRecursive(Entity entity) {
    // Copy: the child list is erased below, and hooks may look at the hierarchy.
    const std::vector<Entity> own = children[entity];
    for (Entity child : own)
        destroyRecursive(child);

    // The map is keyed by name, so finding the entity's entry takes a scan. Name and tag go before
    // the component hooks run: onDestroy can no longer look this entity up by either, but its
    // parent link is still there.
    for (auto it = entityNames.begin(); it != entityNames.end(); ++it) {
        if (it->second == entity) {
            entityNames.erase(it);
            break;
        }
    }
    entityTags.erase(entity);
    components->entityDestroyed(entity, *this);
    parents.erase(entity);
    children.erase(entity);
}

Entity Scene::getParent(Entity entity) const {
    auto it = parents.find(entity);
    return it == parents.end() ? NullEntity : it->second;
}

const std::vector<Entity>& Scene::getChildren(Entity entity) const {
    auto it = children.find(entity);
    return it == children.end() ? noChildren : it->second;
}

Entity Scene::findEntity(const std::string& name) const {
    auto it = entityNames.find(name);
    if (it == entityNames.end()) {
        ORB_WARN("Entity {0} doesn't exist!", name);
        return NullEntity;
    }
    return it->second;
}

std::string Scene::getTag(Entity entity) const {
    auto it = entityTags.find(entity);
    return it == entityTags.end() ? std::string() : it->second;
}

void Scene::setTag(Entity entity, const std::string& tag) {
    if (exists(entity))
        entityTags[entity] = tag;
}

// --- Frame ----------------------------------------------------------------------------------

void Scene::runDeferredActions() {
    // Actions queued by a running action run in the same call, after the current batch. An action
    // that runs the queue itself gets a batch of its own, so the batch being walked here is never
    // swapped or cleared under the walk.
    const bool nested = runningDeferredActions;
    std::vector<std::function<void()>> nestedBatch;
    std::vector<std::function<void()>>& batch = nested ? nestedBatch : runningActions;
    runningDeferredActions = true;
    while (!deferredActions.empty()) {
        // The batch is empty here, so the swap leaves an empty queue for new actions. If action A
        // queues B, the first pass runs A and the second runs B; an action that keeps queueing
        // another keeps this loop going.
        batch.swap(deferredActions);
        for (auto& action : batch)
            action();
        batch.clear();
    }
    runningDeferredActions = nested;
}

void Scene::updateChildTransforms(Entity parent, const glm::mat4& parentWorld, bool parentChanged) {
    auto it = children.find(parent);
    if (it == children.end())
        return;
    auto& transforms = view<TransformComponent>();
    for (Entity child : it->second) {
        // This uses get() and not tryGet(), so the walk counts on every linked entity having a
        // transform.
        TransformComponent& transform = transforms.get(child);
        // The result is handed down as parentChanged, so a child whose own values did not change
        // still learns that an ancestor moved.
        const bool changed = transform.updateTransform(parentWorld, parentChanged);
        if (!children[child].empty())
            updateChildTransforms(child, transform.worldMatrix, changed);
    }
}

void Scene::updateTransforms() {
    auto& transforms = view<TransformComponent>();
    for (Entity root : roots) {
        TransformComponent& transform = transforms.get(root);
        const bool changed = transform.updateTransform();
        updateChildTransforms(root, transform.worldMatrix, changed);
    }
}

void Scene::update(Timestep frame) {
    // While paused, scripts, transforms and canvases still run, with a time step of 0; physics,
    // animation and audio are skipped.
    const Timestep ts = paused ? Timestep(0.0f) : frame;
    if (!paused)
        physicsScene->step(ts);

    forEachScript(
        [ts](NativeScript& script) { callScript(script, "onUpdate", [&] { script.onUpdate(ts); }); });
    // Queued creations and destructions are applied before the matrices are computed, so the
    // transform walk sees the updated hierarchy and onLateUpdate reads world matrices that include
    // what onUpdate did.
    runDeferredActions();
    updateTransforms();

    forEachScript(
        [ts](NativeScript& script) { callScript(script, "onLateUpdate", [&] { script.onLateUpdate(ts); }); });
    runDeferredActions();
    updateTransforms();

    auto& canvases = view<UiCanvasComponent>();
    for (std::size_t i = 0; i < canvases.size(); ++i)
        canvases[i].update(static_cast<uint32_t>(viewportWidth), static_cast<uint32_t>(viewportHeight));

    if (paused)
        return;
    auto& animated = view<AnimatedMeshRendererComponent>();
    for (std::size_t i = 0; i < animated.size(); ++i)
        updateAnimation(animated[i], ts);

    updateAudio();
}

void Scene::onResize(int32_t width, int32_t height) {
    if (width == viewportWidth && height == viewportHeight)
        return;
    viewportWidth = width;
    viewportHeight = height;
    // A zero size is stored but leaves the cameras alone, which avoids a division by zero. Going
    // from 1920x1080 to 0x0 and back keeps the ratio of 1.78 in between and recomputes it on
    // return, because the stored size differs again.
    if (width == 0 || height == 0)
        return;
    for (CameraComponent& camera : view<CameraComponent>()) {
        camera.aspectRatio = static_cast<float>(width) / static_cast<float>(height);
        camera.updateProjection();
    }
}

void Scene::onEvent(Event& event) {
    auto& scripts = view<ScriptComponent>();
    // The size is read on each pass, so scripts added by a handler get the event too, unless one
    // has already marked it handled.
    for (std::size_t i = 0; i < scripts.size() && !event.handled; ++i) {
        // Copy: the script may create entities with scripts, which reallocates the array.
        ScriptComponent component = scripts[i];
        component.onEvent(event);
    }
}

// --- Component creation ---------------------------------------------------------------------

TransformComponent& Scene::createComponent(Entity entity, const TransformDesc& desc) {
    TransformComponent component;
    component.entity = entity;
    TransformComponent& t = components->add(std::move(component));
    t.position = desc.position;
    t.rotation = desc.rotation;
    // The angles and the quaternion describe the same rotation and are set together; glm takes the
    // angles in radians.
    t.rotationQuat = glm::quat(desc.rotation);
    t.scale = desc.scale;
    // The parent's transform must already exist here. Computing the world matrix now makes it
    // usable before the next update().
    if (Entity parent = getParent(entity); parent != NullEntity)
        t.updateTransform(get<TransformComponent>(parent).worldMatrix, true);
    else
        t.updateTransform();
    return t;
}

CameraComponent& Scene::createComponent(Entity entity, const CameraDesc& desc) {
    CameraComponent component;
    component.entity = entity;
    CameraComponent& c = components->add(std::move(component));
    c.primary = desc.primary;
    // With a zero-sized viewport the camera keeps its default ratio until onResize() brings a real
    // size.
    if (viewportWidth != 0 && viewportHeight != 0)
        c.aspectRatio = static_cast<float>(viewportWidth) / static_cast<float>(viewportHeight);
    c.updateProjection();
    c.exposure = desc.exposure;
    c.bloomIntensity = desc.bloomIntensity;
    c.bloomThreshold = desc.bloomThreshold;
    if (desc.projectionName == "perspective") {
        c.projectionType = ProjectionType::Perspective;
        c.far = desc.far;
        c.near = desc.near;
        // The description has degrees and the component radians: 60 becomes about 1.047.
        c.fov = desc.fov * glm::pi<float>() / 180.0f;
    } else {
        c.projectionType = ProjectionType::Orthographic;
        c.orthoFar = desc.far;
        c.orthoNear = desc.near;
        c.orthoSize = desc.orthoSize;
    }
    // Repeated because the projection type, planes and angle or size were set after the first
    // call.
    c.updateProjection();
    return c;
}

ScriptComponent& Scene::createComponent(Entity entity, const ScriptDesc& desc) {
    ScriptComponent component;
    component.entity = entity;
    components->add(std::move(component));
    std::shared_ptr<NativeScript> script = ScriptRegistry::current().create(desc.scriptName);
    // The script is stored and given its entity and scene before onCreate, so the callback can use
    // all three. The local shared pointer keeps it alive even if the component moves meanwhile.
    get<ScriptComponent>(entity).script = script;
    script->entity = entity;
    script->scene = this;
    callScript(*script, "onCreate", [&] { script->onCreate(); });
    // onCreate may have added scripts (and moved this one): look it up again.
    return get<ScriptComponent>(entity);
}

DirectionalLightComponent& Scene::createComponent(Entity entity, const DirectionalLightDesc& desc) {
    DirectionalLightComponent component;
    // The entity is set before add(), which receives nothing else to tell whose component it is.
    component.entity = entity;
    component.color = desc.color;
    component.intensity = desc.intensity;
    component.castShadows = desc.castShadows;
    return components->add(std::move(component));
}

PointLightComponent& Scene::createComponent(Entity entity, const PointLightDesc& desc) {
    PointLightComponent component;
    component.entity = entity;
    component.color = desc.color;
    component.intensity = desc.intensity;
    component.radius = desc.radius;
    component.falloff = desc.falloff;
    return components->add(std::move(component));
}

SpotLightComponent& Scene::createComponent(Entity entity, const SpotLightDesc& desc) {
    SpotLightComponent component;
    component.entity = entity;
    component.color = desc.color;
    component.intensity = desc.intensity;
    component.radius = desc.radius;
    component.falloff = desc.falloff;
    // Angles are copied unconverted, since this description already holds radians, unlike
    // CameraDesc::fov; the defaults are 30 and 35 degrees.
    component.innerAngle = desc.innerAngle;
    component.outerAngle = desc.outerAngle;
    return components->add(std::move(component));
}

} // namespace OrbEngine
