// The component store of one scene: one dense ComponentArray per component type, for exactly
// the eighteen types listed below (in this order). Access to one entity's component is an
// array lookup by type followed by one hash lookup of the entity.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <tuple>

#include "engine/scene/ComponentArray.h"

namespace OrbEngine {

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

using ComponentTypes =
    std::tuple<TransformComponent, ScriptComponent, MeshRendererComponent, AnimatedMeshRendererComponent,
               CameraComponent, DirectionalLightComponent, PointLightComponent, SpotLightComponent,
               SkyboxComponent, BoxColliderComponent, SphereColliderComponent, CapsuleColliderComponent,
               TriangleColliderComponent, ConvexColliderComponent, RigidBodyComponent,
               CharacterControllerComponent, UiCanvasComponent, AudioSourceComponent>;

inline constexpr std::size_t ComponentTypeCount = std::tuple_size_v<ComponentTypes>;

namespace detail {
template <typename T, typename Tuple>
struct TypeIndex;
template <typename T, typename... Ts>
struct TypeIndex<T, std::tuple<T, Ts...>> {
    static constexpr std::size_t value = 0;
};
template <typename T, typename U, typename... Ts>
struct TypeIndex<T, std::tuple<U, Ts...>> {
    static constexpr std::size_t value = 1 + TypeIndex<T, std::tuple<Ts...>>::value;
};
} // namespace detail

// Position of T in ComponentTypes; a type outside the list does not compile.
template <typename T>
inline constexpr std::size_t componentIndex = detail::TypeIndex<T, ComponentTypes>::value;

class ComponentManager {
public:
    ComponentManager();
    ~ComponentManager();

    template <typename T>
    ComponentArray<T>& array() {
        return *static_cast<ComponentArray<T>*>(arrays[componentIndex<T>].get());
    }

    template <typename T>
    T& add(T component) {
        return array<T>().add(std::move(component));
    }
    template <typename T>
    T& get(Entity entity) {
        return array<T>().get(entity);
    }
    template <typename T>
    T* tryGet(Entity entity) {
        return array<T>().tryGet(entity);
    }
    template <typename T>
    bool has(Entity entity) {
        return array<T>().has(entity);
    }
    template <typename T>
    void remove(Entity entity) {
        array<T>().remove(entity);
    }

    // Runs onRemove and removes the entity's component from every array. The script goes first,
    // so onDestroy sees all of the entity's other components; the other types follow in list
    // order.
    void entityDestroyed(Entity entity, Scene& scene);

private:
    std::array<std::unique_ptr<IComponentArray>, ComponentTypeCount> arrays;
};

} // namespace OrbEngine
