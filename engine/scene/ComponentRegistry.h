// The component types scenes hold. Each type is registered once, in registerComponentTypes
// (SceneLoader.cpp), with the element that names it in scene files and the reader that turns that
// element into the component; registration gives it its store index. Adding a component type is
// its class and description, its Scene::createComponent, and one registration line with its
// reader.
//
// The registry is filled on first use and never changes afterwards; the pointers it hands out
// stay valid for the rest of the process. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/scene/ComponentArray.h"

namespace OrbEngine {

// One component element of a scene file on its way to becoming a component (SceneLoader.cpp).
struct ComponentElement;
using ComponentReader = void (*)(ComponentElement& element);

struct ComponentType {
    std::string elementName; // the scene file's element; empty for types made only in code
    ComponentReader read = nullptr;
    std::unique_ptr<IComponentArray> (*makeStore)() = nullptr;
    const char* typeName = ""; // for messages
};

template <typename T>
struct ComponentTypeIndex {
    static inline std::size_t value = std::numeric_limits<std::size_t>::max();
};

class ComponentRegistry {
public:
    // The registry with every engine component type.
    static const ComponentRegistry& get();

    // Registers T as the next type; a type registered twice, or a second type under one element
    // name, is fatal.
    template <typename T>
    void add(std::string elementName, ComponentReader read) {
        if (ComponentTypeIndex<T>::value != std::numeric_limits<std::size_t>::max())
            fatalTwice(typeid(T).name());
        ComponentTypeIndex<T>::value = types.size();
        addType(ComponentType{std::move(elementName), read,
                              [] { return std::unique_ptr<IComponentArray>(new ComponentArray<T>()); },
                              typeid(T).name()});
    }

    const std::vector<ComponentType>& all() const { return types; }
    // The type a scene-file element names, or null.
    const ComponentType* byElement(std::string_view elementName) const;

private:
    void addType(ComponentType type);
    [[noreturn]] static void fatalTwice(const char* typeName);

    std::vector<ComponentType> types; // in registration order: the store index
    std::unordered_map<std::string, std::size_t> elements;
};

// Fills the registry with the engine's component types (the order is the order an entity's
// components are removed in, after its script).
void registerComponentTypes(ComponentRegistry& registry);

// The store index of T. Fatal, naming the type, when T was never registered.
[[noreturn]] void unregisteredComponentType(const char* typeName);
template <typename T>
std::size_t componentIndex() {
    const std::size_t index = ComponentTypeIndex<T>::value;
    if (index != std::numeric_limits<std::size_t>::max()) [[likely]]
        return index;
    ComponentRegistry::get();
    if (ComponentTypeIndex<T>::value == std::numeric_limits<std::size_t>::max())
        unregisteredComponentType(typeid(T).name());
    return ComponentTypeIndex<T>::value;
}

} // namespace OrbEngine
