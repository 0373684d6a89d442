#include "engine/physics/PhysicsMaterial.h"

#include <cstdlib>

#include "engine/core/Assets.h"
#include "engine/core/EngineContext.h"
#include "engine/core/XMLFile.h"

namespace OrbEngine {

PhysicsMaterial::PhysicsMaterial(float staticFriction, float dynamicFriction, float restitution)
    : staticFriction(staticFriction), dynamicFriction(dynamicFriction),
      restitution(restitution), sdkMaterial{staticFriction, dynamicFriction, restitution} {}

namespace {
// A value's text is the element's first text or CDATA child; missing or empty counts as 0.
float readValue(const pugi::xml_node& material, const char* name) {
    const char* text = material.child(name).child_value();
    return text && *text ? std::strtof(text, nullptr) : 0.0f;
}
} // namespace

std::unique_ptr<PhysicsMaterial> loadPhysicsMaterial(const std::string& name) {
    if (name == DefaultPhysicsMaterialName)
        return std::make_unique<PhysicsMaterial>(0.6f, 0.6f, 0.0f);

    const std::string path = gamePath(PhysicsMaterialsFile);
    return loadPhysicsMaterial(name, *EngineContext::get().resourceManager->get<XMLFile>(path), path);
}

std::unique_ptr<PhysicsMaterial> loadPhysicsMaterial(const std::string& name, const XMLFile& file,
                                                     const std::string& path) {
    if (name == DefaultPhysicsMaterialName)
        return std::make_unique<PhysicsMaterial>(0.6f, 0.6f, 0.0f);
    for (pugi::xml_node material : file.document.child("Materials").children("Material")) {
        if (name == material.attribute("name").value()) {
            return std::make_unique<PhysicsMaterial>(readValue(material, "StaticFriction"),
                                                     readValue(material, "DynamicFriction"),
                                                     readValue(material, "Restitution"));
        }
    }
    ORB_WARN("Physics material {0} not found in {1}: no friction, no restitution", name, path);
    return std::make_unique<PhysicsMaterial>(0.0f, 0.0f, 0.0f);
}

template <>
std::unique_ptr<PhysicsMaterial> loadResource<PhysicsMaterial>(const std::string& key) {
    return loadPhysicsMaterial(key);
}

PhysicsMaterial* getPhysicsMaterial(const std::string& name) {
    return EngineContext::get().resourceManager->get<PhysicsMaterial>(name);
}

} // namespace OrbEngine
