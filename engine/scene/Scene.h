// One loaded level: its entities and components, its physics world, a queue of deferred actions
// and its viewport size. The application updates the active scene once per frame and then
// renders it.
//
// Entities exist from createEntity until destroyEntity. Scripts never destroy entities
// directly: they queue the destruction (defer), which runs at fixed points of update().
// References to components are invalidated by adding or removing a component of the same type
// (see ComponentArray); hold entities, not references, across frames.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/Timestep.h"
#include "engine/scene/ComponentDescs.h"
#include "engine/scene/ComponentManager.h"
#include "engine/core/Entity.h"

namespace pugi {
class xml_node;
}

namespace OrbEngine {

// The mesh name of a capsule collider's outline: "ORB_CapsuleMesh_<radius>_<height>" with
// both numbers written as "%f".
std::string capsuleOutlineMeshName(float radius, float height);

class TransformComponent;
class ScriptComponent;
class MeshRendererComponent;
class AnimatedMeshRendererComponent;
class CameraComponent;
class DirectionalLightComponent;
class PointLightComponent;
class SpotLightComponent;
class SkyboxComponent;
class BoxColliderComponent;
class SphereColliderComponent;
class CapsuleColliderComponent;
class TriangleColliderComponent;
class ConvexColliderComponent;
class RigidBodyComponent;
class CharacterControllerComponent;
class UiCanvasComponent;
class AudioSourceComponent;
class NativeScript;
class PhysicsScene;
class ScenePhysics;
class Renderer;
class Event;

class Scene {
public:
    // An empty scene with its physics world, for a viewport of that size in pixels.
    Scene(int32_t viewportWidth, int32_t viewportHeight);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // --- Entities ---------------------------------------------------------------------------
    Entity createEntity();
    // Fatal "Entity-Id is already used" when the name is taken.
    Entity createEntity(const std::string& name);
    // Fatal "Entity parent doesn't exist" when the parent does not exist (0 included).
    Entity createEntity(Entity parent);
    Entity createEntity(Entity parent, const std::string& name);
    // Immediate destruction of the entity and its subtree, descendants first; every component's
    // onRemove runs before it is removed. Scripts use NativeScript::destroyEntity (queued).
    void destroyEntity(Entity entity);

    // Whether the entity exists (created and not destroyed).
    bool exists(Entity entity) const { return children.contains(entity); }
    // The entity's parent, or 0 for a root.
    Entity getParent(Entity entity) const;
    // The entity's children in creation order.
    const std::vector<Entity>& getChildren(Entity entity) const;
    // The named entity, or 0 with the warning "Entity <name> doesn't exist!".
    Entity findEntity(const std::string& name) const;
    // The entity's tag, or an empty string.
    std::string getTag(Entity entity) const;
    // Gives the entity a tag (scripts group entities by it: "coin", "bumper").
    void setTag(Entity entity, const std::string& tag);

    // --- Components -------------------------------------------------------------------------
    template <typename T>
    T& get(Entity entity) {
        return components->get<T>(entity);
    }
    // The entity's component of type T, or null.
    template <typename T>
    T* tryGet(Entity entity) {
        return components->tryGet<T>(entity);
    }
    // Whether the entity has a component of type T.
    template <typename T>
    bool has(Entity entity) {
        return components->has<T>(entity);
    }
    // Every component of type T, in storage order (ComponentArray says what invalidates it).
    template <typename T>
    ComponentArray<T>& view() {
        return components->array<T>();
    }

    // Builds the component from its description, stores it and completes it (loading meshes,
    // materials, sky maps, physics objects as the type needs). Returns the stored component.
    TransformComponent& createComponent(Entity entity, const TransformDesc& desc);
    MeshRendererComponent& createComponent(Entity entity, const MeshRendererDesc& desc);
    AnimatedMeshRendererComponent& createComponent(Entity entity, const AnimatedMeshRendererDesc& desc);
    CameraComponent& createComponent(Entity entity, const CameraDesc& desc);
    ScriptComponent& createComponent(Entity entity, const ScriptDesc& desc);
    DirectionalLightComponent& createComponent(Entity entity, const DirectionalLightDesc& desc);
    PointLightComponent& createComponent(Entity entity, const PointLightDesc& desc);
    SpotLightComponent& createComponent(Entity entity, const SpotLightDesc& desc);
    SkyboxComponent& createComponent(Entity entity, const SkyboxDesc& desc);
    RigidBodyComponent& createComponent(Entity entity, const RigidBodyDesc& desc);
    BoxColliderComponent& createComponent(Entity entity, const BoxColliderDesc& desc);
    SphereColliderComponent& createComponent(Entity entity, const SphereColliderDesc& desc);
    CapsuleColliderComponent& createComponent(Entity entity, const CapsuleColliderDesc& desc);
    TriangleColliderComponent& createComponent(Entity entity, const MeshColliderDesc& desc);
    // As createComponent, for a convex collider (its description is a triangle collider's).
    ConvexColliderComponent& createConvexCollider(Entity entity, const MeshColliderDesc& desc);
    // As the createComponent overloads above.
    CharacterControllerComponent& createComponent(Entity entity, const CharacterControllerDesc& desc);
    // An unreadable sound file or an unusable value is logged; the component then plays nothing
    // or uses the default.
    AudioSourceComponent& createComponent(Entity entity, const AudioSourceDesc& desc);
    // Fills the canvas from the UI elements below `element` (a scene file's canvas element).
    UiCanvasComponent& createCanvas(Entity entity, const pugi::xml_node& element);

    // --- Frame ------------------------------------------------------------------------------
    // Physics step, onUpdate, deferred actions, transforms, onLateUpdate, deferred actions,
    // transforms, canvases, animations, sound (listener and audio sources). While paused: no
    // physics step and no animation, and the scripts' updates get frames of no length.
    void update(Timestep ts);
    // Hands the renderer the primary camera, lights, environment and every drawable; `overlay`,
    // when given, is drawn over the scene's own canvases (the engine's profiler).
    void render(Renderer& renderer, UiCanvasComponent* overlay = nullptr);
    // Stores the viewport size and updates the cameras' aspect ratios (not for a zero size).
    void onResize(int32_t width, int32_t height);
    // Offers an event to the scripts in storage order until one marks it handled.
    void onEvent(Event& event);

    // Queues `action` for the next run of the deferred actions (runDeferredActions).
    void defer(std::function<void()> action) { deferredActions.push_back(std::move(action)); }
    // Runs the queue until it is empty. An action may queue further actions (they run in this
    // call) and may run the queue itself (the nested call runs what is queued at that moment).
    void runDeferredActions();
    // Derives the world matrices of every entity whose transform (or parent's) changed.
    void updateTransforms();
    // Moves the listener to the primary camera and the audio sources to their entities, creating
    // their voices and starting requested sounds. Nothing without an audio device.
    void updateAudio();

    // Calls fn for every script in storage order; scripts added meanwhile are visited too.
    template <typename F>
    void forEachScript(F&& fn);

    // Entity bookkeeping.
    uint32_t nextEntity = 1;
    std::unordered_map<std::string, Entity> entityNames;
    std::unordered_map<Entity, std::string> entityTags;
    std::unordered_map<Entity, std::vector<Entity>> children; // in creation order
    std::unordered_map<Entity, Entity> parents;

    std::string name; // the file the scene was loaded from, for messages
    std::vector<std::function<void()>> deferredActions;
    std::unique_ptr<ComponentManager> components;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    std::unique_ptr<PhysicsScene> physicsScene;
    std::unique_ptr<ScenePhysics> physicsOwner; // physicsScene's owner, destroyed after it
    // A paused scene's clock stands still: the physics world (and with it every fixed update)
    // and the animations wait, and onUpdate/onLateUpdate see frames of length 0, so timers that
    // scripts feed from them stop too. Scripts still run, events still reach them and canvases
    // still lay out, so a pause menu can work; resuming continues from the same state. Set and
    // cleared by the game.
    bool paused = false;
    // Set while a reload builds this scene: a script that throws, or one that finds the scene
    // lacking what it needs, then leaves its problem here (the first one) instead of ending the
    // process, and the reload discards the scene (ScriptCalls.h, failBuild).
    bool reloadBuild = false;
    std::string reloadProblem;
    // Reports a problem that keeps this scene from being what its scripts need (`problem` names
    // the file and what is wrong): fatal, except while a reload builds the scene, when the first
    // problem is kept in reloadProblem and the caller returns (a script's onCreate returns early).
    void failBuild(const std::string& problem);

private:
    Entity allocateEntity();
    void destroyRecursive(Entity entity);
    void updateChildTransforms(Entity parent, const glm::mat4& parentWorld, bool parentChanged);
    void submitColliderOutlines(Renderer& renderer);

    std::vector<Entity> roots; // entities without parent, in creation order
    std::vector<std::function<void()>> runningActions;
    bool runningDeferredActions = false;
};

} // namespace OrbEngine

#include "engine/scene/NativeScript.h"
#include "engine/scene/ScriptComponent.h"

namespace OrbEngine {

template <typename F>
void Scene::forEachScript(F&& fn) {
    auto& scripts = view<ScriptComponent>();
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        // Copy the pointer: the callback may add scripts and reallocate the array.
        std::shared_ptr<NativeScript> script = scripts[i].script;
        if (script)
            fn(*script);
    }
}

} // namespace OrbEngine
